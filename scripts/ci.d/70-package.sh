#!/usr/bin/env bash
# The release packages as users get them:
#  - scripts/package.sh from this tree, timed;
#  - what each archive holds, the version everywhere, the .deb's fields and
#    lintian; the archive's INSTALL followed literally never copies into a
#    folder the .deb owns;
#  - every Linux binary needs glibc 2.31 at most and only the libraries the
#    .deb depends on (objdump), with the C++ run-time inside;
#  - the .deb unpacked into a throw-away folder (dpkg -x): Ardour's and
#    Qtractor's scanners find the VST 2.4 plug-in there, lv2ls the LV2 one,
#    Qtractor's the CLAP one, Ardour's VST3 scanner the VST3 one;
#  - a Debian 11 root: the .deb installed with apt, its tessarel-render
#    loading the plug-in, processing and rendering the demo, the archive's
#    the same, both equal bit for bit to this machine's developer build;
#  - the arm64 archive and .deb alike (files, fields, lintian, binaries), and
#    in a Debian 11 arm64 root under qemu-aarch64-static: every plug-in
#    binary loads with all symbols bound and tessarel-render renders the
#    demo, bit for bit as the x86-64 build does.
# LV2, CLAP and VST3 are checked wherever the tree has them (plugin/lv2,
# plugin/clap, plugin/vst3).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
suite_start=$(date +%s)

fail() { echo "70-package: FAIL: $*" >&2; exit 1; }
note() { echo "70-package: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

scripts/setup.sh package
package_start=$(date +%s)
scripts/package.sh
package_seconds=$(($(date +%s) - package_start))

version=$(sed -n 's/^project(Tessarel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
IFS=. read -r major minor patch <<<"$version"
want_lv2=0 want_clap=0 want_vst3=0
[ -d plugin/lv2 ] && want_lv2=1
[ -d plugin/clap ] && want_clap=1
[ -d plugin/vst3 ] && want_vst3=1
dist=$root/dist
tarball=$dist/tessarel-$version-linux-x86_64.tar.xz
deb=$dist/tessarel_${version}_amd64.deb
zip=$dist/tessarel-$version-windows-x64.zip
tarball_arm64=$dist/tessarel-$version-linux-aarch64.tar.xz
deb_arm64=$dist/tessarel_${version}_arm64.deb
for f in "$tarball" "$deb" "$zip" "$tarball_arm64" "$deb_arm64"; do [ -f "$f" ] || fail "package.sh did not write $f"; done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"

# --- What each package holds ------------------------------------------------
# file_list DIR: the files below DIR, one a line, with an LV2 or VST3
# bundle's files folded into the bundle's name (each bundle's binary is
# checked on its own below).
file_list() {
  (cd "$1" && find . -type f | sed -e 's|^\./||' -e 's|\(Tessarel\.lv2\)/.*|\1/|' -e 's|\(Tessarel\.vst3\)/.*|\1/|' | sort -u)
}
expect_list() { # what got want
  [ "$2" = "$3" ] || fail "$1 holds
$2
but should hold
$3"
}
mkdir -p "$work/tar" "$work/deb" "$work/zip" "$work/tar-arm64" "$work/deb-arm64"
tar -xJf "$tarball" -C "$work/tar"
tar -xJf "$tarball_arm64" -C "$work/tar-arm64"
top=$work/tar/tessarel-$version
[ -d "$top" ] || fail "the archive has no folder tessarel-$version"
[ -d "$work/tar-arm64/tessarel-$version" ] || fail "the arm64 archive has no folder tessarel-$version"
want=$(printf '%s\n' COPYRIGHT INSTALL bin/tessarel-render vst/Tessarel.so \
  $([ $want_lv2 = 1 ] && echo lv2/Tessarel.lv2/) $([ $want_clap = 1 ] && echo clap/Tessarel.clap) \
  $([ $want_vst3 = 1 ] && echo vst3/Tessarel.vst3/) | sort)
expect_list "$(basename "$tarball")" "$(file_list "$work/tar/tessarel-$version")" "$want"
expect_list "$(basename "$tarball_arm64")" "$(file_list "$work/tar-arm64/tessarel-$version")" "$want"

dpkg-deb -x "$deb" "$work/deb"
dpkg-deb -x "$deb_arm64" "$work/deb-arm64"
want=$(printf '%s\n' usr/bin/tessarel-render usr/lib/vst/Tessarel.so usr/share/doc/tessarel/changelog.gz \
  usr/share/doc/tessarel/copyright usr/share/man/man1/tessarel-render.1.gz \
  $([ $want_lv2 = 1 ] && echo usr/lib/lv2/Tessarel.lv2/) $([ $want_clap = 1 ] && echo usr/lib/clap/Tessarel.clap) \
  $([ $want_vst3 = 1 ] && echo usr/lib/vst3/Tessarel.vst3/) | sort)
expect_list "$(basename "$deb")" "$(file_list "$work/deb")" "$want"
expect_list "$(basename "$deb_arm64")" "$(file_list "$work/deb-arm64")" "$want"

(cd "$work/zip" && unzip -q "$zip")
want=$(printf '%s\n' "tessarel-$version/INSTALL.txt" "tessarel-$version/NOTICES.txt" "tessarel-$version/Tessarel.dll" \
  $([ $want_clap = 1 ] && echo "tessarel-$version/Tessarel.clap") \
  $([ $want_vst3 = 1 ] && echo "tessarel-$version/Tessarel.vst3/") | sort)
expect_list "$(basename "$zip")" "$(file_list "$work/zip")" "$want"
for bundle in "$top/lv2/Tessarel.lv2" "$work/deb/usr/lib/lv2/Tessarel.lv2"; do
  [ $want_lv2 = 0 ] || [ -f "$bundle/manifest.ttl" ] || fail "$bundle has no manifest.ttl"
done
# A VST3 bundle holds its binary where hosts look for it, for its platform.
for binary in "$top/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so" \
  "$work/deb/usr/lib/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so" \
  "$work/tar-arm64/tessarel-$version/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so" \
  "$work/deb-arm64/usr/lib/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so" \
  "$work/zip/tessarel-$version/Tessarel.vst3/Contents/x86_64-win/Tessarel.vst3"; do
  [ $want_vst3 = 0 ] || [ -f "$binary" ] || fail "no ${binary#"$work"/}"
done
note "contents: $(basename "$tarball"), $(basename "$deb"), $(basename "$zip"), $(basename "$tarball_arm64"), $(basename "$deb_arm64") hold what they should"

# --- The archive's INSTALL followed literally, for every user: into /usr/local,
# never into a folder the .deb owns (a later dpkg -i or -r would take it).
by_hand=$(packaging/follow-install.sh "$top" "Installing for every user of the machine" "$work/by-hand") \
  || fail "the archive's INSTALL cannot be followed"
owned=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed -e 's|^\./||' -e 's|/$||' | sed '/^$/d')
for f in $by_hand; do
  ! grep -qx "$(dirname "$f")" <<<"$owned" || fail "the INSTALL copies $f into $(dirname "$f"), which the .deb owns"
  ! grep -qx "$f" <<<"$owned" || fail "the INSTALL copies $f, which the .deb holds"
done
note "INSTALL: a hand install for every user stays out of the folders the .deb owns"

# --- The .deb's fields and lintian -------------------------------------------
# Only the libraries the binaries link, by their Debian names.
allowed_depends=" libc6 libx11-6 libpng16-16 zlib1g libsndfile1 "
check_deb() { # DEB ARCHITECTURE
  local d
  field() { dpkg-deb -f "$1" "$2"; }
  [ "$(field "$1" Package)" = tessarel ] || fail "Package is '$(field "$1" Package)'"
  [ "$(field "$1" Version)" = "$version" ] || fail "Version is '$(field "$1" Version)', the project's is $version"
  [ "$(field "$1" Architecture)" = "$2" ] || fail "Architecture of $(basename "$1") is '$(field "$1" Architecture)'"
  for d in $(field "$1" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
    case "$allowed_depends" in *" $d "*) ;; *) fail "Depends names $d: $(field "$1" Depends)" ;; esac
  done
  note "deb $2: Version $(field "$1" Version), Depends: $(field "$1" Depends)"
  # One run both shows every tag (pedantic and informational ones too) and
  # fails on errors and warnings only: --fail-on does not count the others.
  local report status=0
  report=$(lintian --pedantic --display-info --fail-on error,warning "$1" 2>&1) || status=$?
  grep -v 'root privileges' <<<"$report" | sed '/^$/d; s/^/70-package:   lintian: /' || true
  [ "$status" = 0 ] || fail "lintian reports errors or warnings for $(basename "$1")"
  note "lintian $2: no errors or warnings"
}
check_deb "$deb" amd64
check_deb "$deb_arm64" arm64

# --- The binaries: glibc 2.31 at most, only the allowed libraries -----------
allowed_needed=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 ld-linux-aarch64.so.1 \
libX11.so.6 libpng16.so.16 libz.so.1 libsndfile.so.1 "
# Debian's objdump reads x86-64 files only; the cross binutils read aarch64 ones.
objdump() { if file -b "${@: -1}" | grep -q aarch64; then aarch64-linux-gnu-objdump "$@"; else command objdump "$@"; fi; }
nm() { if file -b "${@: -1}" | grep -q aarch64; then aarch64-linux-gnu-nm "$@"; else command nm "$@"; fi; }
highest_glibc() { objdump -T "$1" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n1; }
is_elf() { [ "$(head -c4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
elves=0
while IFS= read -r f; do
  is_elf "$f" || continue
  elves=$((elves + 1))
  rel=${f#"$work"/}
  case $rel in
    *-arm64/*) want_machine='ARM aarch64' ;;
    *) want_machine='x86-64' ;;
  esac
  file -b "$f" | grep -q "$want_machine" || fail "$rel is not for $want_machine: $(file -b "$f")"
  glibc=$(highest_glibc "$f")
  [ "$(printf '%s\n' "$glibc" 2.31 | sort -V | tail -n1)" = 2.31 ] || fail "$rel needs GLIBC_$glibc, more than 2.31"
  if objdump -T "$f" | grep -E '(GLIBCXX|CXXABI|GCC)_[0-9]' >/dev/null; then fail "$rel needs the system's C++ or GCC run-time"; fi
  needed=$(objdump -p "$f" | awk '$1 == "NEEDED" {print $2}' | tr '\n' ' ')
  for lib in $needed; do
    case "$allowed_needed" in *" $lib "*) ;; *) fail "$rel needs $lib" ;; esac
  done
  note "  $rel: GLIBC_$glibc at most; needs $needed"
done < <(find "$work/tar" "$work/deb" "$work/tar-arm64" "$work/deb-arm64" -type f | sort)
[ "$elves" -ge 8 ] || fail "only $elves binaries found in the packages"
for so in "$top/vst/Tessarel.so" "$work/deb/usr/lib/vst/Tessarel.so" \
  "$work/tar-arm64/tessarel-$version/vst/Tessarel.so" "$work/deb-arm64/usr/lib/vst/Tessarel.so"; do
  exports=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
  [ "$exports" = "VSTPluginMain main " ] || fail "${so#"$work"/} exports $exports"
done
if [ $want_vst3 = 1 ]; then
  for so in "$top/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so" \
    "$work/deb/usr/lib/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so" \
    "$work/tar-arm64/tessarel-$version/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so" \
    "$work/deb-arm64/usr/lib/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so"; do
    exports=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
    [ "$exports" = "GetPluginFactory ModuleEntry ModuleExit " ] || fail "${so#"$work"/} exports $exports"
  done
fi
# The developer build beside them, as it is on this machine.
# (A lock on the folder: test.sh runs other suites that build there beside this one.)
mkdir -p "$root/build"
flock "$root/build" cmake -S "$root" -B "$root/build" >/dev/null
flock "$root/build" cmake --build "$root/build" -j "$(nproc)" --target tessarel_vst2_module tessarel-render >/dev/null
note "glibc: the developer build needs GLIBC_$(highest_glibc build/Tessarel.so) (Tessarel.so) and \
GLIBC_$(highest_glibc build/tessarel-render) (tessarel-render); every packaged binary at most 2.31"

# --- Versions agree ----------------------------------------------------------
rc=$(x86_64-w64-mingw32-windres -i "$work/zip/tessarel-$version/Tessarel.dll" -O rc)
echo "$rc" | grep "FILEVERSION $major, $minor, $patch, 0" >/dev/null || fail "Tessarel.dll's file version is not $version"
echo "$rc" | grep "\"ProductVersion\", \"$version.0\"" >/dev/null || fail "Tessarel.dll's product version is not $version.0"

# --- The installed layout: the hosts' scanners ------------------------------
installed=$work/deb
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
scanner=$(ls /usr/lib/ardour*/ardour-vst-scanner 2>/dev/null | sort -V | tail -n1)
[ -x "$scanner" ] || fail "no Ardour VST scanner (package ardour)"
ardour_lib=$(dirname "$scanner")
# Ardour looks for *.so files in the folders of its VST 2.4 path, and
# /usr/lib/vst is one of its defaults.
if strings "$ardour_lib"/libardour.so* 2>/dev/null | grep -E '(^|:)/usr/lib/vst(:|$)' >/dev/null; then
  note "Ardour's default VST 2.4 path has /usr/lib/vst"
else
  fail "Ardour's default VST 2.4 path has no /usr/lib/vst"
fi
found=$(find "$installed/usr/lib/vst" -name '*.so' | sort)
[ -n "$found" ] || fail "nothing for Ardour in $installed/usr/lib/vst"
for so in $found; do
  LD_LIBRARY_PATH=$ardour_lib timeout 120 "$scanner" -f -v "$so" >"$work/ardour.log" 2>&1 ||
    { cat "$work/ardour.log"; fail "Ardour's scanner failed on $so"; }
  grep -q "Found Plugin: .* Tessarel" "$work/ardour.log" &&
    grep -q 'name="Tessarel" creator="Velmora Audio" category="Effect"' "$work/ardour.log" &&
    grep -q 'n_inputs="2" n_outputs="2"' "$work/ardour.log" ||
    { cat "$work/ardour.log"; fail "Ardour's scanner does not describe Tessarel in $so"; }
done
note "Ardour's scanner finds Tessarel (VST 2.4, 2 in, 2 out) in /usr/lib/vst"

qtractor_scan() { # KIND FILE: the scanner's line for FILE
  printf '%s:%s\n' "$1" "$2" | QT_QPA_PLATFORM=offscreen timeout 120 \
    /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>/dev/null | grep "^$1|" || true
}
line=$(qtractor_scan VST "$installed/usr/lib/vst/Tessarel.so")
[[ "$line" == "VST|Tessarel|2:2|"* ]] || fail "Qtractor's scanner says '$line' of the VST 2.4 plug-in"
note "Qtractor's scanner: $line"
if [ $want_lv2 = 1 ]; then
  uris=$(LV2_PATH=$installed/usr/lib/lv2 lv2ls)
  [ -n "$uris" ] || fail "lv2ls finds no plug-in in $installed/usr/lib/lv2"
  for uri in $uris; do
    LV2_PATH=$installed/usr/lib/lv2 lv2info "$uri" | grep -E '^\s*Name:\s+Tessarel' >/dev/null ||
      fail "lv2info does not name $uri Tessarel"
  done
  note "lv2ls lists $(echo $uris) in /usr/lib/lv2"
fi
if [ $want_vst3 = 1 ]; then
  # Ardour's VST3 scanner writes what it found into its cache (its exit
  # status says nothing).
  vst3_scanner=$ardour_lib/ardour-vst3-scanner
  [ -x "$vst3_scanner" ] || fail "no $vst3_scanner (package ardour)"
  LD_LIBRARY_PATH=$ardour_lib timeout 120 "$vst3_scanner" -f -v "$installed/usr/lib/vst3/Tessarel.vst3" \
    >"$work/ardour-vst3.log" 2>&1 || true
  info=$(cat "$XDG_CACHE_HOME"/ardour*/vst/*.v3i 2>/dev/null || true)
  grep -q 'name="Tessarel"' <<<"$info" && grep -q 'vendor="Velmora Audio"' <<<"$info" &&
    grep -q 'n_inputs="2"' <<<"$info" && grep -q 'n_outputs="2"' <<<"$info" ||
    { cat "$work/ardour-vst3.log"; fail "Ardour's VST3 scanner does not describe Tessarel in /usr/lib/vst3"; }
  note "Ardour's VST3 scanner finds Tessarel (2 in, 2 out) in /usr/lib/vst3"
fi
if [ $want_clap = 1 ]; then
  line=$(qtractor_scan CLAP "$installed/usr/lib/clap/Tessarel.clap")
  [[ "$line" == "CLAP|Tessarel|"* ]] || fail "Qtractor's scanner says '$line' of the CLAP plug-in"
  note "Qtractor's scanner: $line"
fi

# --- On Debian 11 -------------------------------------------------------------
old=$root/build-package/debian11-run
rm -rf "$old"
packaging/debian11-root.sh "$old" lilv-utils xz-utils
mkdir -p "$old/tmp/packages"
cp "$deb" "$tarball" packaging/load-check.pl "$old/tmp/packages/"
cp build/Tessarel.so "$old/tmp/packages/developer-build.so"
# One input for both systems: the demo's chords are made with each
# system's maths library, the plug-in's output should not depend on it.
build/tessarel-render --demo "$old/tmp/packages/in.wav" --bits 32f --param Mix=0 --quiet
packaging/in-root.sh "$old" /bin/sh -euc '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /tmp/packages/*.deb >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
  mkdir -p /tmp/out /opt
  tar -xJf /tmp/packages/*.tar.xz -C /opt
  cd /tmp/out
  tessarel-render --info >info.txt
  tessarel-render --demo deb.wav --plot deb.png --program "Stereo Alternate" --quiet
  /opt/tessarel-*/bin/tessarel-render --demo tar.wav --plot tar.png --program "Stereo Alternate" --quiet
  tessarel-render /tmp/packages/in.wav single.wav --bits 32f --program "Stereo Alternate" --quiet
  tessarel-render /tmp/packages/in.wav double.wav --double --bits 64f --program 7 --quiet
  if [ -d /usr/lib/lv2/Tessarel.lv2 ]; then LV2_PATH=/usr/lib/lv2 lv2ls >lv2.txt; fi
  # Every plug-in binary of both packages loads with all its symbols bound.
  check="perl /tmp/packages/load-check.pl"
  for t in /usr /opt/tessarel-*; do
    for f in $t/lib/vst/Tessarel.so $t/vst/Tessarel.so; do [ ! -f $f ] || $check $f VSTPluginMain; done
    for f in $t/lib/clap/Tessarel.clap $t/clap/Tessarel.clap; do [ ! -f $f ] || $check $f clap_entry; done
    for f in $t/lib/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so $t/vst3/Tessarel.vst3/Contents/x86_64-linux/Tessarel.so; do
      [ ! -f $f ] || $check $f GetPluginFactory
    done
    for f in $(find $t/lib/lv2/Tessarel.lv2 $t/lv2/Tessarel.lv2 -name "*.so" 2>/dev/null); do
      $check $f lv2_descriptor lv2ui_descriptor
    done
  done >loaded.txt
  $check /tmp/packages/developer-build.so VSTPluginMain >developer-build.txt 2>&1 || true
' >"$work/debian11.log" 2>&1 || { cat "$work/debian11.log"; fail "installing or running the packages on Debian 11 failed"; }
out=$old/tmp/out
grep -q "^Plug-in: *//*usr/lib/vst/Tessarel.so" "$out/info.txt" || fail "Debian 11: tessarel-render did not use /usr/lib/vst/Tessarel.so"
vendor=$(sed -n 's/^Vendor version: *//p' "$out/info.txt")
[ "$vendor" = "$((major * 1000 + minor * 100 + patch))" ] || fail "the plug-in answers vendor version $vendor for $version"
sed 's|^|70-package:   Debian 11: |' "$out/loaded.txt"
if [ $want_vst3 = 1 ]; then
  [ "$(grep -c 'Tessarel.vst3/Contents/x86_64-linux/Tessarel.so: loaded' "$out/loaded.txt")" = 2 ] ||
    fail "Debian 11: the VST3 binaries of the .deb and the archive were not both loaded"
fi
note "  Debian 11, the developer build of this machine for comparison: $(head -n1 "$out/developer-build.txt")"
if [ $want_lv2 = 1 ]; then [ -s "$out/lv2.txt" ] || fail "Debian 11: lv2ls finds no plug-in in /usr/lib/lv2"; fi
# The samples of two WAV files are the same (their headers differ: libsndfile
# stamps the time into the peak chunk of floating-point files).
data_offset() { # FILE.wav: where its sample data starts
  local pos=12 id size
  while :; do
    id=$(dd if="$1" bs=1 skip=$pos count=4 2>/dev/null)
    size=$(od -An -tu4 -j $((pos + 4)) -N4 "$1" | tr -d ' ')
    [ -n "$size" ] || return 1
    [ "$id" = data ] && { echo $((pos + 8)); return 0; }
    pos=$((pos + 8 + size + size % 2))
  done
}
same_samples() {
  local a b
  a=$(data_offset "$1") && b=$(data_offset "$2") && [ $(($(stat -c %s "$1") - a)) = $(($(stat -c %s "$2") - b)) ] &&
    cmp -s -i "$a:$b" "$1" "$2"
}
build/tessarel-render "$old/tmp/packages/in.wav" "$work/single.wav" --bits 32f --program "Stereo Alternate" --quiet
build/tessarel-render "$old/tmp/packages/in.wav" "$work/double.wav" --double --bits 64f --program 7 --quiet
same_samples "$out/single.wav" "$work/single.wav" || fail "Debian 11: the packaged plug-in's 32-bit output differs from the developer build's"
same_samples "$out/double.wav" "$work/double.wav" || fail "Debian 11: the packaged plug-in's 64-bit output differs from the developer build's"
same_samples "$out/tar.wav" "$out/deb.wav" || fail "Debian 11: the archive's renderer and plug-in render differently from the .deb's"
[ -s "$out/deb.png" ] && [ -s "$out/tar.png" ] || fail "Debian 11: no picture of the demo"
note "Debian 11 ($(cat "$old/etc/debian_version")): the .deb installs with apt, the plug-in answers version $vendor,"
note "  the demo renders from the .deb and from the archive alike, and the plug-in's 32- and 64-bit output"
note "  equals the developer build's on this machine bit for bit"

rm -rf "$old" # kept only when something failed, for a look

# --- On Debian 11 for arm64, under emulation -----------------------------------
# The root is unpacked from the main archive (no arm64 program runs while it
# is made) with the packages the .deb depends on, base-files, libc-bin (the
# C.UTF-8 locale) and perl-base for the load check; the .deb's files and the
# archive go in unpacked. Each arm64 program runs under the static qemu
# placed inside the root (no binfmt handler is needed). The root is kept.
arm_start=$(date +%s)
arm_root=$root/build-package/debian11-run-arm64
depends_names=$(dpkg-deb -f "$deb_arm64" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' | sed '/^$/d')
packaging/debian11-root.sh --arch arm64 --unpack-only "$arm_root" base-files libc-bin perl-base $depends_names
rm -rf "$arm_root/tmp/run" "$arm_root/opt/tessarel-$version"
mkdir -p "$arm_root/proc" "$arm_root/opt" "$arm_root/tmp/run"
dpkg-deb -x "$deb_arm64" "$arm_root/tmp/run/deb"
tar -xJf "$tarball_arm64" -C "$arm_root/opt"
cp /usr/bin/qemu-aarch64-static "$arm_root/tmp/run/qemu"
cp packaging/load-check.pl "$arm_root/tmp/run/"
build/tessarel-render --demo "$arm_root/tmp/run/in.wav" --bits 32f --param Mix=0 --quiet
arm() { packaging/in-root.sh "$arm_root" /tmp/run/qemu "$@"; }
d=/tmp/run/deb/usr t=/opt/tessarel-$version
{
  for f in $d/lib/vst/Tessarel.so $t/vst/Tessarel.so; do arm /usr/bin/perl /tmp/run/load-check.pl $f VSTPluginMain; done
  for f in $d/lib/clap/Tessarel.clap $t/clap/Tessarel.clap; do
    [ ! -f "$arm_root$f" ] || arm /usr/bin/perl /tmp/run/load-check.pl $f clap_entry
  done
  for f in $( (cd "$arm_root" && find ./tmp/run/deb/usr/lib/lv2 ./opt/tessarel-$version/lv2 -name '*.so' 2>/dev/null) | sed 's|^\.||'); do
    arm /usr/bin/perl /tmp/run/load-check.pl $f lv2_descriptor lv2ui_descriptor
  done
  for f in $d/lib/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so $t/vst3/Tessarel.vst3/Contents/aarch64-linux/Tessarel.so; do
    [ ! -f "$arm_root$f" ] || arm /usr/bin/perl /tmp/run/load-check.pl $f GetPluginFactory
  done
} >"$work/arm64-loaded.txt" 2>&1 || { cat "$work/arm64-loaded.txt"; fail "Debian 11 arm64: a plug-in binary does not load"; }
sed 's|^|70-package:   Debian 11 arm64: |' "$work/arm64-loaded.txt"
# Each renderer finds the plug-in of its own package (../lib/vst, ../vst).
arm $d/bin/tessarel-render --info >"$work/arm64-info.txt" || fail "Debian 11 arm64: tessarel-render --info failed"
grep -q "^Plug-in: *$d/lib/vst/Tessarel.so" "$work/arm64-info.txt" ||
  { cat "$work/arm64-info.txt"; fail "Debian 11 arm64: the .deb's tessarel-render did not use its own Tessarel.so"; }
arm $d/bin/tessarel-render --demo /tmp/run/deb.wav --program "Stereo Alternate" --quiet ||
  fail "Debian 11 arm64: the .deb's tessarel-render --demo failed"
arm $t/bin/tessarel-render --demo /tmp/run/tar.wav --program "Stereo Alternate" --quiet ||
  fail "Debian 11 arm64: the archive's tessarel-render --demo failed"
arm $t/bin/tessarel-render /tmp/run/in.wav /tmp/run/single.wav --bits 32f --program "Stereo Alternate" --quiet
arm $t/bin/tessarel-render /tmp/run/in.wav /tmp/run/double.wav --double --bits 64f --program 7 --quiet
same_samples "$arm_root/tmp/run/tar.wav" "$arm_root/tmp/run/deb.wav" || fail "Debian 11 arm64: the archive's and the .deb's demo differ"
same_samples "$arm_root/tmp/run/single.wav" "$work/single.wav" || fail "Debian 11 arm64: the 32-bit output differs from the x86-64 developer build's"
same_samples "$arm_root/tmp/run/double.wav" "$work/double.wav" || fail "Debian 11 arm64: the 64-bit output differs from the x86-64 developer build's"
note "Debian 11 arm64 ($(cat "$arm_root/etc/debian_version"), under qemu-aarch64-static): every plug-in binary loads,"
note "  the demo renders from the .deb and from the archive alike, and the 32- and 64-bit output equals the"
note "  x86-64 developer build's bit for bit ($(($(date +%s) - arm_start)) s)"
rm -rf "$arm_root/tmp/run" "$arm_root/opt/tessarel-$version" # the root itself is kept for the next run
note "package.sh took $package_seconds s; the whole suite $(($(date +%s) - suite_start)) s"
