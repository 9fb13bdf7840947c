#!/usr/bin/env bash
# The Windows x64 build and its tests under Wine:
#  - cross-builds Tessarel.dll, Tessarel.clap, the bundle Tessarel.vst3 and
#    the Windows test programs (build-windows.sh);
#  - checks the DLL without running it: exactly the two exports at one
#    address, only Windows system DLLs imported, the version resource, the
#    pictures, the arithmetic compiler flags; that Tessarel.clap exports
#    clap_entry alone, and the VST3 DLL GetPluginFactory, InitDll and
#    ExitDll alone, both importing only system DLLs;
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

  # --- Tessarel.clap: clap_entry alone, Windows system DLLs only -----------
  clap=$win/Tessarel.clap
  [ -f "$clap" ] || fail "no $clap"
  clap_dump=$($triple-objdump -p "$clap")
  clap_names=$(echo "$clap_dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | tr '\n' ' ')
  [ "$clap_names" = "clap_entry " ] || fail "Tessarel.clap exports '$clap_names', want 'clap_entry'"
  for d in $(echo "$clap_dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u); do
    case "$system_dlls" in *" $d "*) ;; *) fail "Tessarel.clap imports $d, not a Windows system DLL" ;; esac
  done
  note "Tessarel.clap: exports clap_entry alone, imports system DLLs only"

  # --- The VST3 DLL in its bundle: its three entry points, system DLLs only --
  if [ -d "$root/plugin/vst3" ]; then
    vst3=$win/Tessarel.vst3/Contents/x86_64-win/Tessarel.vst3
    [ -f "$vst3" ] || fail "no $vst3"
    vst3_dump=$($triple-objdump -p "$vst3")
    vst3_names=$(echo "$vst3_dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | sort | tr '\n' ' ')
    [ "$vst3_names" = "ExitDll GetPluginFactory InitDll " ] ||
      fail "the VST3 DLL exports '$vst3_names', want 'ExitDll GetPluginFactory InitDll'"
    for d in $(echo "$vst3_dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u); do
      case "$system_dlls" in *" $d "*) ;; *) fail "the VST3 DLL imports $d, not a Windows system DLL" ;; esac
    done
    note "Tessarel.vst3: exports $vst3_names(only), imports system DLLs only"
  fi

  # --- Version resource and pictures, read from the file -------------------
  rc=$($triple-windres -i "$dll" -O rc)
  echo "$rc" | grep -q 'FILEVERSION 4, 0, 0, 0' || fail "file version is not 4.0.0.0"
  echo "$rc" | grep -q 'PRODUCTVERSION 4, 0, 0, 0' || fail "product version is not 4.0.0.0"
  echo "$rc" | grep -q '"FileDescription", "Tessarel - trance gate VST plug-in"' || fail "no description"
  pictures=$(echo "$rc" | awk '$2 == "\"PNG\"" {print $1}' | sort -n | tr '\n' ' ')
  # The 17 pictures, and the same drawn for 1.5x (number + 1000) and 2x
  # (+ 2000), the long strips there one frame per resource (10000 or 20000
  # + 100 x (number - 128) + frame): one resource per file of resources/png.
  [ "$(echo "$pictures" | awk '{print $1, $17}')" = "128 145" ] || fail "PNG resources start '$pictures'"
  want_pictures=$(for f in "$root"/resources/png/*.png; do
      name=$(basename "$f" .png)
      case "$name" in
        *@1.5x-*) n=${name%@*}; k=${name##*-}; echo $((10000 + 100 * (n - 128) + k)) ;;
        *@2x-*) n=${name%@*}; k=${name##*-}; echo $((20000 + 100 * (n - 128) + k)) ;;
        *@1.5x) echo $((${name%@*} + 1000)) ;;
        *@2x) echo $((${name%@*} + 2000)) ;;
        *) echo "$name" ;;
      esac
    done | sort -n | tr '\n' ' ')
  [ "$pictures" = "$want_pictures" ] || fail "PNG resources are '$pictures', want '$want_pictures'"
  note "resources: version 4.0.0.0, PNG $pictures"

  # --- The arithmetic flags of the Linux build apply to every source -------
  awk '/"command":/ {cmd=$0} /"file":/ {
      split($0, f, "\""); if (cmd !~ /-ffp-contract=off/ || cmd !~ /-fno-fast-math/) {print f[4]; bad=1}
    } END {exit bad}' "$win/compile_commands.json" || fail "sources above built without -ffp-contract=off -fno-fast-math"
  note "every source built with -ffp-contract=off -fno-fast-math"

  # --- The Linux plug-in and render host, for the comparison ---------------
  # The Release build's own (build/, up to date when test.sh runs this):
  # a second Linux tree would build the same plug-in again.
  # (A lock on the folder: test.sh runs other suites that build there beside this one.)
  linux=$root/build
  mkdir -p "$linux"
  flock "$linux" cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
  flock "$linux" cmake --build "$linux" -j "$(nproc)" --target tessarel_vst2_module tessarel_render_host >/dev/null
  # The editor drawn offscreen on Linux, to set beside the Win32 screenshot.
  if cmake --build "$linux" --target help | grep 'tessarel-shot' >/dev/null; then
    flock "$linux" cmake --build "$linux" -j "$(nproc)" --target tessarel-shot >/dev/null
  fi

  # --- Everything that runs under Wine, on a display of its own ------------
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$root/scripts/ci.d/60-windows.sh" --inside-display
fi

# ============ inside xvfb-run ============
linux=$root/build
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
# Each test program runs once, whole, with its output in a file. (Not through
# ctest: Wine starts helper processes on demand, and one started by a test
# keeps that test's output pipe open until it quits by itself, some 20 s
# later.) One program at a time: on Windows every suite shares the one
# per-user file of the prefix, where on Linux each moves HOME.
failed=0
total=0
while IFS= read -r exe; do
  name=$(basename "$exe" .exe)
  if (cd "$(dirname "$exe")" && timeout 600 wine "$exe" --gtest_brief=1 </dev/null >"$work/$name.log" 2>&1); then
    count=$(tr -d '\r' <"$work/$name.log" | sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p')
    total=$((total + ${count:-0}))
    note "  $name: ${count:-?} tests passed"
  else
    tr -d '\r' <"$work/$name.log" | tail -n 60
    note "  $name: FAILED"
    failed=1
  fi
done < <(find "$win/tests" \( -name '*_tests.exe' -o -name '*_test.exe' \) | sort)
[ "$failed" = 0 ] || fail "Windows tests failed"
[ "$total" -gt 0 ] || fail "no Windows tests ran"
note "  $total tests passed under Wine"

note "render through Tessarel.dll and Tessarel.so"
(cd "$work" && timeout 300 wine "$win/tests/windows/tessarel_render_host.exe" --plugin "$win/Tessarel.dll" dll.raw \
  </dev/null >render.log 2>&1) || { cat "$work/render.log"; fail "rendering through the DLL failed"; }
"$linux/tests/windows/tessarel_render_host" --plugin "$linux/Tessarel.so" "$work/so.raw" ||
  fail "rendering through the .so failed"
(cd "$work" && timeout 300 wine "$win/tests/windows/tessarel_render_host.exe" --math math-windows.txt </dev/null >math.log 2>&1) ||
  fail "math probe"
"$linux/tests/windows/tessarel_render_host" --math "$work/math-linux.txt"
"$linux/tests/windows/tessarel_render_host" --compare-math "$work/math-linux.txt" "$work/math-windows.txt" |
  sed 's/^/60-windows:   math library (glibc vs MinGW-w64) /' || true
"$linux/tests/windows/tessarel_render_host" --compare "$work/so.raw" "$work/dll.raw" | sed 's/^/60-windows:   /'
[ "${PIPESTATUS[0]}" = 0 ] || fail "Tessarel.dll and Tessarel.so render differently"

note "editor in a Win32 window under Xvfb"
editor_host=$win/tests/windows/tessarel_editor_host.exe
ready=$work/shot-ready
taken=$work/shot-taken
# Runs the editor host (its arguments after the plug-in's) and takes the
# screenshot when it reports; sets $shot.
run_editor_host() {
  rm -f "$ready" "$taken"
  (cd "$work" && exec timeout 180 wine "$editor_host" --plugin "$win/Tessarel.dll" --shot-ready "$ready" \
    --shot-taken "$taken" "$@") </dev/null >"$work/editor.log" 2>&1 &
  local host_pid=$!
  # The host says where its window is once it has clicked, dragged and
  # redrawn; it keeps serving the window until the picture is taken.
  for _ in $(seq 1 600); do
    grep -q '^gate-cell' "$ready" 2>/dev/null && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
  done
  shot=""
  if grep -q '^gate-cell' "$ready" 2>/dev/null; then
    import -window root "$work/screen.png" && shot=$work/screen.png
  fi
  touch "$taken"
  local host_status=0
  wait "$host_pid" || host_status=$?
  tr -d '\r' <"$work/editor.log" | sed 's/^/60-windows:   /'
  [ "$host_status" = 0 ] || fail "editor window test failed"
  [ -n "$shot" ] || fail "no screenshot of the editor"
}
run_editor_host
cp "$shot" "$win/editor-screenshot.png" # kept for a look

# The screenshot against the pictures themselves: every control draws its
# picture's frame 1:1, so these pieces of the screen must equal them.
read -r _ ox oy < <(tr -d '\r' <"$ready" | grep '^origin')
swing_frame=$(tr -d '\r' <"$ready" | awk '/^swing-frame/ {print $2}')
mix_frame=$(tr -d '\r' <"$ready" | awk '/^mix-frame/ {print $2}')
for value in "$ox" "$oy" "$swing_frame" "$mix_frame"; do
  [[ "$value" =~ ^[0-9]+$ ]] || fail "the editor host's report is unreadable: $(cat "$ready")"
done
png=$root/resources/png
region() { # what  x y w h  picture px py
  local what=$1 x=$2 y=$3 w=$4 h=$5 picture=$6 px=$7 py=$8 differing
  convert "$shot" -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage -alpha off "$work/got.png"
  convert "$png/$picture.png" -crop "${w}x${h}+$px+$py" +repage -alpha off "$work/want.png"
  differing=$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "screenshot: $what differs from picture $picture in $differing pixels"
  note "  screenshot: $what matches picture $picture"
}
region "left edge of the background" 0 0 9 90 128 0 0
region "gate cell 5 (on)" $((216 + 5 * 18)) 18 18 18 136 0 18
region "gate cell 9 (on)" $((216 + 9 * 18)) 18 18 18 136 0 18
region "Swing knob, frame $swing_frame" 531 9 72 72 140 $((72 * swing_frame)) 0
region "Mix knob, frame $mix_frame" 45 9 72 72 133 $((72 * mix_frame)) 0

# The whole window against the Linux build's offscreen drawing of the same
# parameters with the pointer on the same control.
if [ -x "$linux/tessarel-shot" ]; then
  params=()
  while read -r _ index value; do params+=(--param "$index=$value"); done < <(tr -d '\r' <"$ready" | grep '^param ')
  read -r _ px py < <(tr -d '\r' <"$ready" | grep '^pointer')
  [ "${#params[@]}" = 142 ] || fail "the editor host reported ${#params[@]} parameter arguments, not 142"
  "$linux/tessarel-shot" "$work/linux-window.png" "${params[@]}" --pointer "$px,$py" || fail "tessarel-shot failed"
  convert "$shot" -crop "720x90+$ox+$oy" +repage -alpha off "$work/got.png"
  convert "$work/linux-window.png" -alpha off "$work/want.png"
  differing=$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "screenshot: the Win32 window differs from the Linux drawing in $differing pixels"
  note "  screenshot: the whole Win32 window equals the Linux build's drawing of the same state"
fi

# At 192 dpi, with a per-monitor DPI aware host: the editor at 2x, its
# window 1440 x 180 and not stretched by Windows, equal to the Linux build's
# drawing of the same state at 2.
note "editor in a Win32 window at 192 dpi"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
  fail "cannot set the prefix's DPI"
wineserver -k
wineserver -p || fail "cannot restart wineserver"
run_editor_host --scale 2
cp "$shot" "$win/editor-screenshot@2x.png"
if [ -x "$linux/tessarel-shot" ]; then
  read -r _ ox oy < <(tr -d '\r' <"$ready" | grep '^origin')
  params=()
  while read -r _ index value; do params+=(--param "$index=$value"); done < <(tr -d '\r' <"$ready" | grep '^param ')
  read -r _ px py < <(tr -d '\r' <"$ready" | grep '^pointer')
  "$linux/tessarel-shot" "$work/linux-window.png" "${params[@]}" --pointer "$px,$py" --scale 2 ||
    fail "tessarel-shot failed"
  convert "$shot" -crop "1440x180+$ox+$oy" +repage -alpha off "$work/got.png"
  convert "$work/linux-window.png" -alpha off "$work/want.png"
  differing=$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "screenshot at 192 dpi: the Win32 window differs from the Linux drawing in $differing pixels"
  note "  screenshot: the Win32 window at 192 dpi equals the Linux build's drawing at 2x"
fi

wineserver -k
note "all Windows checks passed"
