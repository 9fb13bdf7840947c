#!/usr/bin/env bash
# Sets up a fresh machine, then builds and runs every test: the Release build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, and the extra
# suites in scripts/ci.d/ (each one a script that exits non-zero on failure).
#
# Order, so that no core waits: the suites with real hosts on a JACK server
# or an Ardour session (40-lv2-hosts, 45-clap-hosts, 47-vst3-hosts) right
# after the Release build, while the machine is otherwise quiet; then the
# aarch64 and package suites (65-arm64, 70-package: emulation, Debian roots,
# lintian, much of it on one core) in the background, beside the sanitizer
# build and the remaining suites. A background suite's output is shown when
# everything else has ended; a failing one fails the run, as any other.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
start=$(date +%s)

early=(40-lv2-hosts 45-clap-hosts 47-vst3-hosts)
background=(65-arm64 70-package)

scripts/setup.sh
# A third-party VST 2.4 plug-in, so that the renderer's host side is proven
# against a plug-in that is not ours; its tests skip when it is absent.
scripts/setup.sh render-thirdparty || echo "setup: no third-party plug-in; those tests are skipped" >&2

suite_names() { # the suites of scripts/ci.d/, by name, in order
  local f
  for f in scripts/ci.d/*.sh; do [ -e "$f" ] && basename "$f" .sh; done
}
listed() { # NAME LIST...: whether NAME is one of LIST
  local name=$1 n; shift
  for n in "$@"; do [ "$n" = "$name" ] && return 0; done
  return 1
}
run_suite() { # NAME
  local t=$(date +%s)
  echo "== $1"
  bash "scripts/ci.d/$1.sh"
  echo "== $1 passed ($(($(date +%s) - t)) s)"
}

echo "== Release build and tests"
scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$jobs"

for name in $(suite_names); do
  if listed "$name" "${early[@]}"; then run_suite "$name"; fi
done

# The background suites, one after the other, each into its own log.
logs=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-ci-logs.XXXXXX")
later=()
for name in $(suite_names); do
  if listed "$name" "${background[@]}"; then later+=("$name"); fi
done
lane_pid=
if [ ${#later[@]} -gt 0 ]; then
  echo "== in the background: ${later[*]}"
  # Its own process group, so that a failure here ends it with all its programs.
  setsid -w bash -c '
    set -euo pipefail
    logs=$1; shift
    for name in "$@"; do
      t=$(date +%s)
      if bash "scripts/ci.d/$name.sh" >"$logs/$name.log" 2>&1; then
        echo "== $name passed ($(($(date +%s) - t)) s)" >>"$logs/$name.log"
      else
        echo "== $name FAILED ($(($(date +%s) - t)) s)" >>"$logs/$name.log"
        touch "$logs/failed"
        exit 1
      fi
    done' lane "$logs" "${later[@]}" </dev/null &
  lane_pid=$!
fi
stop_lane() {
  if [ -n "$lane_pid" ] && kill -0 "$lane_pid" 2>/dev/null; then kill -- "-$lane_pid" 2>/dev/null || true; fi
  rm -rf "$logs"
}
trap stop_lane EXIT

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# The build yields to the background suites' tests: a race test's thread
# preempted by a compiler in the middle of a change would leave its reader
# nothing but half-made changes for as long (under emulation, all of the
# time the test gives it).
nice -n 10 scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

for name in $(suite_names); do
  if ! listed "$name" "${early[@]}" "${background[@]}"; then run_suite "$name"; fi
done

if [ -n "$lane_pid" ]; then
  echo "== waiting for the background suites"
  lane_status=0
  wait "$lane_pid" || lane_status=$?
  lane_pid=
  for name in "${later[@]}"; do
    [ -e "$logs/$name.log" ] || continue
    echo "== $name (ran in the background)"
    cat "$logs/$name.log"
  done
  if [ "$lane_status" != 0 ] || [ -e "$logs/failed" ]; then
    echo "== a background suite failed" >&2
    exit 1
  fi
fi
echo "== all test suites passed ($(($(date +%s) - start)) s)"
