#!/usr/bin/env bash
# Array bounds as clang checks them: the MIDI tests, whose event blocks hold
# more events than the host structure declares, built with
# -fsanitize=bounds (a trap on any out-of-bounds index).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/setup.sh" bounds
cmake -S "$root" -B "$root/build-bounds" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=bounds -fsanitize-trap=bounds" \
  -DTESSAREL_BENCH=OFF -DTESSAREL_TOOLS=OFF >/dev/null
cmake --build "$root/build-bounds" -j "$(nproc)" --target midi_tests
"$root/tests/support/private_home.sh" "$root/build-bounds/tests/midi/midi_tests"
