#!/usr/bin/env bash
# The voice's part of make bench: how clearly an independent listener hears
# the rendered clips, how long a clean render of every clip takes, which
# clips had to be played faster to fit their slots, and whether a build that
# changes nothing renders anything. Prints its rows of the bench table, then
# every misheard clip, and adds a "voice" object to the bench's JSON.
#
#   bench/voice.sh BUILD JSON
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(cd "$1" && pwd)
json=$2
render=$build/bin/tuvo-render-clips
list=$build/assets/clips.tsv
log=$build/assets/voice.log
say() { printf '[bench] %s\n' "$*" >&2; }
die() { printf 'bench/voice.sh: %s\n' "$*" >&2; exit 1; }

[[ -r $list && -r $log && -x $render && -d $build/bin/sounds ]] || die "the clips are not rendered in $build; build first (make build)"
[[ -r $json ]] || die "$json does not exist: bench/run.sh writes it first"

work=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-bench-voice.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- a clean render of every clip, into a scratch folder
clips=$(grep -c . "$list")
say "a clean render of all $clips clips"
t0=$(date +%s.%N)
"$render" "$list" "$work" "$work/log" >/dev/null 2>"$work/render.err" ||
  die "the clean render failed: $(tail -n 3 "$work/render.err")"
t1=$(date +%s.%N)
render_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')

# ---- a build that changes nothing: does it render?
rebuild=unknown
if command -v ninja >/dev/null 2>&1 && [[ -f $build/build.ninja ]]; then
  if ninja -C "$build" -n assets/voice.stamp | grep -q 'Rendering the voice'; then rebuild=yes; else rebuild=no; fi
fi

# ---- the listener
say "a speech recogniser hears every spoken clip"
bash "$here/hear.sh" "$build/bin" "$list" >"$work/heard" || die "the recogniser could not hear the clips"

# The voice's key ("rms-1a2b3c4d"), as the render log records it, names the voice.
voice=$(awk -F'\t' 'NR == 1 { sub(/-.*/, "", $5); print $5 }' "$log")

# score KIND: right, of, percent.
score() {
  awk -F'\t' -v k="$1" '$1 == k { n++; if ($3 == $4) r++ }
    END { printf "%d %d %.1f\n", r, n, n ? 100 * r / n : 0 }' "$work/heard"
}
read -r words_right words_of words_pct < <(score word)
read -r letters_right letters_of letters_pct < <(score letter)
read -r phrases_right phrases_of phrases_pct < <(score phrase)
read -r apostrophe_right _ _ < <(score apostrophe)

# Clips the recipe had to play faster than 1.3x to fit, from the build's log.
slow=$(awk -F'\t' '$4 > 1.3 { printf "%s %sx, ", $1, $4 }' "$log" | sed 's/, $//')

row() { printf '%-46s %12s  %-10s %s\n' "$@"; }
row "voice ($voice): words heard right ($words_right/$words_of)" "$words_pct" "%" ">= 95"
row "voice: letters heard right ($letters_right/$letters_of)" "$letters_pct" "%" ">= 80"
row "voice: phrases heard right" "$phrases_right/$phrases_of" "phrases" "all"
row "voice: apostrophe heard as \"apostrophe\"" "$apostrophe_right/1" "clips" "1/1"
row "voice: clean render of $clips clips" "$render_s" "s" "<= 30"
row "voice: a no-change rebuild renders" "$rebuild" "" "no"
awk -F'\t' '$3 != $4 { printf "  misheard %-28s says \"%s\", heard \"%s\"\n", $2, $3, $4 }' "$work/heard"
[[ -z $slow ]] || printf '  faster than 1.3x to fit its slot: %s\n' "$slow"

# ---- the JSON
esc() { local s=${1//\\/\\\\}; s=${s//\"/\\\"}; printf '%s' "$s"; }
misheard() {
  local kind=$1 first=1 k path said heard
  printf '['
  while IFS=$'\t' read -r k path said heard; do
    [[ $k == "$kind" && $said != "$heard" ]] || continue
    ((first)) || printf ', '
    first=0
    printf '{ "clip": "%s", "says": "%s", "heard": "%s" }' "$(esc "$path")" "$(esc "$said")" "$(esc "$heard")"
  done <"$work/heard"
  printf ']'
}
slow_json() {
  local first=1 path ms slot tempo rest
  printf '['
  while IFS=$'\t' read -r path ms slot tempo rest; do
    awk -v t="$tempo" 'BEGIN { exit !(t > 1.3) }' || continue
    ((first)) || printf ', '
    first=0
    printf '{ "clip": "%s", "tempo": %s, "sound_ms": %s, "slot_ms": %s }' "$(esc "$path")" "$tempo" "$ms" "$slot"
  done <"$log"
  printf ']'
}
object=$(cat <<EOF
  "voice": { "engine": "flite", "voice": "$voice", "listener": "pocketsphinx, en-us model, closed lists",
    "words": { "right": $words_right, "of": $words_of, "percent": $words_pct, "target_min_percent": 95,
               "misheard": $(misheard word) },
    "letters": { "right": $letters_right, "of": $letters_of, "percent": $letters_pct, "target_min_percent": 80,
                 "misheard": $(misheard letter) },
    "phrases": { "right": $phrases_right, "of": $phrases_of, "target_min": $phrases_of,
                 "misheard": $(misheard phrase) },
    "apostrophe": { "right": $apostrophe_right, "of": 1, "misheard": $(misheard apostrophe) },
    "clean_render": { "seconds": $render_s, "clips": $clips, "target_max": 30 },
    "no_change_rebuild_renders": "$rebuild",
    "tempo_over_1_3": $(slow_json) }
EOF
)
# The bench's JSON is one object: the voice goes in before its closing brace.
body=$(cat "$json")
[[ ${body: -1} == "}" ]] || die "$json does not end with '}'"
body=${body%\}}
while [[ $body == *[[:space:]] ]]; do body=${body%?}; done
printf '%s,\n%s\n}\n' "$body" "$object" >"$json.new"
mv "$json.new" "$json"
say "voice figures added to $json"
