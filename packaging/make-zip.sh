#!/usr/bin/env bash
# The Windows archive tessarel-VERSION-windows-x64.zip: Tessarel.dll,
# Tessarel.clap and the bundle Tessarel.vst3/ (when built), INSTALL.txt and NOTICES.txt (the libraries
# linked into them) in a folder tessarel-VERSION.
# Usage: packaging/make-zip.sh WINDOWS_BUILD DIST
# WINDOWS_BUILD is the folder scripts/build-windows.sh built into.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage.sh"
win=$1
new_stage zip "$win" "$2" tessarel-version.txt

top=$stage/$name
install -D -m 0644 "$win/Tessarel.dll" "$top/Tessarel.dll"
if [ -f "$win/Tessarel.clap" ]; then install -m 0644 "$win/Tessarel.clap" "$top/Tessarel.clap"; fi
if [ -d "$win/Tessarel.vst3" ]; then place_bundle "$win/Tessarel.vst3" "$top"; fi
# Windows line ends, so that Notepad shows the lines.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/INSTALL-windows.txt" >"$top/INSTALL.txt"
sed -e 's/$/\r/' "$here/NOTICES-windows.txt" >"$top/NOTICES.txt"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then find "$top" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +; fi

zip_file=$dist/$name-windows-x64.zip
rm -f "$zip_file"
(cd "$stage" && TZ=UTC zip -q -X -9 -r "$zip_file" "$name")
echo "$zip_file"
