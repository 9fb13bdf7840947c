#!/usr/bin/env bash
# The Linux archive: tessarel-VERSION/{vst,lv2,clap,bin}, INSTALL and
# COPYRIGHT, as tessarel-VERSION-linux-PROCESSOR.tar.xz (x86_64, aarch64).
# Usage: packaging/make-tarball.sh LINUX_BUILD DIST
# LINUX_BUILD is what packaging/build-linux.sh wrote; SOURCE_DATE_EPOCH, when
# set, is the time stamp of every file (reproducible archives).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage.sh"
linux=$1
new_stage tarball "$linux" "$2" version

top=$stage/$name
place_linux_binaries "$linux" "$top/vst" "$top/lv2" "$top/clap" "$top/bin"
sed -e "s/@VERSION@/$version/g" -e "s/@ARCHITECTURE@/$deb_arch/g" \
  -e "s/@PROCESSOR@/$([ "$processor" = x86_64 ] && echo x86-64 || echo "$processor")/g" "$here/INSTALL-linux.txt" >"$top/INSTALL"
cp "$here/debian/copyright" "$top/COPYRIGHT"
chmod -R u=rwX,go=rX "$top"

tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
  ${SOURCE_DATE_EPOCH:+--mtime=@$SOURCE_DATE_EPOCH --clamp-mtime} -cf - "$name" |
  xz -9 -T1 >"$dist/$name-linux-$processor.tar.xz"
echo "$dist/$name-linux-$processor.tar.xz"
