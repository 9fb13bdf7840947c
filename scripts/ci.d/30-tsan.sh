#!/usr/bin/env bash
# ThreadSanitizer: engine settings changed on several threads while another
# reads them, and parameter, program and chunk changes through the plug-in's
# entry points while the host processes audio. Any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/build.sh" tsan
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/engine/engine_race_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/plugin/effect_race_test"
