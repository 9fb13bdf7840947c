#!/usr/bin/env bash
# ThreadSanitizer: parameter, program and chunk changes on one thread while
# another processes audio. Any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/build.sh" tsan
TSAN_OPTIONS=halt_on_error=1 "$root/tests/support/private_home.sh" "$root/build-tsan/tests/engine/engine_race_test"
TSAN_OPTIONS=halt_on_error=1 "$root/tests/support/private_home.sh" "$root/build-tsan/tests/params/params_tests" --gtest_filter='ConcurrentWrites.*'
