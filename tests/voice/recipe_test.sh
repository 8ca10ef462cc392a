#!/usr/bin/env bash
# The voice recipe as the build uses it:
#   - a build that changes nothing renders nothing;
#   - every file of the recipe is an input of the render step, so a change
#     to any of them renders the clips again;
#   - a bad row in the pronunciation table stops the render with the file,
#     the line and what is wrong, and leaves the clips already there alone.
#
#   recipe_test.sh NINJA BUILD_DIR RECIPE_DIR
set -euo pipefail

ninja=$1
build=$2
recipe=$3
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

stamp=assets/voice.stamp

# ---- a build that changes nothing renders nothing
dry=$("$ninja" -C "$build" -n "$stamp" 2>&1) || fail "ninja could not plan $stamp: $dry"
[[ $dry != *"Rendering the voice"* ]] ||
  fail "a build with nothing changed would render the clips again:"$'\n'"$dry"

# ---- every recipe file is an input of the render step
inputs=$("$ninja" -C "$build" -t query "$stamp")
for file in "$recipe"/*.sh "$recipe"/*.tsv; do
  grep -qxF "    $(realpath "$file")" <<<"$inputs" ||
    fail "$file is not an input of the render step: changing it would not render the clips again"
done

# ---- a bad pronunciation row stops the render and changes nothing
work=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-recipe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$recipe"/render.sh "$recipe"/slots.tsv "$work"/
printf 'sounds\\words\\APPLE.wav\tapple\nsounds\\a.wav\tA\n' >"$work/list"
mkdir -p "$work/out/sounds"
echo "the clips of an earlier build" >"$work/out/sounds/marker"

# row | what the message must name
cases=(
  $'apple\tae1 p ax0 l\nlorry\tl oh1 r iy0|pronunciations.tsv line 2: flite has no phone \'oh1\''
  $'Apple\tae1 p ax0 l|pronunciations.tsv line 1: \'Apple\' is not a word in lower case'
  $'apple\t|pronunciations.tsv line 1: \'\' is not a list of phones'
  $'apple\tae1  p|pronunciations.tsv line 1: \'ae1  p\' is not a list of phones'
  $'apple\tae1 p ax0 l 7|pronunciations.tsv line 1: \'ae1 p ax0 l 7\' is not a list of phones'
)
for case in "${cases[@]}"; do
  rows=${case%|*}
  want=${case##*|}
  printf '%s\n' "$rows" >"$work/pronunciations.tsv"
  if out=$(bash "$work/render.sh" -j 1 "$work/out" "$work/list" 2>&1); then
    fail "rendered with the table <<$rows>>"
  elif [[ $out != *"$want"* ]]; then
    fail "with the table <<$rows>> the message does not say '$want':"$'\n'"$out"
  fi
  [[ -f $work/out/sounds/marker && ! -e $work/out/sounds/words ]] ||
    fail "a failed render with the table <<$rows>> changed the clips already there"
done

# ---- and a good table renders
printf 'apple\tae1 p ax0 l\n' >"$work/pronunciations.tsv"
out=$(bash "$work/render.sh" -j 1 -l "$work/log" "$work/out" "$work/list" 2>&1) ||
  fail "a good table did not render: $out"
[[ -f $work/out/sounds/words/APPLE.wav && ! -e $work/out/sounds/marker ]] ||
  fail "a good render did not replace the sounds folder"
[[ $(wc -l <"$work/log") == 2 ]] || fail "the render log has not one line a clip: $(cat "$work/log")"

((failures == 0)) || exit 1
echo "voice recipe: all checks hold"
