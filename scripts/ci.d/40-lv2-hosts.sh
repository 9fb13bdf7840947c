#!/usr/bin/env bash
# The LV2 plug-in in real hosts, without a sound card. Needs the Release
# build (build/Tessarel.lv2).
# - jalv on a JACK server with the dummy driver finds the bundle on LV2_PATH,
#   lists the factory presets, applies one and runs the plug-in while JACK's
#   transport rolls; a tone goes in, the output is recorded and must be
#   gated as the preset asks.
# - Ardour 7 headless (ardour7-lua, Dummy backend) makes a session with the
#   plug-in and a factory preset on a bus, one step changed by hand; the
#   session is exported, reloaded (the step must still be changed), saved and
#   exported again, and both exports must be the same gated audio.
# - ecasound 2.9.3 (which gives no features and connects no atom port) lists
#   the plug-in and renders a tone through it with a pattern set by its
#   parameters; the file must be gated.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bundle=$root/build/Tessarel.lv2
check=$root/build/tests/lv2/lv2_gate_check
plugin=urn:velmora-audio:tessarel
preset=$plugin'#preset-29' # "Vanilla-1": four steps on, four off, 1/16
fail() { echo "40-lv2-hosts: $*" >&2; exit 1; }

for tool in ecasound jackd jalv jack_metro jack_rec jack_connect jack_lsp jack_wait jack_transport ardour7-lua ardour7-export; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.d/lv2.txt)"
done
[ -f "$bundle/manifest.ttl" ] && [ -x "$check" ] || fail "no $bundle: build the Release flavour first"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-lv2-hosts-XXXXXX")
clients=()
server=()
# Ends what this script started, by process id: politely, then for good
# (a JACK server killed outright keeps its slot in JACK's registry).
stop() {
  local pid
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 1 100); do
    local alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && return 0
    sleep 0.1
  done
  for pid in "$@"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
}
cleanup() {
  exec 3>&- 2>/dev/null || true
  stop "${clients[@]}"
  stop "${server[@]}"
  rm -rf "$work"
}
trap cleanup EXIT

# A private home, plug-in path and JACK server; clients never start a server of their own.
export HOME=$work XDG_CONFIG_HOME=$work/config LV2_PATH=$work/lv2
export JACK_DEFAULT_SERVER=tessarel-ci-$$ JACK_NO_START_SERVER=1
mkdir -p "$work/lv2" "$work/config"
cp -r "$bundle" "$work/lv2/"

# ecasound, without JACK: a tone, then the tone through the plug-in at
# 1/16, linked, gates four on and four off (parameters in port order: mix,
# rate, swing, shape, adjust, link, tied_mode, gate_1 ... gate_32). It runs
# as under a stopped 120 BPM host: one step is 5512.5 frames at 44.1 kHz.
gates=$(for step in $(seq 0 31); do [ $(( (step / 4) % 2 )) = 0 ] && printf ',1' || printf ',0'; done)
timeout 20 ecasound -q -f:16,2,44100 -i tone,sine,440,3 -o "$work/tone.wav" -ea:25 </dev/null >"$work/ecasound.log" 2>&1 \
  || { cat "$work/ecasound.log" >&2; fail "ecasound could not write a tone"; }
timeout 20 ecasound -q -i "$work/tone.wav" -o "$work/ecasound.wav" "-elv2:$plugin,1,6,0.5,0,0.5,1,0$gates" \
  </dev/null >>"$work/ecasound.log" 2>&1 || { cat "$work/ecasound.log" >&2; fail "ecasound could not run the plug-in"; }
"$check" "$work/ecasound.wav" 2756 || fail "ecasound's output is not gated"
echo "40-lv2-hosts: ecasound ran the plug-in without features or atom ports and gated the audio"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
server=($!)
timeout 10 jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; fail "the JACK dummy server did not start"; }

mkfifo "$work/jalv.in"
stdbuf -oL jalv -x -n tessarel "$plugin" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
clients+=($jalv_pid)
exec 3>"$work/jalv.in" # keeps jalv's input open
wait_for_port() {
  for _ in $(seq 1 100); do
    jack_lsp 2>/dev/null | grep -qx "$1" && return 0
    sleep 0.1
  done
  cat "$work/jalv.log" >&2
  fail "no JACK port $1"
}
wait_for_port tessarel:out_r

# jalv applies a preset only after it has listed them once.
printf 'presets\npreset %s\n' "$preset" >&3

# A steady tone in, the transport rolling at 120 BPM with JACK's timebase.
jack_metro -n tone -b 60 -f 440 -A 0.5 -D 900 -a 1 -d 1 >/dev/null 2>&1 &
clients+=($!)
wait_for_port tone:60_bpm
jack_connect tone:60_bpm tessarel:in_l
jack_connect tone:60_bpm tessarel:in_r
printf 'master\ntempo 120\nplay\n' | timeout 5 jack_transport >/dev/null 2>&1 || true

timeout 30 jack_rec -f "$work/out.wav" -d 3 -b 32 tone:60_bpm tessarel:out_l tessarel:out_r >/dev/null 2>&1 \
  || fail "jack_rec could not record the plug-in's output"
printf 'controls\n' >&3
exec 3>&- # end of input: jalv quits
for _ in $(seq 1 50); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done

grep -q 'Tripped Up' "$work/jalv.log" && grep -q 'Smoothie' "$work/jalv.log" \
  || { cat "$work/jalv.log" >&2; fail "jalv did not list the factory presets"; }
[ "$(grep -c "$plugin#preset-" "$work/jalv.log")" -ge 60 ] || fail "jalv listed fewer than 60 presets"
# Vanilla-1's values in jalv's controls: 1/16 (6), linked, gates 1-4 on, 5-8 off.
for expected in 'rate = 6.000000' 'link = 1.000000' 'gate_4 = 1.000000' 'gate_5 = 0.000000'; do
  grep -q "^$expected" "$work/jalv.log" || { cat "$work/jalv.log" >&2; fail "after the preset, jalv shows no '$expected'"; }
done
# One step of 1/16 at 120 BPM and 48 kHz is 6000 frames; windows of half a step.
"$check" "$work/out.wav" 3000 || fail "the recorded output is not gated"
echo "40-lv2-hosts: jalv loaded the plug-in, applied a factory preset and gated the audio"
stop "${clients[@]}"
stop "${server[@]}"
clients=()
server=()

# Ardour, headless.
suite=40-lv2-hosts
. "$root/scripts/ci.d/ardour/session.sh"
make_session "$root/scripts/ci.d/lv2-ardour/make_session.lua"
export_session first || fail "the first export failed"
check_session "Gate Bus"
grep -rqs 'urn:velmora-audio:tessarel#bank' "$SESSION_DIR/plugins" || fail "the session holds no state of the plug-in"
export_session second || fail "the second export failed"
"$check" "$work/first.wav" 3000 || fail "Ardour's export is not gated"
same_exports first second
echo "40-lv2-hosts: Ardour made, exported, reloaded and exported again the same gated session"
