#!/usr/bin/env bash
# Builds the release packages from the tree and writes them into dist/:
#   tessarel-VERSION-linux-x86_64.tar.xz   vst/, lv2/, clap/, vst3/, bin/, INSTALL
#   tessarel_VERSION_amd64.deb             the same, installed under /usr
#   tessarel-VERSION-linux-aarch64.tar.xz, tessarel_VERSION_arm64.deb
#                                          the same for 64-bit ARM
#   tessarel-VERSION-windows-x64.zip       Tessarel.dll, Tessarel.clap, Tessarel.vst3/, INSTALL.txt
#   SHA256SUMS
# VERSION is the project version in CMakeLists.txt. The Linux binaries are
# built inside a Debian 11 root (build-package/debian11-build, made on the
# first run and kept) with Debian 11's compiler and libraries, so that they
# run on glibc 2.31 and later; the Windows ones with scripts/build-windows.sh
# into build-package/windows; the arm64 ones with Debian 11's cross compiler
# in a Debian 11 root of their own. LV2, CLAP and VST3 go in wherever the tree builds
# them. Sets the machine up first (Debian packages, with sudo when not root).
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
start=$(date +%s)
log() { echo "package: $*" >&2; }

scripts/setup.sh package
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Every file in the packages carries the time of the last commit, so that
# the same tree gives the same archives.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

out=$root/build-package
linux=$out/linux
linux_arm64=$out/linux-arm64
windows=$out/windows
mkdir -p "$out" # yours, even when the Debian 11 root in it is root's

log "Linux binaries, in a Debian 11 root"
"${as_root[@]}" "$root/packaging/build-linux.sh" "$linux"
[ "$(id -u)" -eq 0 ] || sudo chown -R "$(id -u):$(id -g)" "$linux"
log "Linux arm64 binaries, in a Debian 11 root with its cross compiler"
arm64_start=$(date +%s)
"${as_root[@]}" "$root/packaging/build-linux.sh" "$linux_arm64" arm64
[ "$(id -u)" -eq 0 ] || sudo chown -R "$(id -u):$(id -g)" "$linux_arm64"
log "Linux arm64 binaries built ($(($(date +%s) - arm64_start)) s)"

log "Windows binaries"
# A fresh build folder; only the MinGW libraries built from Debian's
# sources (deps/) are kept.
if [ -d "$windows" ]; then find "$windows" -mindepth 1 -maxdepth 1 ! -name deps -exec rm -rf {} +; fi
TESSAREL_WIN_BUILD_DIR=$windows scripts/build-windows.sh -DTESSAREL_TESTS=OFF >/dev/null

version=$(cat "$linux/version")
[ "$(cat "$windows/tessarel-version.txt")" = "$version" ] ||
  { log "the Windows build is version $(cat "$windows/tessarel-version.txt"), the Linux one $version"; exit 1; }
[ "$(cat "$linux_arm64/version")" = "$version" ] ||
  { log "the arm64 build is version $(cat "$linux_arm64/version"), the x86-64 one $version"; exit 1; }

rm -rf "$root/dist"
mkdir -p "$root/dist"
packaging/make-tarball.sh "$linux" "$root/dist" >/dev/null
packaging/make-deb.sh "$linux" "$root/dist" >/dev/null
packaging/make-tarball.sh "$linux_arm64" "$root/dist" >/dev/null
packaging/make-deb.sh "$linux_arm64" "$root/dist" >/dev/null
packaging/make-zip.sh "$windows" "$root/dist" >/dev/null
(cd "$root/dist" && sha256sum -- *.tar.xz *.deb *.zip >SHA256SUMS)

log "Tessarel $version in dist/ ($(($(date +%s) - start)) s):"
(cd "$root/dist" && ls -l -- *.tar.xz *.deb *.zip | awk '{printf "  %-40s %9d bytes\n", $NF, $5}') >&2
