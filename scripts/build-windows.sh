#!/usr/bin/env bash
# Cross-builds Tessarel.dll (VST 2.4), Tessarel.clap (CLAP) and the bundle
# Tessarel.vst3 (VST3: Contents/x86_64-win/Tessarel.vst3, the DLL) for
# Windows x64 with Debian's MinGW-w64, and the Windows test programs, into
# build-win/.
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

"$root/scripts/setup.sh" windows

# --- Debian's libpng source package ------------------------------------------
# apt-get source needs deb-src entries, which Debian 12 images do not have.
# A private apt configuration under build-win/deps/apt lists the source
# counterparts of the machine's binary archives (same mirrors, same keys),
# so that the system's own apt set-up stays as it is.
apt_dir=$deps/apt
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
# apt downloads as the _apt user, who may not write into this tree.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

private_deb_src() {
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local found=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
    found=1
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    grep '^deb ' "$f" | sed 's/^deb /deb-src /' >"$apt_dir/sources/$(basename "$f" .list).list" || true
    found=1
  done
  [ "$found" = 1 ] || { log "no apt sources configured on this machine"; exit 1; }
  apt-get "${apt_options[@]}" -qq update >"$deps/apt-update.log" 2>&1 ||
    { cat "$deps/apt-update.log" >&2; log "apt-get update for the source archives failed"; exit 1; }
}

fetch_libpng_source() {
  local dir=$deps/src
  private_deb_src
  mkdir -p "$dir"
  # The newest version listed may be gone from the mirror: try each one,
  # newest first.
  local versions
  versions=$(apt-cache "${apt_options[@]}" showsrc libpng1.6 | awk '/^Version:/ {print $2}' | sort -V -r -u)
  [ -n "$versions" ] || { log "no libpng1.6 source package is listed"; exit 1; }
  for v in $versions; do
    rm -rf "${dir:?}"/*
    log "fetching libpng1.6 $v source"
    if (cd "$dir" && apt-get "${apt_options[@]}" source -qq "libpng1.6=$v" >/dev/null 2>"$deps/apt-source.log"); then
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
built() { [ -e "$1/prefix/.built" ] && [ "$(cat "$1/prefix/.built")" = "$stamp_text" ]; }
if ! built "$deps"; then
  # The same libraries of the other Windows build folder of this tree (the
  # everyday one, the packages' one), when it has them: CI makes both.
  for other in "$root/build-win/deps" "$root/build-package/windows/deps"; do
    [ "$(realpath -m "$other")" != "$(realpath -m "$deps")" ] && built "$other" || continue
    log "taking the MinGW libraries of $other"
    rm -rf "$deps"
    mkdir -p "$build"
    cp -a "$other" "$deps"
    break
  done
fi
if ! built "$deps"; then
  rm -rf "$deps"
  mkdir -p "$deps/build"
  fetch_libpng_source
  log "building static libpng $libpng_version"
  cross_cmake "$libpng_src" "$deps/build/libpng" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
  log "building GoogleTest $(dpkg-query -W -f='${Version}' googletest)"
  cross_cmake /usr/src/googletest "$deps/build/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  rm -rf "$deps/src" "$deps/build" "$apt_dir" # keep only what was installed
  echo "$stamp_text" >"$stamp"
fi

# --- The plug-in and its Windows tests ---------------------------------------
log "configuring $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DTESSAREL_TOOLS=OFF -DTESSAREL_BENCH=OFF "$@" >/dev/null
log "building"
cmake --build "$build" -j "$jobs"
[ -f "$build/Tessarel.clap" ] || { log "no $build/Tessarel.clap was built"; exit 1; }
built="$build/Tessarel.dll, $build/Tessarel.clap"
if [ -d "$root/plugin/vst3" ]; then
  vst3=$build/Tessarel.vst3/Contents/x86_64-win/Tessarel.vst3
  [ -f "$vst3" ] || { log "no $vst3 was built"; exit 1; }
  built="$built and the bundle $build/Tessarel.vst3"
fi
log "built $built"
