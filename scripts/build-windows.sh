#!/usr/bin/env bash
# Cross-builds Tessarel.dll for Windows x64 with Debian's MinGW-w64, and the
# Windows test programs, into build-win/.
#   scripts/build-windows.sh            # set-up (if needed), dependencies, build
# On a fresh machine it installs the packages of scripts/packages.d/windows.txt,
# then builds (once, cached in build-win/deps/) a static libpng for MinGW from
# Debian's libpng1.6 source package and GoogleTest from Debian's googletest
# sources. Extra arguments go to the project's cmake configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSAREL_WIN_BUILD_DIR:-$root/build-win}
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

log() { echo "build-windows: $*" >&2; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

"$root/scripts/setup.sh" windows

# --- Debian's libpng source package ------------------------------------------
# apt-get source needs deb-src entries; Debian 12 images ship none. Add the
# source counterparts of the configured binary archives, once.
ensure_deb_src() {
  if apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  local list=/etc/apt/sources.list.d/tessarel-deb-src.sources
  if [ ! -e "$list" ]; then
    log "adding deb-src entries ($list)"
    if [ -e /etc/apt/sources.list.d/debian.sources ]; then
      sed -n 's/^Types:.*/Types: deb-src/; p' /etc/apt/sources.list.d/debian.sources | $sudo tee "$list" >/dev/null
    elif [ -e /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $sudo tee /etc/apt/sources.list.d/tessarel-deb-src.list >/dev/null
    fi
  fi
  $sudo apt-get update -qq
}

fetch_libpng_source() {
  local dir=$deps/src
  ensure_deb_src
  mkdir -p "$dir"
  # The newest version listed may be gone from the mirror: try each one,
  # newest first.
  local versions
  versions=$(apt-cache showsrc libpng1.6 | awk '/^Version:/ {print $2}' | sort -V -r -u)
  [ -n "$versions" ] || { log "no libpng1.6 source package is listed"; exit 1; }
  for v in $versions; do
    rm -rf "$dir"/*
    log "fetching libpng1.6 $v source"
    if (cd "$dir" && apt-get source -qq "libpng1.6=$v" >/dev/null 2>"$dir/../apt-source.log"); then
      libpng_version=$v
      libpng_src=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
      [ -n "$libpng_src" ] && return
    fi
  done
  log "could not fetch the libpng1.6 source package:"; cat "$deps/apt-source.log" >&2
  exit 1
}

cross_cmake() { # source-dir build-dir [options]
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$bld.log" 2>&1 ||
    { cat "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 || { tail -n 50 "$bld.log" >&2; exit 1; }
  cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -n 50 "$bld.log" >&2; exit 1; }
}

# The dependencies are rebuilt when the compiler, the toolchain file or the
# GoogleTest sources change.
stamp_text=$(printf '%s\n' "$(x86_64-w64-mingw32-g++-posix --version | head -n1)" \
  "$(sha256sum "$toolchain" "$root/cmake/windows-after-project.cmake" | cut -c1-16)" \
  "$(dpkg-query -W -f='${Version}' googletest)")
stamp=$prefix/.built
if [ ! -e "$stamp" ] || [ "$(cat "$stamp")" != "$stamp_text" ]; then
  rm -rf "$deps"
  mkdir -p "$deps/build"
  fetch_libpng_source
  log "building static libpng $libpng_version"
  cross_cmake "$libpng_src" "$deps/build/libpng" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
  log "building GoogleTest $(dpkg-query -W -f='${Version}' googletest)"
  cross_cmake /usr/src/googletest "$deps/build/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  rm -rf "$deps/src" "$deps/build" # keep only what was installed
  echo "$stamp_text" >"$stamp"
fi

# --- The plug-in and its Windows tests ---------------------------------------
log "configuring $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DTESSAREL_TOOLS=OFF -DTESSAREL_BENCH=OFF "$@" >/dev/null
log "building"
cmake --build "$build" -j "$jobs"
log "built $build/Tessarel.dll"
