# Sourced by the host suites that take a session through Ardour headless:
# made by the suite's own Lua script, exported, reloaded, saved and exported
# again. Before sourcing: $work (the scratch folder), $suite (the name for
# messages) and fail(). Ardour's Lua has no way to set the session range, so
# the making script's range marker becomes the session range in the saved
# file.
ardour_lua=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ARDOUR_LUA=$ardour_lua SESSION_DIR=$work/session

ardour() { # ardour LOG COMMAND...: runs an Ardour tool, its output kept for a failure
  local log=$work/$1; shift
  timeout -k 5 120 "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

make_session() { # make_session SCRIPT
  ardour make.log ardour7-lua "$1" || fail "Ardour could not make the session"
  grep -q 'name="range1"' "$SESSION_DIR/gate.ardour" || fail "the saved session has no range marker"
  sed -i 's/name="range1" \(start="[^"]*" end="[^"]*"\) flags="IsRangeMarker"/name="session" \1 flags="IsSessionRange"/' \
    "$SESSION_DIR/gate.ardour"
}

# ardour7-export (7.3) now and then hangs or aborts when the export starts,
# whatever plug-ins the session has (an export takes 2 s): up to five tries.
export_session() { # export_session NAME: $work/NAME.wav
  local try
  for try in 1 2 3 4 5; do
    timeout -k 5 20 ardour7-export -b float -o "$work/$1.wav" "$SESSION_DIR" gate >"$work/$1.log" 2>&1 && return 0
    echo "$suite: ardour7-export try $try failed (status $?)" >&2
  done
  cat "$work/$1.log" >&2
  return 1
}

# The session reloaded: the gate on the route ROUTE must hold the values
# the making script gave it.
check_session() { # check_session ROUTE
  ardour check.log env GATE_ROUTE="$1" ardour7-lua "$ardour_lua/check_session.lua" ||
    fail "Ardour could not reload the session"
  local expected
  for expected in 'rate = 6' 'link = 1' 'gate_4 = 1' 'gate_5 = 1' 'gate_6 = 0'; do
    grep -q "^control $expected\$" "$work/check.log" ||
      { cat "$work/make.log" "$work/check.log" >&2; fail "after the reload, no '$expected'"; }
  done
}

# The two exports are the same audio: the files differ only in the time
# stamp of their headers.
same_exports() { # same_exports FIRST SECOND
  local data
  data=$(grep -abo data "$work/$1.wav" | head -n1 | cut -d: -f1)
  if [ -z "$data" ] || ! cmp -s -i "$data" "$work/$1.wav" "$work/$2.wav"; then
    cmp -l "$work/$1.wav" "$work/$2.wav" | awk -v suite="$suite" 'NR == 1 { first = $1 } { n++; last = $1 }
      END { printf "%s: %d bytes differ, from byte %d to %d\n", suite, n, first, last }' >&2
    fail "the export after the reload differs from the first"
  fi
}
