#!/usr/bin/env bash
# make fuzz: runs every fuzz target of the fuzz build in BUILD_DIR for SECONDS
# each, one after the other, from its seed corpus, the inputs it found in
# earlier runs (BUILD_DIR/corpus/NAME) and the inputs that once broke it.
# Prints one line a target with the inputs run and the result; an input that
# breaks a target is kept in BUILD_DIR/findings/NAME and fails the run.
# Usage: run.sh BUILD_DIR SECONDS
set -uo pipefail

build=$1 seconds=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shopt -s nullglob
targets=("$build"/bin/fuzz_*)
((${#targets[@]} > 0)) || { echo "fuzz: no fuzz targets in $build/bin" >&2; exit 1; }

# Leaks count as findings; the sanitizers stop at the first fault.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  corpus=$build/corpus/$name findings=$build/findings/$name log=$build/logs/$name.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65600
           -artifact_prefix="$findings/" -print_final_stats=1)
  [[ -f $here/dict/$name.dict ]] && options+=(-dict="$here/dict/$name.dict")
  inputs=("$corpus" "$here/corpus/$name")
  [[ -d $here/found/$name ]] && inputs+=("$here/found/$name")
  "$target" "${options[@]}" "${inputs[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  kept=$(find "$corpus" -type f | wc -l)
  found=("$findings"/*)
  if ((status == 0 && ${#found[@]} == 0)); then
    printf 'fuzz: %-18s %10s inputs in %ss, corpus %s: no finding\n' "$name" "${runs:-?}" "$seconds" "$kept"
  else
    failed=1
    printf 'fuzz: %-18s %10s inputs, FOUND (exit %s): %s; see %s\n' "$name" "${runs:-?}" "$status" \
      "${found[*]:-no input saved}" "$log"
  fi
done
exit $failed
