#!/usr/bin/env bash
# Builds the Linux release binaries inside a Debian 11 root with Debian 11's
# own compiler and libraries, so that they need nothing newer than glibc
# 2.31 and run on Debian 11, Ubuntu 20.04 and every later system.
# Usage: packaging/build-linux.sh OUT   (needs root; scripts/package.sh runs it)
# OUT receives, as far as the tree builds them: Tessarel.so, Tessarel.lv2/,
# Tessarel.clap, Tessarel.vst3/, tessarel-render (all stripped), version (the project
# version) and depends (dpkg-shlibdeps' Depends for all of them, worked out
# against Debian 11's libraries).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
out=$1
chroot_dir=$root/build-package/debian11-build

log() { echo "build-linux: $*" >&2; }

mapfile -t packages < <(sed 's/#.*//' "$here/debian11-build-packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
"$here/debian11-root.sh" "$chroot_dir" "${packages[@]}"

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
  cmake -S /work/src -B /work/build -DCMAKE_BUILD_TYPE=Release \
    -DTESSAREL_TESTS=OFF -DTESSAREL_BENCH=OFF -DTESSAREL_TOOLS=ON \
    -DCMAKE_C_FLAGS="$1" -DCMAKE_CXX_FLAGS="$1" \
    -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_MODULE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" \
    >/work/configure.log
  cmake --build /work/build -j "$3" >/work/build.log 2>&1 || { tail -n 60 /work/build.log; exit 1; }
' build "$cflags" "$ldflags" "$jobs"

# What the tree built, stripped as Debian strips packaged binaries, and the
# Depends that dpkg-shlibdeps works out for it against Debian 11.
"$here/in-root.sh" "$chroot_dir" /bin/sh -euc '
  b=/work/build o=/work/out
  mkdir -p $o
  cp $b/Tessarel.so $b/tessarel-render $b/tessarel-version.txt $o/
  mv $o/tessarel-version.txt $o/version
  [ -d $b/Tessarel.lv2 ] && cp -r $b/Tessarel.lv2 $o/
  [ -f $b/Tessarel.clap ] && cp $b/Tessarel.clap $o/
  [ -d $b/Tessarel.vst3 ] && cp -r $b/Tessarel.vst3 $o/
  elves=$(find $o -type f -exec sh -c "head -c4 \"\$1\" | grep -q ELF" _ {} \; -print)
  for f in $elves; do
    case $f in
      */tessarel-render) strip --remove-section=.comment --remove-section=.note $f ;;
      *) strip --remove-section=.comment --remove-section=.note --strip-unneeded $f ;;
    esac
  done
  # dpkg-shlibdeps reads the binaries from inside a package folder (one
  # with a DEBIAN folder).
  pkg=/work/shlibs/debian/tessarel
  mkdir -p $pkg/DEBIAN $pkg/files
  printf "Source: tessarel\n\nPackage: tessarel\nArchitecture: amd64\n" >/work/shlibs/debian/control
  i=0
  for f in $elves; do i=$((i + 1)); cp $f $pkg/files/$i-${f##*/}; done
  cd /work/shlibs
  dpkg-shlibdeps -O $pkg/files/* >/work/shlibs/substvars
  sed -n "s/^shlibs:Depends=//p" /work/shlibs/substvars >$o/depends
  [ -s $o/depends ] || { echo "build-linux: dpkg-shlibdeps gave no Depends" >&2; exit 1; }
'
rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -r "$chroot_dir/work/out" "$out"
log "built $(cd "$out" && ls | tr '\n' ' ')(Depends: $(cat "$out/depends"))"
