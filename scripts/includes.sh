#!/usr/bin/env bash
# Checks the includes of the tree's C++ files (the files git tracks):
#   - no file includes a file that includes it back, through any chain;
#   - under game/play, a header includes headers of its own folder and of the
#     folders below it only (their order is kept below), so what the parts own
#     and declare runs one way, down; a source does the same but may include
#     the game window's headers, through which the parts reach the window and
#     what a part asks of a part above its own folder.
# Prints what breaks a rule and exits non-zero; silent when all holds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# game/play's folders, top first; "." is game/play itself.
play_order=(commands window saves story hud minigame views cursors music dialogs profiles .)

# One line "includer included" per include of a tracked file, written as the
# project writes them (from the root) or beside the includer.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
git ls-files -- '*.cpp' '*.h' >"$list"
edges=$(xargs -a "$list" -d '\n' awk -v list="$list" '
  BEGIN { while ((getline f < list) > 0) tracked[f] = 1 }
  FNR == 1 { dir = FILENAME; sub(/\/[^\/]*$/, "", dir) }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    if (inc in tracked) print FILENAME, inc
    else if ((dir "/" inc) in tracked) print FILENAME, dir "/" inc
  }')

status=0
if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null); then
  echo "includes: a circle of includes:" >&2
  printf '%s\n' "$loop" | sed -n 's/^tsort: //p' | grep -v "input contains a loop" >&2
  status=1
fi

rank() {
  local path=$1 i
  [[ $path == game/play/* ]] || { echo -1; return; }
  local rest=${path#game/play/}
  local folder=.
  [[ $rest == */* ]] && folder=${rest%%/*}
  for i in "${!play_order[@]}"; do
    [ "${play_order[$i]}" = "$folder" ] && { echo "$i"; return; }
  done
  echo "includes: $path lies in a folder of game/play that has no place in the order" >&2
  echo 99
}
while read -r from to; do
  [[ $from == game/play/* && $to == game/play/* ]] || continue
  a=$(rank "$from") b=$(rank "$to")
  if [ "$a" -eq 99 ] || [ "$b" -eq 99 ]; then
    status=1
  elif [ "$b" -lt "$a" ]; then
    if [[ $from == *.h ]]; then
      echo "includes: $from includes $to, a header of a folder above its own" >&2
      status=1
    elif [[ $to != game/play/window/* ]]; then
      echo "includes: $from includes $to of a folder above its own: ask the game window" >&2
      status=1
    fi
  fi
done <<<"$edges"
exit "$status"
