#!/usr/bin/env bash
# Builds the Linux release binaries inside a Debian 11 root with Debian 11's
# own compiler and libraries, so that they need nothing newer than glibc
# 2.31 and run on Debian 11, Ubuntu 20.04 and every later system.
# Usage: packaging/build-linux.sh OUT [amd64|arm64]
#   (needs root; scripts/package.sh runs it)
# For arm64 the root is an amd64 one with Debian 11's aarch64 cross compiler
# and the arm64 (multiarch) -dev packages, from the main archive only (its
# security mirror answers 404 for arm64).
# OUT receives, as far as the tree builds them: Tessarel.so, Tessarel.lv2/,
# Tessarel.clap, tessarel-render (all stripped), version (the project
# version), architecture (the Debian one) and depends (dpkg-shlibdeps'
# Depends for all of them, worked out against Debian 11's libraries).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
out=$1
arch=${2:-amd64}

log() { echo "build-linux: $*" >&2; }

case $arch in
  amd64)
    chroot_dir=$root/build-package/debian11-build
    mapfile -t packages < <(sed 's/#.*//' "$here/debian11-build-packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
    "$here/debian11-root.sh" "$chroot_dir" "${packages[@]}"
    cross=() tools=
    ;;
  arm64)
    chroot_dir=$root/build-package/debian11-build-arm64
    mapfile -t packages < <(sed 's/#.*//' "$here/debian11-build-packages-arm64.txt" | tr -s ' \t' '\n' | sed '/^$/d')
    "$here/debian11-root.sh" --arch amd64,arm64 "$chroot_dir" "${packages[@]}"
    cross=(-DCMAKE_TOOLCHAIN_FILE=/work/src/cmake/aarch64-linux-gnu.cmake -DTESSAREL_ARM64_SYSROOT=/)
    tools=aarch64-linux-gnu-
    ;;
  *) log "no release build for architecture $arch"; exit 1 ;;
esac

# A fresh copy of the tree (the files git knows of, committed or not) and a
# fresh build folder, every time.
rm -rf "$chroot_dir/work"
mkdir -p "$chroot_dir/work/src"
# (Run through sudo, git would refuse a checkout that another user owns.)
git=(git -c safe.directory="$root" -C "$root")
if "${git[@]}" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && "${git[@]}" ls-files -z -co --exclude-standard | tar -c --null -T -) | tar -x -C "$chroot_dir/work/src"
else
  (cd "$root" && tar -c --exclude=./.git --exclude='./build*' --exclude=./dist --exclude=./out .) |
    tar -x -C "$chroot_dir/work/src"
fi

# Debian's usual hardening. The C++ and GCC run-times go inside every
# binary (no libstdc++6 or libgcc-s1 dependency), and a library is only
# recorded as needed when something in it is used.
cflags="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security"
ldflags="-static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,-z,relro -Wl,-z,now"
jobs=$(nproc)
log "building in the Debian 11 root ($jobs jobs)"
"$here/in-root.sh" "$chroot_dir" /bin/sh -euc '
  cmake -S /work/src -B /work/build -DCMAKE_BUILD_TYPE=Release $4 \
    -DTESSAREL_TESTS=OFF -DTESSAREL_BENCH=OFF -DTESSAREL_TOOLS=ON \
    -DCMAKE_C_FLAGS="$1" -DCMAKE_CXX_FLAGS="$1" \
    -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_MODULE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" \
    >/work/configure.log
  cmake --build /work/build -j "$3" >/work/build.log 2>&1 || { tail -n 60 /work/build.log; exit 1; }
' build "$cflags" "$ldflags" "$jobs" "${cross[*]}"

# What the tree built, stripped as Debian strips packaged binaries, and the
# Depends that dpkg-shlibdeps works out for it against Debian 11.
"$here/in-root.sh" "$chroot_dir" /bin/sh -euc '
  b=/work/build o=/work/out arch=$1 tools=$2
  mkdir -p $o
  echo $arch >$o/architecture
  cp $b/Tessarel.so $b/tessarel-render $b/tessarel-version.txt $o/
  mv $o/tessarel-version.txt $o/version
  [ -d $b/Tessarel.lv2 ] && cp -r $b/Tessarel.lv2 $o/
  [ -f $b/Tessarel.clap ] && cp $b/Tessarel.clap $o/
  elves=$(find $o -type f -exec sh -c "head -c4 \"\$1\" | grep -q ELF" _ {} \; -print)
  for f in $elves; do
    case $f in
      */tessarel-render) ${tools}strip --remove-section=.comment --remove-section=.note $f ;;
      *) ${tools}strip --remove-section=.comment --remove-section=.note --strip-unneeded $f ;;
    esac
  done
  # dpkg-shlibdeps reads the binaries from inside a package folder (one
  # with a DEBIAN folder).
  pkg=/work/shlibs/debian/tessarel
  mkdir -p $pkg/DEBIAN $pkg/files
  printf "Source: tessarel\n\nPackage: tessarel\nArchitecture: $arch\n" >/work/shlibs/debian/control
  i=0
  for f in $elves; do i=$((i + 1)); cp $f $pkg/files/$i-${f##*/}; done
  cd /work/shlibs
  DEB_HOST_ARCH=$arch dpkg-shlibdeps -O $pkg/files/* >/work/shlibs/substvars
  sed -n "s/^shlibs:Depends=//p" /work/shlibs/substvars >$o/depends
  [ -s $o/depends ] || { echo "build-linux: dpkg-shlibdeps gave no Depends" >&2; exit 1; }
' stage "$arch" "$tools"
rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -r "$chroot_dir/work/out" "$out"
log "built $(cd "$out" && ls | tr '\n' ' ')(Depends: $(cat "$out/depends"))"
