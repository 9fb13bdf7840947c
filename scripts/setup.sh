#!/usr/bin/env bash
# Installs the Debian packages the project needs (the union of the lists in
# scripts/packages.d/), and nothing that is already installed.
# Usage: scripts/setup.sh [LIST ...]   (default: every list except the ones
# marked "# optional" on their first line; name them to include them)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
if [ $# -gt 0 ]; then
  for name in "$@"; do lists+=("$here/packages.d/$name.txt"); done
else
  for f in "$here"/packages.d/*.txt; do
    head -n1 "$f" | grep -q '^# optional' || lists+=("$f")
  done
fi

wanted=$(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
