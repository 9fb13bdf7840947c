#!/usr/bin/env bash
# Follows an unpacked archive's INSTALL literally, as a user pastes it: the
# commands of one section (mkdir and cp lines, with or without sudo), run in
# the archive's folder with sudo dropped, the home folder and absolute paths
# moved below FAKE_ROOT. Prints the files that made, relative to FAKE_ROOT.
# Usage: packaging/follow-install.sh TOP "SECTION TITLE" FAKE_ROOT
set -euo pipefail
top=$1 title=$2 fake=$3
[ -f "$top/INSTALL" ] || { echo "follow-install: no $top/INSTALL" >&2; exit 1; }
commands=$(awk -v title="$title" '
  $0 == title { inside = 1; next }
  inside && /^[A-Z]/ { exit }
  inside && /^  (sudo )?(mkdir|cp) / { print }' "$top/INSTALL")
[ -n "$commands" ] || { echo "follow-install: no commands under \"$title\"" >&2; exit 1; }
mkdir -p "$fake/home"
while IFS= read -r line; do
  line=${line#  }
  line=${line#sudo }
  line=$(printf "%s" "$line" | sed -e "s| /| $fake/|g" -e "s| ~/| $fake/home/|g")
  (cd "$top" && eval "$line")
done <<<"$commands"
(cd "$fake" && find . -type f | sed 's|^\./||' | sort)
