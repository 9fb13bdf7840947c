#!/usr/bin/env bash
# The aarch64 build on this x86-64 machine, under qemu's user-mode emulator:
#  - scripts/build-arm64.sh (build-arm64/, its arm64 root kept between runs);
#  - the unit and integration tests (ctest; the emulator starts every test
#    program and every tessarel-render a test starts; the tests of the
#    machine's own third-party plug-ins skip, those are x86-64;
#    ConcurrentWrites only if the emulator keeps a store before a later
#    load in order, see below);
#  - the 60 factory programs rendered by both builds from one input, 32- and
#    64-bit processing in three host set-ups, compared bit for bit with the
#    x86-64 build's renders, the program and parameter lists and the LV2
#    bundle's Turtle files alike.
# No benchmark runs: speed under emulation says nothing about a board.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
start=$(date +%s)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

fail() { echo "65-arm64: FAIL: $*" >&2; exit 1; }
note() { echo "65-arm64: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-arm64.XXXXXX")
trap 'rm -rf "$work"' EXIT

TESSAREL_JOBS=$jobs scripts/build-arm64.sh >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; fail "the aarch64 build failed"; }
arm=$root/build-arm64
emulator=(qemu-aarch64 -L "$arm/sysroot")
# Every format the tree builds, each module for aarch64; the VST3 bundle's
# module in the folder named after the target processor.
modules=(Tessarel.so Tessarel.lv2/Tessarel.so Tessarel.lv2/Tessarel_ui.so Tessarel.clap tessarel-render tessarel-shot)
[ ! -d plugin/vst3 ] || modules+=(Tessarel.vst3/Contents/aarch64-linux/Tessarel.so)
for m in "${modules[@]}"; do
  [ -f "$arm/$m" ] || fail "build-arm64 has no $m"
  file -b "$arm/$m" | grep -q 'ARM aarch64' || fail "build-arm64/$m is not for aarch64: $(file -b "$arm/$m")"
done
note "built for aarch64: ${modules[*]} ($(($(date +%s) - start)) s)"

# --- The tests under emulation -----------------------------------------------
# ConcurrentWrites races writer threads through the program store, whose
# copy-and-check loops need a sequentially consistent store kept before the
# thread's later load of the source (C++ memory model; STLR then LDAR on
# aarch64). Debian 12's qemu-aarch64 (7.2) on an x86-64 host lets that load
# overtake the store: it puts its barrier before STLR's store and after
# LDAR's load, nothing between the two, and the host's store buffer does the
# rest. The tests then fail without a fault in the code (a record or the
# engine keeps a value the working copy no longer has; only the float
# fields, copied by one STLR each, never the bit fields, copied by
# compare-and-swap); TSan and native runs are clean, and under the emulator
# the same loops pass once a fence (DMB, which it honours) separates store
# and load. tests/emulation/store_load_order shows the reordering directly;
# while the emulator shows it, these two tests are left out here.
tests_start=$(date +%s)
exclude=()
probe_status=0
probe=$("${emulator[@]}" "$arm/tests/emulation/store_load_order" 20000) || probe_status=$?
case $probe_status in
  0) note "the emulator keeps a store before a later load in order: ConcurrentWrites runs" ;;
  1) note "the emulator lets a load overtake an earlier store ($(echo "$probe" | head -n 1)): ConcurrentWrites left out"
     exclude=(-E '^ConcurrentWrites\.') ;;
  *) fail "the store-load probe did not run under emulation (status $probe_status)" ;;
esac
ctest --test-dir "$arm" -j "$jobs" --timeout 600 "${exclude[@]}" >"$work/ctest.log" 2>&1 ||
  { grep -E 'Failed|Timeout|\*\*\*' "$work/ctest.log" | head -n 40; fail "tests fail under emulation"; }
summary=$(grep -E 'tests passed' "$work/ctest.log")
skipped=$(grep -c '(Skipped)' "$work/ctest.log" || true)
note "ctest under qemu-aarch64: $summary, $skipped skipped ($(($(date +%s) - tests_start)) s)"
echo "$summary"

# --- Renders: bit-identical to x86-64 --------------------------------------
# (A lock on the folder: test.sh runs other suites that build there beside this one.)
mkdir -p "$root/build"
flock "$root/build" cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
flock "$root/build" cmake --build "$root/build" -j "$jobs" --target tessarel_vst2_module tessarel-render tessarel_lv2_bundle >/dev/null
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
# One input for both builds: the demo's chords come from each system's
# maths library, the plug-in's output must not depend on it.
build/tessarel-render --demo "$work/in.wav" --bits 32f --param Mix=0 --quiet
data_sum() { local off; off=$(grep -obUaP "data" "$1" | head -1 | cut -d: -f1); tail -c +$((off + 9)) "$1" | sha1sum | cut -c1-16; }
renders() { # NAME RENDERER...: one line per program, checksums of its three renders
  local name=$1; shift
  local dir=$work/$name
  mkdir -p "$dir"
  for p in $(seq 0 59); do
    "$@" "$work/in.wav" "$dir/a.wav" --bits 64f --program "$p" --quiet
    "$@" "$work/in.wav" "$dir/b.wav" --bits 64f --program "$p" --block 37 --double --bpm 133.7 --start-beat 3.3 --quiet
    "$@" "$work/in.wav" "$dir/c.wav" --bits 32f --program "$p" --block 64 --stopped --quiet
    echo "$p $(data_sum "$dir/a.wav") $(data_sum "$dir/b.wav") $(data_sum "$dir/c.wav") $("$@" --list-params --program "$p" | sha1sum | cut -c1-16)"
  done
  "$@" --list-programs
}
renders_start=$(date +%s)
renders x86_64 build/tessarel-render >"$work/x86_64.txt" &
x86=$!
renders aarch64 "${emulator[@]}" "$arm/tessarel-render" >"$work/aarch64.txt" || fail "a render under emulation failed"
wait "$x86" || fail "a render of the x86-64 build failed"
[ "$(grep -c '^[0-9]* [0-9a-f]\{16\} ' "$work/x86_64.txt")" = 60 ] || fail "the x86-64 build did not render 60 programs"
diff "$work/x86_64.txt" "$work/aarch64.txt" >"$work/renders.diff" || { head -n 20 "$work/renders.diff"; fail "aarch64 renders differ from x86-64's"; }
for ttl in "$arm"/Tessarel.lv2/*.ttl; do
  cmp -s "$ttl" "build/Tessarel.lv2/$(basename "$ttl")" || fail "the aarch64 build's $(basename "$ttl") differs from x86-64's"
done
note "renders: 60 programs x 3 set-ups (32- and 64-bit), lists of programs and parameters: aarch64 = x86-64 bit for bit ($(($(date +%s) - renders_start)) s)"
note "the whole suite took $(($(date +%s) - start)) s"
