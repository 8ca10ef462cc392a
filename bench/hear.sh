#!/usr/bin/env bash
# An independent listener for the toy's voice: a speech recogniser hears every
# spoken clip and picks what it heard from a closed list.
#
#   bench/hear.sh SOUNDS_PARENT CLIP_LIST
#
# SOUNDS_PARENT holds the rendered sounds/ folder; CLIP_LIST is the clip list
# the voice recipe rendered from ("path<TAB>speech", as tuvo-clips prints it).
# Each clip is heard against its own kind: a word against every word of the
# list, a letter against the 26 letters, a phrase against every phrase, the
# apostrophe against the letters and "apostrophe". Chimes are not heard.
#
# Prints one line a clip: kind, clip path, what it says, what was heard
# (empty when nothing was), all tab-separated.
set -euo pipefail

me=${0##*/}
die() { printf '%s: %s\n' "$me" "$*" >&2; exit 1; }

MODEL=${TUVO_HEAR_MODEL:-/usr/share/pocketsphinx/model/en-us}
PAD=0.25   # seconds of silence either side: the recogniser needs some to start

(($# == 2)) || die "usage: $me SOUNDS_PARENT CLIP_LIST"
parent=$1
list=$2
[[ -d $parent/sounds ]] || die "$parent/sounds does not exist: render the clips first"
[[ -r $list ]] || die "cannot read the clip list $list"
for tool in pocketsphinx_continuous sox; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "'$tool' is not installed (make setup installs the pocketsphinx and sox packages)"
done
[[ -d $MODEL/en-us && -r $MODEL/cmudict-en-us.dict ]] ||
  die "no English model in $MODEL (install the pocketsphinx-en-us package)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-hear.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What a listener should hear: words and phrases in lower case without
# punctuation ("wrong, try again" -> "wrong try again"), letters as the letter.
heard_as() {
  local s=${1,,}
  s=${s//[^a-z\' ]/}
  printf '%s' "$s"
}

# The dictionary: the recogniser's own, plus the British name of the last
# letter, which the toy uses.
cp "$MODEL/cmudict-en-us.dict" "$work/dict"
printf 'z(2) Z EH D\n' >>"$work/dict"

: >"$work/clips"
n=0
while IFS=$'\t' read -r path speech || [[ -n $path ]]; do
  path=${path%$'\r'}
  speech=${speech%$'\r'}
  [[ -z $path || $speech == \[chime* ]] && continue
  rel=${path//\\//}
  case ${rel,,} in
    "sounds/'.wav") kind=apostrophe ;;
    sounds/?.wav) kind=letter ;;
    sounds/words/*) kind=word ;;
    *) kind=phrase ;;
  esac
  said=$(heard_as "$speech")
  [[ $kind == apostrophe ]] && said=apostrophe
  file=$(find "$parent/sounds" -ipath "$parent/$rel" -print -quit)
  [[ -n $file ]] || die "no rendered file for $path"
  n=$((n + 1))
  printf '%s\t%s\t%s\tc%03d\t%s\n' "$kind" "$path" "$said" "$n" "$file" >>"$work/clips"
done <"$list"

# The closed lists, one grammar for each kind of clip.
grammar() {
  local name=$1
  shift
  local k alternatives
  alternatives=$(for k; do awk -F'\t' -v k="$k" '$1 == k { print $3 }' "$work/clips"; done | sort -u |
    paste -sd '|' | sed 's/|/ | /g')
  printf '#JSGF V1.0;\ngrammar heard;\npublic <heard> = %s ;\n' "$alternatives" >"$work/$name.gram"
}
grammar word word
grammar letter letter
grammar phrase phrase
grammar apostrophe letter apostrophe

# hear_one KIND ID FILE: what the recogniser heard in one clip, fed to it as
# 16 kHz mono 16-bit with a little silence either side. Everything heard, on
# one line: a clip heard as two utterances was not heard as one.
hear_one() {
  local kind=$1 id=$2 file=$3
  sox -D "$file" -r 16000 -c 1 -b 16 -e signed-integer "$work/$id.wav" pad "$PAD" "$PAD"
  pocketsphinx_continuous -hmm "$MODEL/en-us" -dict "$work/dict" -jsgf "$work/$kind.gram" \
    -infile "$work/$id.wav" -logfn /dev/null 2>/dev/null | paste -sd ' ' >"$work/$id.heard" ||
    printf '%s: the recogniser failed on %s\n' "$me" "$file" >&2
  rm -f "$work/$id.wav"
}
export -f hear_one
export work me MODEL PAD

cut -f1,4,5 "$work/clips" | tr '\t\n' '\0\0' |
  xargs -0 -n 3 -P "$(nproc 2>/dev/null || echo 2)" bash -c 'hear_one "$@"' hear_one

while IFS=$'\t' read -r kind path said id file; do
  [[ -r $work/$id.heard ]] || die "the recogniser gave nothing for $path"
  heard=$(sed -E 's/\(2\)//g' "$work/$id.heard")
  printf '%s\t%s\t%s\t%s\n' "$kind" "$path" "$said" "$heard"
done <"$work/clips"
