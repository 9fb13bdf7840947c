#!/bin/sh
# lv2_validate over the bundle's Turtle files: any error or warning fails.
# Usage: validate_bundle.sh LV2_VALIDATE BUNDLE
validate=$1
bundle=$2
output=$("$validate" "$bundle"/manifest.ttl "$bundle"/tessarel.ttl "$bundle"/presets.ttl 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ] || printf '%s\n' "$output" | grep -qi '^error\|^warning'; then
  echo "lv2_validate found problems in $bundle" >&2
  exit 1
fi
echo "lv2_validate: $bundle is clean"
