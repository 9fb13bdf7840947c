#!/usr/bin/env bash
# The Windows x64 build and its tests under Wine:
#  - cross-builds Tessarel.dll and the Windows test programs (build-windows.sh);
#  - checks the DLL without running it: exactly the two exports at one
#    address, only Windows system DLLs imported, the version resource, the
#    pictures, the arithmetic compiler flags;
#  - in a throwaway Wine prefix on a private Xvfb display: the test suites as
#    Windows programs (ctest), the same sessions rendered through Tessarel.dll
#    and through the Linux Tessarel.so compared bit for bit, and the editor
#    opened in a real Win32 window, clicked, dragged and photographed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
win=$root/build-win
triple=x86_64-w64-mingw32

fail() { echo "60-windows: FAIL: $*" >&2; exit 1; }
note() { echo "60-windows: $*"; }

if [ "${1:-}" != "--inside-display" ]; then
  "$root/scripts/build-windows.sh"
  dll=$win/Tessarel.dll
  [ -f "$dll" ] || fail "no $dll"

  # --- Exports: VSTPluginMain and main, one address, nothing else ----------
  dump=$($triple-objdump -p "$dll")
  names=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | sort | tr '\n' ' ')
  [ "$names" = "VSTPluginMain main " ] || fail "exports are '$names', want 'VSTPluginMain main'"
  rvas=$(echo "$dump" | awk '/Export RVA/ {print $(NF-2)}' | sort -u | wc -l)
  [ "$rvas" = 1 ] || fail "VSTPluginMain and main are not one function"
  note "exports: $names(one address)"

  # --- Imports: Windows system DLLs only ------------------------------------
  system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll oleaut32.dll advapi32.dll msvcrt.dll \
comctl32.dll comdlg32.dll shlwapi.dll uxtheme.dll version.dll winmm.dll imm32.dll dwmapi.dll ucrtbase.dll "
  imports=$(echo "$dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  for d in $imports; do
    case "$system_dlls" in *" $d "*) ;; *) fail "Tessarel.dll imports $d, not a Windows system DLL" ;; esac
  done
  note "imports: $(echo $imports)"

  # --- Version resource and pictures, read from the file -------------------
  rc=$($triple-windres -i "$dll" -O rc)
  echo "$rc" | grep -q 'FILEVERSION 4, 0, 0, 0' || fail "file version is not 4.0.0.0"
  echo "$rc" | grep -q 'PRODUCTVERSION 4, 0, 0, 0' || fail "product version is not 4.0.0.0"
  echo "$rc" | grep -q '"FileDescription", "Tessarel - trance gate VST plug-in"' || fail "no description"
  pictures=$(echo "$rc" | awk '$2 == "\"PNG\"" {print $1}' | sort -n | tr '\n' ' ')
  [ "$pictures" = "128 129 130 131 132 133 134 135 136 137 138 139 140 141 142 143 145 " ] ||
    fail "PNG resources are '$pictures'"
  note "resources: version 4.0.0.0, PNG $pictures"

  # --- The arithmetic flags of the Linux build apply to every source -------
  awk '/"command":/ {cmd=$0} /"file":/ {
      split($0, f, "\""); if (cmd !~ /-ffp-contract=off/ || cmd !~ /-fno-fast-math/) {print f[4]; bad=1}
    } END {exit bad}' "$win/compile_commands.json" || fail "sources above built without -ffp-contract=off -fno-fast-math"
  note "every source built with -ffp-contract=off -fno-fast-math"

  # --- The Linux plug-in and render host, for the comparison ---------------
  linux=$win/linux-reference
  cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release -DTESSAREL_BENCH=OFF >/dev/null
  cmake --build "$linux" -j "$(nproc)" --target Tessarel tessarel_render_host >/dev/null

  # --- Everything that runs under Wine, on a display of its own ------------
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inside-display
fi

# ============ inside xvfb-run ============
linux=$win/linux-reference
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A persistent server, and the prefix's services started with no terminal:
# they outlive the first program, and would otherwise hold ctest's pipes.
mkdir -p "$WINEPREFIX"
wineserver -p || fail "cannot start wineserver"
wineboot -i </dev/null >/dev/null 2>&1 || true

note "test suites as Windows programs"
# One at a time: on Windows every suite shares the one per-user file of the
# prefix (on Linux each moves HOME to a folder of its own).
if ! ctest --test-dir "$win" --output-on-failure --timeout 120 >"$work/ctest.log" 2>&1; then
  tr -d '\r' <"$work/ctest.log" | grep -v '^ *[0-9]*/[0-9]* Test *#.*Passed' | tail -n 150
  fail "Windows tests failed"
fi
note "  $(grep 'tests passed' "$work/ctest.log")"

note "render through Tessarel.dll and Tessarel.so"
(cd "$work" && wine "$win/tests/windows/tessarel_render_host.exe" --plugin "$win/Tessarel.dll" dll.raw) ||
  fail "rendering through the DLL failed"
"$linux/tests/windows/tessarel_render_host" --plugin "$linux/Tessarel.so" "$work/so.raw" ||
  fail "rendering through the .so failed"
(cd "$work" && wine "$win/tests/windows/tessarel_render_host.exe" --math math-windows.txt) || fail "math probe"
"$linux/tests/windows/tessarel_render_host" --math "$work/math-linux.txt"
"$linux/tests/windows/tessarel_render_host" --compare-math "$work/math-linux.txt" "$work/math-windows.txt" |
  sed 's/^/60-windows:   C library (glibc vs Windows) /' || true
"$linux/tests/windows/tessarel_render_host" --compare "$work/so.raw" "$work/dll.raw" | sed 's/^/60-windows:   /'
[ "${PIPESTATUS[0]}" = 0 ] || fail "Tessarel.dll and Tessarel.so render differently"

editor_host=$win/tests/windows/tessarel_editor_host.exe
if [ -f "$editor_host" ]; then
  note "editor in a Win32 window"
  (cd "$work" && wine "$editor_host" --plugin "$win/Tessarel.dll" --screenshot-command \
    "import -window root -crop 720x90+100+100 $work/editor.png" ) | tr -d '\r' | sed 's/^/60-windows:   /'
  [ "${PIPESTATUS[0]}" = 0 ] || fail "editor window test failed"
fi

wineserver -k
note "all Windows checks passed"
