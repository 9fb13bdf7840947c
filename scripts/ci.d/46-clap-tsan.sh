#!/usr/bin/env bash
# ThreadSanitizer: Tessarel.clap's main-thread work (editor edits, reads,
# state, renames) while its audio thread processes events. Any report fails
# the run. Builds only that test, in the ThreadSanitizer build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAREL_TSAN=ON -DTESSAREL_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)" --target clap_race_test
TSAN_OPTIONS=halt_on_error=1 "$root/tests/support/private_home.sh" "$root/build-tsan/tests/clap/clap_race_test"
