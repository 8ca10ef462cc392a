#!/usr/bin/env bash
# The voice's render step as the build uses it:
#   - a build that changes nothing renders nothing;
#   - the voice's tables are inputs of the build, so a change to one renders
#     the clips again;
#   - the renderer renders only what changed, and removes clips no longer listed;
#   - a render that fails leaves the clips already there alone.
#
#   render_test.sh NINJA BUILD_DIR RECIPE_DIR RENDERER
set -euo pipefail

ninja=$1
build=$2
recipe=$3
render=$4
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

stamp=assets/voice.stamp

# ---- a build that changes nothing renders nothing
dry=$("$ninja" -C "$build" -n "$stamp" 2>&1) || fail "ninja could not plan $stamp: $dry"
[[ $dry != *"Rendering the voice"* ]] ||
  fail "a build with nothing changed would render the clips again:"$'\n'"$dry"

# ---- every table of the voice is an input of the build (they are built into the voice's code)
inputs=$("$ninja" -C "$build" -t query build.ninja)
for file in "$recipe"/*.tsv; do
  awk -v f="$(realpath "$file")" '{ sub(/^ +(\| )?/, "") } $0 == f { found = 1 } END { exit !found }' <<<"$inputs" ||
    fail "$file is not an input of the build: changing it would not render the clips again"
done

# ---- only what changed renders
work=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-recipe.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'sounds\\words\\APPLE.wav\tapple\nsounds\\a.wav\tA\nsounds\\on1.wav\t[chime 1]\n' >"$work/list"
out=$("$render" -j 2 "$work/list" "$work/out" "$work/log" 2>&1) || fail "the first render failed: $out"
[[ $out == *"3 of 3 clips rendered"* ]] || fail "the first render did not render every clip: $out"
[[ $(wc -l <"$work/log") == 3 ]] || fail "the render log has not one line a clip: $(cat "$work/log")"
touch -d '2001-01-01' "$work/out/sounds/a.wav"

out=$("$render" "$work/list" "$work/out" "$work/log" 2>&1) || fail "the second render failed: $out"
[[ $out == *"0 of 3 clips rendered"* ]] || fail "a render with nothing changed rendered: $out"

printf 'sounds\\words\\APPLE.wav\tapples\nsounds\\a.wav\tA\n' >"$work/list"
out=$("$render" "$work/list" "$work/out" "$work/log" 2>&1) || fail "the third render failed: $out"
[[ $out == *"1 of 2 clips rendered"* ]] || fail "a changed word did not render alone: $out"
[[ $(date -r "$work/out/sounds/a.wav" +%Y) == 2001 ]] || fail "an unchanged clip was written again"
[[ ! -e $work/out/sounds/on1.wav ]] || fail "a clip no longer listed was left behind"

# ---- a failed render changes nothing
cp "$work/out/sounds/words/APPLE.wav" "$work/apple.before"
cases=(
  $'sounds\\words\\APPLE.wav\tpear\nno tab here|not \'path<TAB>speech\': no tab here'
  $'sounds\\words\\APPLE.wav\tpear\nmusic\\a.wav\tA|a clip path outside sounds/ and its folders: music\\a.wav'
  $'sounds\\words\\APPLE.wav\tpear\nsounds\\WORDS\\apple.wav\tpear|clip paths that name the same file'
  $'sounds\\words\\APPLE.wav\tpear\nsounds\\b.wav\t[chime 9]|sounds\\b.wav: there is no chime 9'
)
for case in "${cases[@]}"; do
  rows=${case%|*}
  want=${case##*|}
  printf '%s\n' "$rows" >"$work/list"
  if out=$("$render" "$work/list" "$work/out" "$work/log" 2>&1); then
    fail "rendered the list <<$rows>>"
  elif [[ $out != *"$want"* ]]; then
    fail "with the list <<$rows>> the message does not say '$want':"$'\n'"$out"
  fi
  cmp -s "$work/apple.before" "$work/out/sounds/words/APPLE.wav" && [[ -e $work/out/sounds/a.wav ]] ||
    fail "a failed render with the list <<$rows>> changed the clips already there"
done

((failures == 0)) || exit 1
echo "voice render: all checks hold"
