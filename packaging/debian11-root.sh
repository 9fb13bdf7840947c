#!/usr/bin/env bash
# Makes a Debian 11 (bullseye) root folder with mmdebstrap, from the Debian
# mirror this machine's apt already uses, with the packages named. A root
# made earlier with the same list is kept.
# Usage: packaging/debian11-root.sh [--arch LIST] [--unpack-only] DIR [PACKAGE ...]
#   --arch LIST     dpkg architectures, the first the root's own (default
#                   amd64); a root with arm64 packages has no security
#                   archive, whose mirror answers 404 for arm64
#   --unpack-only   packages unpacked, never configured (mmdebstrap's
#                   extract variant: a root of another processor needs no
#                   emulation while it is made)
# Needs root (mmdebstrap's root mode).
set -euo pipefail
architectures=amd64 variant=apt
while [ $# -gt 0 ]; do
  case $1 in
    --arch) architectures=$2; shift 2 ;;
    --unpack-only) variant=extract; shift ;;
    *) break ;;
  esac
done
dir=$1; shift
packages=$(printf '%s\n' "$@" | sort -u | paste -sd, -)

log() { echo "debian11-root: $*" >&2; }

# The mirrors of the machine's own Debian sources: the main archive and the
# security archive (a URI whose suites end in -security).
machine_mirrors() {
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] || continue
      awk 'BEGIN {RS=""; FS="\n"}
        { uris=""; suites=""; types="";
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^URIs:/) uris = substr($i, 6)
            if ($i ~ /^Suites:/) suites = substr($i, 8)
            if ($i ~ /^Types:/) types = $i }
          if (types ~ /deb( |$)/) {
            n = split(uris, u, " ")
            for (j = 1; j <= n; j++) print (suites ~ /-security/ ? "security " : "main ") u[j] } }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$f" ] || continue
      sed 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" {print ($3 ~ /-security/ ? "security " : "main ") $2}'
    done
  } | grep -E ' https?://[^ ]*/debian(-security)?/?$' || true
}
main_uri=$(machine_mirrors | awk '$1 == "main" {print $2; exit}')
security_uri=$(machine_mirrors | awk '$1 == "security" {print $2; exit}')
main_uri=${main_uri:-http://deb.debian.org/debian}
security_uri=${security_uri:-${main_uri%/debian}/debian-security}

suites=("deb $main_uri bullseye main" "deb $main_uri bullseye-updates main")
case ",$architectures," in
  *,arm64,*) ;;
  *) suites+=("deb $security_uri bullseye-security main") ;;
esac

stamp_text="bullseye $main_uri $security_uri $packages"
[ "$architectures,$variant" = amd64,apt ] || stamp_text="bullseye $architectures $variant ${suites[*]} $packages"
stamp=$dir/.tessarel-root
if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  log "reusing $dir"
  exit 0
fi

rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
log "making a Debian 11 $architectures root in $dir from $main_uri (with ${packages:-no extra packages})"
mmdebstrap --mode=root --variant="$variant" --architectures="$architectures" --quiet \
  --aptopt='Acquire::Retries "3"' \
  ${packages:+--include="$packages"} \
  bullseye "$dir" "${suites[@]}" >&2
echo "$stamp_text" >"$stamp"
