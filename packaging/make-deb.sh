#!/usr/bin/env bash
# The Debian package tessarel_VERSION_ARCH.deb (amd64, arm64), built with dpkg-deb from a
# staged tree: /usr/lib/vst/Tessarel.so, /usr/lib/lv2/Tessarel.lv2/,
# /usr/lib/clap/Tessarel.clap (those that were built), /usr/bin/tessarel-render
# with its manual page, and the copyright file and changelog in
# /usr/share/doc/tessarel/. Depends is what dpkg-shlibdeps found.
# Usage: packaging/make-deb.sh LINUX_BUILD DIST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage.sh"
linux=$1
new_stage deb "$linux" "$2" version
depends=$(cat "$linux/depends")
[ -n "$depends" ] || { echo "make-deb: no Depends in $linux/depends" >&2; exit 1; }

place_linux_binaries "$linux" "$stage/usr/lib/vst" "$stage/usr/lib/lv2" "$stage/usr/lib/clap" "$stage/usr/bin"

doc=$stage/usr/share/doc/tessarel
install -D -m 0644 "$here/debian/copyright" "$doc/copyright"
date=$(date -R -u ${SOURCE_DATE_EPOCH:+-d @$SOURCE_DATE_EPOCH})
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/" "$here/debian/changelog.in" | gzip -9n >"$doc/changelog.gz"
mkdir -p "$stage/usr/share/man/man1"
sed "s/@VERSION@/$version/g" "$here/debian/tessarel-render.1" | gzip -9n >"$stage/usr/share/man/man1/tessarel-render.1.gz"
# Plug-ins are loaded, not run: no execute bits on them.
find "$stage/usr" -type d -exec chmod 0755 {} +
find "$stage/usr" -type f ! -path '*/usr/bin/*' -exec chmod 0644 {} +
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then find "$stage" -newermt "@$SOURCE_DATE_EPOCH" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; fi

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
installed_size=$(du -s -k --apparent-size "$stage/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@ARCHITECTURE@/$deb_arch/" \
  "$here/debian/control.in" >"$stage/DEBIAN/control"
chmod 0644 "$stage/DEBIAN/md5sums" "$stage/DEBIAN/control"

deb=$dist/tessarel_${version}_${deb_arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
