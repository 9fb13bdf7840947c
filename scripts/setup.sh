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

# A fresh machine often updates itself at first (unattended upgrades): then
# another apt holds the package lock, and apt-get waits for it (its
# DPkg::Lock::Timeout) instead of failing at once. We say that we wait, and
# give up after TESSAREL_APT_LOCK_WAIT seconds (default 5 minutes).
lock_wait=${TESSAREL_APT_LOCK_WAIT:-300}
apt_get() { # apt_get ARGS...: apt-get, waiting for the package lock
  local errors deadline=$((SECONDS + lock_wait)) said=0 status wait=0
  errors=$(mktemp)
  while :; do
    status=0
    $sudo apt-get -o DPkg::Lock::Timeout=$wait "$@" 2>"$errors" || status=$?
    if [ $status -eq 0 ] || ! grep -qiE 'could not get lock|unable to acquire|unable to lock' "$errors" \
        || [ $SECONDS -ge $deadline ]; then
      [ $status -eq 0 ] || cat "$errors" >&2
      rm -f "$errors"
      return $status
    fi
    if [ $said = 0 ]; then
      echo "setup: another package manager is running (it holds the package lock); waiting up to $lock_wait s for it to finish" >&2
      said=1
    fi
    wait=10 # the first try only looks, so that we can say it before waiting
    sleep 1
  done
}

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
