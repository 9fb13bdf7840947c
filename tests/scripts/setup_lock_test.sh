#!/usr/bin/env bash
# scripts/setup.sh while another package manager holds the lock: a stand-in
# apt-get (first on PATH) refuses with apt's lock message a few times, then
# succeeds. Set-up must say that it waits, pass apt its lock timeout, and
# succeed; an error of another kind must fail at once, unrepeated; and a lock
# that stays held must end in a failure after the wait.
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-setup-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "setup_lock_test: $*" >&2; exit 1; }

mkdir -p "$work/bin" "$work/scripts/packages.d"
cp "$root/scripts/setup.sh" "$work/scripts/"
echo "tessarel-test-package" >"$work/scripts/packages.d/only.txt"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat >"$work/bin/id" <<'FAKE'
#!/bin/sh
echo 0
FAKE
# Refuses while $STATE/locked-N exists for the call number N; logs its arguments.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
n=$(($(cat "$STATE/calls" 2>/dev/null || echo 0) + 1))
echo $n >"$STATE/calls"
echo "$*" >>"$STATE/args"
if [ -e "$STATE/other-error" ]; then echo "E: Unable to locate package tessarel-test-package" >&2; exit 100; fi
if [ -e "$STATE/always-locked" ] || [ $n -le 2 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
exit 0
FAKE
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH

run() { # run CASE: set-up with a fresh state; its status, its messages in $work/CASE.log
  export STATE=$work/$1
  mkdir -p "$STATE"
  shift
  for flag in "$@"; do touch "$STATE/$flag"; done
  local status=0
  TESSAREL_APT_LOCK_WAIT=4 "$work/scripts/setup.sh" >"$work/$(basename "$STATE").log" 2>&1 || status=$?
  return $status
}

run held || { cat "$work/held.log" >&2; fail "set-up failed while the lock was held for a moment"; }
grep -q 'waiting' "$work/held.log" || { cat "$work/held.log" >&2; fail "set-up did not say it was waiting"; }
[ "$(grep -c 'waiting' "$work/held.log")" = 1 ] || fail "set-up said it was waiting more than once"
grep -q 'DPkg::Lock::Timeout' "$work/held/args" || fail "apt-get was not given a lock timeout"
grep -q 'install' "$work/held/args" || fail "set-up never got to install"

if run other other-error; then fail "set-up succeeded although apt-get failed"; fi
[ "$(cat "$work/other/calls")" = 1 ] || fail "an error other than the lock was tried again"
grep -q 'Unable to locate package' "$work/other.log" || fail "apt-get's own error was not shown"
! grep -q 'waiting' "$work/other.log" || fail "set-up said it was waiting for an error other than the lock"

if run stuck always-locked; then fail "set-up succeeded although the lock never came free"; fi
grep -q 'Could not get lock' "$work/stuck.log" || fail "after the wait, apt's lock message was not shown"
echo "setup_lock_test: waits for the package lock, says so, and fails on other errors at once"
