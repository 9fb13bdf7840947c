#!/usr/bin/env bash
# The Linux archive's INSTALL followed literally (packaging/follow-install.sh)
# in an archive made of stand-in files: for yourself everything lands in the
# home folder, for every user in /usr/local, never in the folders the .deb
# owns (/usr/lib/vst, /usr/lib/lv2, /usr/lib/clap: packaging/make-deb.sh); and
# the text says how CLAP hosts find /usr/local, not to mix archive and
# package, and names both per-user files.
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-install-text-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install_text_test: $*" >&2; exit 1; }

top=$work/tessarel
mkdir -p "$top/vst" "$top/lv2/Tessarel.lv2" "$top/clap" "$top/bin"
touch "$top/vst/Tessarel.so" "$top/lv2/Tessarel.lv2/manifest.ttl" "$top/clap/Tessarel.clap" "$top/bin/tessarel-render"
sed 's/@VERSION@/0.0.0/g' "$root/packaging/INSTALL-linux.txt" >"$top/INSTALL"

mine=$("$root/packaging/follow-install.sh" "$top" "Installing for yourself (no administrator rights needed)" "$work/mine")
want=$(printf '%s\n' home/.clap/Tessarel.clap home/.lv2/Tessarel.lv2/manifest.ttl home/.vst/Tessarel.so)
[ "$mine" = "$want" ] || fail "for yourself, the INSTALL makes
$mine
instead of
$want"

everyone=$("$root/packaging/follow-install.sh" "$top" "Installing for every user of the machine" "$work/all")
want=$(printf '%s\n' usr/local/lib/clap/Tessarel.clap usr/local/lib/lv2/Tessarel.lv2/manifest.ttl \
  usr/local/lib/vst/Tessarel.so)
[ "$everyone" = "$want" ] || fail "for every user, the INSTALL makes
$everyone
instead of
$want"
! grep -q '^usr/lib/' <<<"$everyone" || fail "the INSTALL copies into a folder the .deb owns"

for phrase in CLAP_PATH=/usr/local/lib/clap 'not both' Tessarel.dat Tessarel-editor.txt; do
  grep -qF "$phrase" "$top/INSTALL" || fail "the INSTALL does not say '$phrase'"
done
echo "install_text_test: the INSTALL installs beside the package, never into its folders, and says so"
