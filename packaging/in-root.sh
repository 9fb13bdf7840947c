#!/usr/bin/env bash
# Runs a command inside a root folder made by debian11-root.sh, with its own
# /proc, in a private mount and process namespace: nothing stays mounted and
# nothing keeps running once the command ends. The environment is cleared
# by this machine's env before entering, so that a root of another
# processor can run its programs through an emulator placed in it.
# Usage: packaging/in-root.sh DIR COMMAND [ARG ...]   (needs root)
set -euo pipefail
dir=$(cd "$1" && pwd); shift
exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 unshare --mount --pid --fork --kill-child -- \
  /bin/sh -c 'mount --make-rprivate / && mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$dir" "$@"
