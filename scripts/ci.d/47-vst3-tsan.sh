#!/usr/bin/env bash
# ThreadSanitizer: Tessarel.vst3's user-interface work (editor edits, reads,
# program changes, state) while its audio thread processes parameter
# points and controllers. Any report fails the run. Builds only that test,
# in the ThreadSanitizer build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAREL_TSAN=ON -DTESSAREL_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j 4 --target vst3_race_test
TSAN_OPTIONS=halt_on_error=1 "$root/tests/support/private_home.sh" "$root/build-tsan/tests/vst3/vst3_race_test"
