#!/bin/sh
# Runs one test program with HOME and XDG_CONFIG_HOME in a private temporary
# folder, removed afterwards: no test reads or writes the real user's
# per-user files. CTest starts every test program through this.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-test-XXXXXX") || exit 1
HOME=$dir XDG_CONFIG_HOME=$dir/config "$@"
status=$?
rm -rf "$dir"
exit $status
