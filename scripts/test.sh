#!/usr/bin/env bash
# Sets up a fresh machine, then builds and runs every test: the Release build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, and the extra
# suites in scripts/ci.d/ (each one a script that exits non-zero on failure).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/setup.sh
# A third-party VST 2.4 plug-in, so that the renderer's host side is proven
# against a plug-in that is not ours; its tests skip when it is absent.
scripts/setup.sh render-thirdparty || echo "setup: no third-party plug-in; those tests are skipped" >&2

echo "== Release build and tests"
scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

for suite in scripts/ci.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "== $(basename "$suite" .sh)"
  bash "$suite"
done
echo "== all test suites passed"
