#!/usr/bin/env bash
# Sets up a fresh machine, builds the plug-in and tessarel-render, and
# renders the built-in demo through the plug-in: out/demo.wav and a picture
# of it, out/demo.png. Extra arguments go to tessarel-render
# (e.g. scripts/demo.sh --program "Four 4" --bpm 128).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh
scripts/build.sh release
mkdir -p out
build/tessarel-render --demo out/demo.wav --plot out/demo.png --program "Stereo Alternate" "$@"
echo "demo: listen to out/demo.wav and look at out/demo.png (docs/render.md tells more)"
