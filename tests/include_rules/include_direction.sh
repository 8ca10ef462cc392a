#!/usr/bin/env bash
# Checks that every  #include "FOLDER/..."  in SRC_DIR goes the allowed way:
# from a file in room A only to room A itself or to a room that A's row in
# RULES_FILE names. A row names a folder or a sub-folder ("desktop/window"); a
# file, and an include's target, belong to the longest row that holds them,
# so a sub-folder with a row of its own is a room apart from its parent.
# Prints one line for each include against the direction (FILE:LINE: folder
# A may not include folder B) and exits 1 if there is any, if a top folder
# has no row, or if the rows themselves run in a circle (then two rooms could
# include each other).
#
# Usage: include_direction.sh SRC_DIR RULES_FILE
set -u
(($# == 2)) || { echo "usage: $0 SRC_DIR RULES_FILE" >&2; exit 2; }
src=${1%/} rules=$2
[[ -d $src && -r $rules ]] || { echo "$0: no folder $src or no rules file $rules" >&2; exit 2; }

declare -A allowed
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line == *:* ]] || continue
  folder=${line%%:*}
  folder=${folder//[[:space:]]/}
  allowed[$folder]=" $(echo ${line#*:}) "
done <"$rules"

# room_of PATH: the longest row that is PATH or a folder above it; empty
# when no row holds it.
room_of() {
  local path=$1
  while :; do
    [[ -n ${allowed[$path]+set} ]] && { printf '%s' "$path"; return; }
    [[ $path == */* ]] || return
    path=${path%/*}
  done
}

status=0
# The rows, as pairs "room allowed-room", must sort one way.
pairs=()
for room in "${!allowed[@]}"; do
  for other in ${allowed[$room]}; do pairs+=("$room $other"); done
done
if ((${#pairs[@]})) && ! circle=$(printf '%s\n' "${pairs[@]}" | tsort 2>&1 >/dev/null); then
  echo "the rows of $rules run in a circle:" $(printf '%s\n' "$circle" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop')
  status=1
fi
declare -A told
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  folder=.
  if [[ $rel == */* ]]; then
    folder=$(room_of "${rel%/*}")
    [[ -n $folder ]] || folder=${rel%%/*}
  fi
  if [[ -z ${allowed[$folder]+set} ]]; then
    if [[ -z ${told[$folder]+set} ]]; then
      echo "$rel: folder $folder has no row in $rules: add one naming the folders it may include"
      told[$folder]=1
    fi
    status=1
    continue
  fi
  number=0
  while IFS= read -r text || [[ -n $text ]]; do
    number=$((number + 1))
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(([A-Za-z0-9_]+)/[^\"]*)\" ]] || continue
    [[ -d $src/${BASH_REMATCH[2]} ]] || continue
    target=$(room_of "$(dirname "${BASH_REMATCH[1]}")")
    [[ -n $target ]] || target=${BASH_REMATCH[2]}
    [[ $target != "$folder" ]] || continue
    [[ ${allowed[$folder]} == *" $target "* ]] && continue
    echo "$rel:$number: folder $folder may not include folder $target"
    status=1
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)

((status == 0)) && echo "includes follow $rules"
exit $status
