#!/usr/bin/env bash
# The VST3 plug-in in a real host, without a sound card: Ardour 7 headless.
# Needs the Release build (build/Tessarel.vst3, build/tests/lv2/lv2_gate_check).
# - Ardour's VST3 scanner loads the bundle from ~/.vst3 of a private home
#   and writes what it found into its cache (its exit status says nothing,
#   so the cache file is read): name, vendor, category, a stereo pair.
# - ardour7-lua (Dummy backend) makes a session with a sine generator and
#   Tessarel on an audio track, a four-on, four-off pattern and one step
#   changed by hand; the session is exported, reloaded (the step must still
#   be changed, the plug-in's state must be in the session), saved and
#   exported again, and both exports must be the same gated audio.
# - The saved session reloaded once more: a factory program chosen through
#   Ardour's presets must load (Ardour 7.3 waited forever when the plug-in
#   told it of the new values from inside its program change) and Ardour
#   must show the program's values.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bundle=$root/build/Tessarel.vst3
check=$root/build/tests/lv2/lv2_gate_check
scripts=$root/scripts/ci.d/vst3-ardour
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst3-scanner

fail() { echo "47-vst3-hosts: FAIL: $*" >&2; exit 1; }
note() { echo "47-vst3-hosts: $*"; }

# A tree without the VST3 plug-in has nothing to check here.
[ -d "$root/plugin/vst3" ] || { note "no plugin/vst3 in this tree: nothing to check"; exit 0; }
"$root/scripts/setup.sh" vst3
for tool in ardour7-lua ardour7-export; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.d/vst3.txt)"
done
[ -x "$scanner" ] || fail "no $scanner (Debian package ardour)"
[ -f "$bundle/Contents/x86_64-linux/Tessarel.so" ] && [ -x "$check" ] || fail "no $bundle: build the Release flavour first"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-vst3-hosts.XXXXXX")
# KEEP_WORK=1 keeps the scratch folder (session, logs, exports) for a look.
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# A private home: Ardour's settings, its plug-in cache and the user's VST3 folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
cp -r "$bundle" "$HOME/.vst3/"
# Ardour trusts its cache only when it is newer than the module, to the
# second: the copy is dated a minute back, so the scan right after counts.
find "$HOME/.vst3" -exec touch -h -d '-1 minute' {} +

# --- The scanner ----------------------------------------------------------
LD_LIBRARY_PATH=$ardour_lib timeout -k 5 60 "$scanner" -f -v "$HOME/.vst3/Tessarel.vst3" >"$work/scan.log" 2>&1 || true
info=$(cat "$XDG_CACHE_HOME"/ardour7/vst/*.v3i 2>/dev/null || true)
[ -n "$info" ] || { cat "$work/scan.log" >&2; fail "the scanner wrote no cache file"; }
for expected in 'name="Tessarel"' 'vendor="Velmora Audio"' 'category="Fx|Dynamics"' 'n_inputs="2"' 'n_outputs="2"'; do
  grep -qF "$expected" <<<"$info" || { echo "$info" >&2; cat "$work/scan.log" >&2; fail "the scanner's cache has no $expected"; }
done
note "Ardour's VST3 scanner: $(grep -o '<VST3Info [^>]*' <<<"$info" | head -n1 | cut -c1-160)"

# --- A session: make, export, reload, export again -------------------------
suite=47-vst3-hosts
. "$root/scripts/ci.d/ardour/session.sh"
make_session "$scripts/make_session.lua"
export_session first || fail "the first export failed"
check_session "Gate Track"
# The session keeps the plug-in's own state (getState's bytes, base64).
# (grep reads to the end: with -q it would quit at the match, and base64,
# still writing, would fail the pipeline with SIGPIPE now and then.)
sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$SESSION_DIR/gate.ardour" | base64 -d 2>/dev/null | grep -a TsrlClap >/dev/null ||
  fail "the session holds no state of the plug-in"
export_session second || fail "the second export failed"
# One step of 1/16 at 120 BPM and 48 kHz is 6000 frames; windows of half a step.
"$check" "$work/first.wav" 3000 || fail "Ardour's export is not gated"
same_exports first second
note "Ardour made, exported, reloaded and exported again the same gated session"

# --- A factory program through Ardour's presets ---------------------------
# "Emphatic": Rate 1/32 (8), Link on, steps 6, 7, 13 and 16 on, 8 and 15 off
# (the session has 1/16, and 6, 7, 13, 16 off).
status=0
timeout -k 5 30 ardour7-lua "$scripts/load_preset.lua" >"$work/preset.log" 2>&1 || status=$?
[ "$status" = 0 ] || { cat "$work/preset.log" >&2; fail "Ardour did not load a factory program (status $status; 124: it hung)"; }
for expected in 'rate = 8' 'link = 1' 'gate_6 = 1' 'gate_7 = 1' 'gate_8 = 0' 'gate_13 = 1' 'gate_15 = 0' 'gate_16 = 1'; do
  grep -q "^control $expected\$" "$work/preset.log" ||
    { cat "$work/preset.log" >&2; fail "after the factory program, no '$expected'"; }
done
note "Ardour loaded the factory program Emphatic through its presets"
