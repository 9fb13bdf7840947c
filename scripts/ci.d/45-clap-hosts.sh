#!/usr/bin/env bash
# Tessarel.clap in a real host: Qtractor's headless plug-in scanner loads
# it as Qtractor does when it looks for plug-ins, and must list it with its
# name, a stereo pair, one MIDI input and 71 parameters.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
clap=$root/build/Tessarel.clap
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

fail() { echo "45-clap-hosts: FAIL: $*" >&2; exit 1; }
note() { echo "45-clap-hosts: $*"; }

"$root/scripts/setup.sh" clap
[ -x "$scanner" ] || fail "no $scanner (Debian package qtractor)"
[ -f "$clap" ] || cmake --build "$root/build" --target tessarel_clap_module >/dev/null
[ -f "$clap" ] || fail "no $clap"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-clap-hosts.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The scanner keeps settings and caches in the home folder: a private one.
listing=$(printf 'CLAP:%s\n' "$clap" |
  HOME=$work XDG_CONFIG_HOME=$work/.config QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>"$work/scan.log") ||
  { cat "$work/scan.log" >&2; fail "the scanner failed"; }
line=$(echo "$listing" | grep '^CLAP|' | head -n1)
[ -n "$line" ] || { echo "$listing"; cat "$work/scan.log" >&2; fail "the scanner listed nothing"; }
note "scanner: $line"
IFS='|' read -r kind name audio midi params flags _ <<<"$line"
[ "$name" = "Tessarel" ] || fail "name is '$name'"
[ "$audio" = "2:2" ] || fail "audio in:out is '$audio', want 2:2"
[ "$midi" = "1:0" ] || fail "MIDI in:out is '$midi', want 1:0"
[ "$params" = "71:0" ] || fail "parameters in:out are '$params', want 71:0"
case ",$flags," in *,GUI,*) ;; *) fail "the scanner sees no editor (flags '$flags')" ;; esac
note "Qtractor lists Tessarel.clap"
