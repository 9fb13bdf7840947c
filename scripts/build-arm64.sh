#!/usr/bin/env bash
# Cross-builds the tree for 64-bit ARM Linux (aarch64-linux-gnu) with
# Debian's cross compiler into build-arm64/: every plug-in format the tree
# builds, tessarel-render, tessarel-shot and the tests, which ctest runs
# under qemu's user-mode emulator.
#   scripts/build-arm64.sh            # set-up (if needed), build
# On a fresh machine it installs the packages of scripts/packages.d/arm64.txt
# and unpacks the arm64 packages of scripts/packages.d/arm64-libraries.txt
# into build-arm64/sysroot (an arm64 root rather than multiarch packages:
# those must be of exactly the installed amd64 versions, which the mirror
# may no longer have, or apt replaces the native ones). Extra arguments go
# to the project's cmake configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSAREL_ARM64_BUILD_DIR:-$root/build-arm64}
toolchain=$root/cmake/aarch64-linux-gnu.cmake
jobs=${TESSAREL_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

log() { echo "build-arm64: $*" >&2; }

"$root/scripts/setup.sh" arm64

# --- The arm64 root ----------------------------------------------------------
# Debian 12's arm64 packages, unpacked (never configured, so no arm64 program
# runs while it is made) into a folder of their own: the build's sysroot and
# the emulator's library prefix. The machine's own packages and dpkg
# architectures stay as they are. A root made with the same list is kept.
sysroot=$build/sysroot
mapfile -t libraries < <(sed 's/#.*//' "$root/scripts/packages.d/arm64-libraries.txt" | tr -s ' \t' '\n' | sed '/^$/d')
packages=$(printf '%s\n' "${libraries[@]}" | sort -u | paste -sd, -)
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
stamp_text="bookworm arm64 $mirror $packages"
if [ ! -e "$sysroot/.tessarel-root" ] || [ "$(cat "$sysroot/.tessarel-root")" != "$stamp_text" ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  log "unpacking Debian 12 arm64 packages into $sysroot"
  rm -rf "$sysroot"
  mkdir -p "$build"
  "${sudo[@]}" mmdebstrap --mode=root --variant=extract --architectures=arm64 --quiet \
    --aptopt='Acquire::Retries "3"' --include="$packages" bookworm "$sysroot" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb ${mirror%/debian}/debian-security bookworm-security main" >&2
  [ "$(id -u)" -eq 0 ] || sudo chown -R "$(id -u):$(id -g)" "$sysroot"
  echo "$stamp_text" >"$sysroot/.tessarel-root"
fi

# --- The tree -------------------------------------------------------------
log "configuring $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DTESSAREL_ARM64_SYSROOT="$sysroot" -DTESSAREL_BENCH=OFF "$@" >/dev/null
log "building ($jobs jobs)"
cmake --build "$build" -j "$jobs"
for f in Tessarel.so tessarel-render; do
  [ -f "$build/$f" ] || { log "no $build/$f was built"; exit 1; }
done
log "built in $build: $(cd "$build" && ls -d Tessarel.* tessarel-render tessarel-shot 2>/dev/null | tr '\n' ' ')"
