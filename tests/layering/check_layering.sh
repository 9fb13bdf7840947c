#!/usr/bin/env bash
# Each folder may include project headers only from the folders its row
# allows (the root include path would let any file include anything), and
# every row allows exactly what its folder includes: an allowance nothing
# uses fails too, so the table always shows the arrows the code has. A file
# belongs to the longest folder of the table that contains it; folders not in
# the table (tools, tests, benchmarks) may include anything.
# Usage: check_layering.sh SOURCE_ROOT
set -euo pipefail
root=${1:?source root}
cd "$root"

declare -A allowed=(
  [engine]="engine/"
  [params]="params/ engine/"
  [plugin/core]="plugin/core/ params/ engine/"
  [plugin/in_process]="plugin/core/ editor/edit_controller.h"
  [plugin/vst]="plugin/vst/"
  [plugin]="plugin/ editor/"
  [plugin/lv2]="plugin/lv2/ plugin/core/ params/ engine/ editor/ guikit/"
  [plugin/clap]="plugin/clap/ plugin/core/ params/ engine/ editor/"
  [plugin/vst3]="plugin/vst3/ plugin/core/ params/ engine/ editor/"
  [resources]="resources/"
  [guikit]="guikit/ plugin/vst/ resources/"
  [controls]="controls/ guikit/"
  [editor]="editor/ controls/ guikit/ params/ resources/picture_ids.h engine/playing_step.h"
)

# The generated version header includes nothing: any folder may use it.
everywhere="tessarel/version.h"

owner() { # the table row of a file's folder, or nothing
  local dir=$1
  while [ -n "$dir" ] && [ "$dir" != "." ]; do
    [ -n "${allowed[$dir]+x}" ] && { echo "$dir"; return; }
    dir=$(dirname "$dir")
  done
}

failures=0
declare -A used=() # "row prefix" pairs some include needs
while IFS= read -r file; do
  row=$(owner "$(dirname "$file")")
  [ -n "$row" ] || continue
  while IFS= read -r header; do
    ok=0
    for prefix in ${allowed[$row]} $everywhere; do
      case "$header" in "$prefix"*) ok=1; used["$row $prefix"]=1; break ;; esac
    done
    if [ $ok = 0 ]; then
      echo "$file: includes \"$header\", which $row/ may not use"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find engine params plugin resources guikit controls editor -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) | sort)

for row in "${!allowed[@]}"; do
  for prefix in ${allowed[$row]}; do
    if [ -z "${used["$row $prefix"]+x}" ]; then
      echo "$row/: may include \"$prefix\", which none of its files does: take it out of the row"
      failures=$((failures + 1))
    fi
  done
done

if [ $failures -ne 0 ]; then
  echo "layering: $failures include(s) outside the allowed folders or allowance(s) unused" >&2
  exit 1
fi
echo "layering: every include within its folder's row"
