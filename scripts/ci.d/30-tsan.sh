#!/usr/bin/env bash
# ThreadSanitizer: engine settings changed on several threads while another
# reads them, parameter, program and chunk changes through the plug-in's
# entry points while the host processes audio, and parameters written from
# two threads at once. Any report fails the run. Only the race tests are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAREL_TSAN=ON -DTESSAREL_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)" --target engine_race_test effect_race_test params_tests
run() { TSAN_OPTIONS=halt_on_error=1 "$root/tests/support/private_home.sh" "$@"; }
run "$root/build-tsan/tests/engine/engine_race_test"
run "$root/build-tsan/tests/plugin/effect_race_test"
run "$root/build-tsan/tests/params/params_tests" --gtest_filter='ConcurrentWrites.*'
