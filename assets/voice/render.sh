#!/usr/bin/env bash
# Renders the toy's voice: every clip of the catalogue becomes a WAV file.
#
#   render.sh [-j JOBS] [-l LOG] OUT_DIR [LIST]
#
# LIST (or standard input) holds one clip a line, as tuvo-clips prints them:
# the clip's path as the toy names it ("sounds\words\APPLE.wav"), a tab, and
# what the clip says. A clip that says "[chime N]" (N = 1, 2 or 3) is a tone;
# every other clip is spoken by flite. The clips land in OUT_DIR/sounds and
# OUT_DIR/sounds/words, backslashes turned into folders. OUT_DIR/sounds is
# replaced as a whole, and only once every clip has rendered, so a word
# dropped from the list loses its file and a failed run leaves the previous
# clips alone. LOG, when given, receives one line a clip: its path, the
# milliseconds of sound, its slot in milliseconds and the tempo it was
# played at (1.000 when it fitted as spoken).
#
# Every clip: 16-bit mono PCM at 22050 Hz, leading silence trimmed, trailing
# silence trimmed and then exactly TAIL seconds of silence added (the player
# cuts the end of a clip short). Speech is brought to one loudness (the RMS
# of its sound), so that letters, words and phrases sound equally loud. A
# spoken clip whose sound would not fit its slot (slots.tsv beside this
# script) is played faster with a pitch-preserving tempo change until it
# does; nothing is ever cut.
#
# Words flite would say wrongly for this toy are said as pronunciations.tsv
# beside this script gives them.
#
# TUVO_VOICE_SLOTS names another slot table; TUVO_VOICE_VERBOSE=1 prints each
# clip's length, its slot and its tempo.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SLOTS=${TUVO_VOICE_SLOTS:-$HERE/slots.tsv}

PRONOUNCE=$HERE/pronunciations.tsv

RATE=22050          # samples per second
VOICE=rms           # flite's clearest voice, as heard by a recogniser
SPEECH_RMS=-19      # dBFS: the loudness of every spoken clip
SPEECH_CEILING=-1.5 # dBFS: no spoken peak above this
CHIME_PEAK=-9       # dBFS: a sine's peak is near its loudness, speech's is not
TRIM_AT=-55d        # below this a clip's edge counts as silence; a start
                    # counts only when 20 ms in a row are above it
LEAD_SKIP=0.08      # seconds: flite's take opens with a pause of at least
                    # 0.11 s that can hold a faint click; never sound
TAIL=0.3            # seconds of silence after the sound
HEADROOM=97         # percent: aim a little under what a slot allows
SLOW_TEMPO=1300     # thousandths: a faster tempo than this is worth a warning

me=${0##*/}
die() { printf '%s: %s\n' "$me" "$*" >&2; exit 1; }

need() {
  command -v "$1" >/dev/null 2>&1 ||
    die "'$1' is not installed, so the voice clips cannot be rendered." \
        "Install the '$2' package (sudo apt-get install $2, or 'make setup')."
}

# to_ms VAR SECONDS: seconds as written ("0.5", "1") to whole milliseconds in
# VAR. Lengths are compared in bash's integers: a process per comparison
# would cost more than rendering the clip.
to_ms() {
  local int=${2%%.*} frac=000
  [[ $2 == *.* ]] && frac=${2#*.}000
  printf -v "$1" '%d' "$((10#${int:-0} * 1000 + 10#${frac:0:3}))"
}

# The slot table: patterns and milliseconds, and the share of a slot (in
# thousandths) that a clip may fill.
SLOT_PATTERNS=()
SLOT_MS=()
FILL=
load_slots() {
  [[ -r $SLOTS ]] || die "cannot read the slot table $SLOTS"
  local pattern seconds rest ms
  while IFS=$'\t' read -r pattern seconds rest || [[ -n $pattern ]]; do
    pattern=${pattern%$'\r'}
    seconds=${seconds%$'\r'}
    [[ -z $pattern || $pattern == \#* ]] && continue
    [[ $seconds =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "$SLOTS: bad seconds '$seconds' for '$pattern'"
    if [[ $pattern == fill ]]; then
      to_ms FILL "$seconds"
    else
      to_ms ms "$seconds"
      SLOT_PATTERNS+=("$pattern")
      SLOT_MS+=("$ms")
    fi
  done <"$SLOTS"
  [[ -n $FILL ]] || die "$SLOTS has no 'fill' row"
  ((${#SLOT_PATTERNS[@]} > 0)) || die "$SLOTS has no slots"
}

# slot_of PATH: sets SLOT to the slot, in milliseconds, of a clip path
# written with "/"; fails when no row matches.
slot_of() {
  local path=$1 i
  shopt -s nocasematch
  for i in "${!SLOT_PATTERNS[@]}"; do
    # Unquoted on the right: the row is a glob pattern.
    if [[ $path == ${SLOT_PATTERNS[i]} ]]; then
      shopt -u nocasematch
      SLOT=${SLOT_MS[i]}
      return 0
    fi
  done
  shopt -u nocasematch
  return 1
}

calc() { awk "BEGIN { print $1 }" </dev/null; }

# thousandths N: 1305 -> 1.305
thousandths() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# The pronunciation table as flite reads it ("word : phones"), written once
# by main into the run's scratch folder and named by LEXICON to the workers.
# Each row is checked here: flite only warns about a phone it does not know,
# and a typo would otherwise slip into the clips unheard.
load_pronunciations() {
  local out=$1 word phones rest n=0 complaint
  [[ -r $PRONOUNCE ]] || die "cannot read the pronunciation table $PRONOUNCE"
  : >"$out"
  while IFS=$'\t' read -r word phones rest || [[ -n $word ]]; do
    n=$((n + 1))
    word=${word%$'\r'}
    phones=${phones%$'\r'}
    [[ -z $word || $word == \#* ]] && continue
    [[ $word =~ ^[a-z\']+$ ]] ||
      die "$PRONOUNCE line $n: '$word' is not a word in lower case"
    [[ $phones =~ ^[a-z]+[0-2]?( [a-z]+[0-2]?)*$ ]] ||
      die "$PRONOUNCE line $n: '$phones' is not a list of phones"
    printf '%s : %s\n' "$word" "$phones" >"$out.one"
    complaint=$(flite -voice "$VOICE" -add_lex "$out.one" -t "$word" -o none 2>&1) ||
      die "$PRONOUNCE line $n: flite fails on '$word': $complaint"
    if [[ $complaint =~ phone\ ([^ ]+)\ not\ in ]]; then
      die "$PRONOUNCE line $n: flite has no phone '${BASH_REMATCH[1]}' (its phones: flite -ps -t 'any words')"
    fi
    [[ -z $complaint ]] || die "$PRONOUNCE line $n: $complaint"
    cat "$out.one" >>"$out"
  done <"$PRONOUNCE"
  rm -f "$out.one"
}

# speak TEXT OUT: flite's raw take, 16 kHz.
speak() {
  flite -voice "$VOICE" -add_lex "$LEXICON" -t "$1" -o "$2" ||
    die "flite failed to say '$1'"
}

# chime N OUT: a short bell-like arpeggio, rising and growing from chime 1 to 3.
chime() {
  local notes step
  case $1 in
    1) notes="784 1046.5" step=0.16 ;;               # G5 C6
    2) notes="1046.5 1318.5 1568" step=0.14 ;;       # C6 E6 G6
    3) notes="1046.5 1318.5 1568 2093" step=0.11 ;;  # C6 E6 G6 C7
    *) die "there is no chime $1" ;;
  esac
  local out=$2 inputs=() at=0 f i=0
  for f in $notes; do
    # A struck note: the fundamental with two quiet overtones (the octave and
    # a bell's inharmonic 2.76), dying away over about half a second.
    sox -D -c 3 -r "$RATE" -n -c 1 -b 16 "$WORK/note$i.wav" \
      synth 0.8 sine "$f" sine "$(calc "$f * 2")" sine "$(calc "$f * 2.76")" \
      remix 1v0.8,2v0.12,3v0.08 fade l 0.004 0.8 0.79 pad "$at"
    inputs+=("$WORK/note$i.wav")
    at=$(calc "$at + $step")
    i=$((i + 1))
  done
  sox -D -m "${inputs[@]}" -b 16 "$out"
}

# trim IN OUT [SKIP]: the sound of IN between its silences, at the clip's
# rate and with a few milliseconds of fade so that no cut clicks, the first
# SKIP seconds left out. Sets SOUND_MS to its length, and PEAK_DB and RMS_DB
# to its level (dBFS).
trim() {
  sox -D "$1" -r "$RATE" -c 1 -b 16 -e signed-integer "$2" \
    trim "${3:-0}" norm -3 \
    silence 1 0.02 "$TRIM_AT" reverse silence 1 0.002 "$TRIM_AT" fade h 0.01 \
    reverse fade h 0.002 \
    stats 2>"$WORK/stats"
  local samples
  samples=$(soxi -s "$2")
  SOUND_MS=$((samples * 1000 / RATE))
  PEAK_DB=$(awk '$1 == "Pk" && $2 == "lev" { print $4 }' "$WORK/stats")
  RMS_DB=$(awk '$1 == "RMS" && $2 == "lev" { print $4 }' "$WORK/stats")
  [[ -n $PEAK_DB && -n $RMS_DB ]] || die "sox gave no levels for $1"
}

# finish IN OUT GAIN: the trimmed sound made louder by GAIN dB, then the tail.
finish() {
  sox -D "$1" -b 16 "$2" gain "$3" pad 0 "$TAIL"
}

# render_one STAGE LINE: renders one catalogue line into STAGE, using the
# worker's scratch folder WORK.
render_one() {
  local stage=$1 line=${2%$'\r'}
  [[ $line == *$'\t'* ]] || die "not 'path<TAB>speech': $line"
  local path=${line%%$'\t'*} speech=${line#*$'\t'}
  local rel=${path//\\//}
  [[ -n $speech ]] || die "$path: nothing to say"

  slot_of "$rel" || die "$path: no slot in $SLOTS"
  local slot=$SLOT allowed=$((SLOT * FILL / 1000))
  local aim=$((allowed * HEADROOM / 100))

  # A failed clip fails the whole run and its stage is thrown away, so the
  # clip may be written in place at once.
  local raw=$WORK/raw.wav sound=$WORK/sound.wav clip=$stage/$rel
  local tempo=1000 gain

  if [[ $speech =~ ^\[chime\ ([0-9]+)\]$ ]]; then
    chime "${BASH_REMATCH[1]}" "$raw"
    trim "$raw" "$sound"
    gain=$(calc "$CHIME_PEAK - $PEAK_DB")
  else
    speak "$speech" "$raw"
    trim "$raw" "$sound" "$LEAD_SKIP"
    # Too long for its slot: play it faster, keeping its pitch (WSOLA),
    # aiming a little under the slot. The tempo is always applied to the
    # take as spoken, so the sound is changed once however many tries it takes.
    local spoken_ms=$SOUND_MS tries=0
    while ((SOUND_MS > aim && tries < 4)); do
      tempo=$((tempo * SOUND_MS * 1010 / (aim * 1000) + 1))
      sox -D "$raw" "$WORK/fast.wav" tempo -s "$(thousandths "$tempo")"
      trim "$WORK/fast.wav" "$sound" "$(calc "$LEAD_SKIP * 1000 / $tempo")"
      tries=$((tries + 1))
    done
    ((tempo <= SLOW_TEMPO)) ||
      printf '%s: note: %s is played at %sx tempo (%d ms as spoken, slot %d ms)\n' \
        "$me" "$rel" "$(thousandths "$tempo")" "$spoken_ms" "$slot" >&2
    # One loudness for every spoken clip, short of clipping.
    gain=$(awk -v r="$RMS_DB" -v p="$PEAK_DB" -v t="$SPEECH_RMS" -v c="$SPEECH_CEILING" \
      'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')
  fi
  finish "$sound" "$clip" "$gain"

  ((SOUND_MS > 0)) || die "$path: the rendered clip is silent"
  local tempo_text
  tempo_text=$(thousandths "$tempo")
  [[ -z ${TUVO_VOICE_VERBOSE-} ]] ||
    printf '%s\t%d ms of %d ms\t%s\n' "$rel" "$SOUND_MS" "$slot" "$tempo_text" >&2
  printf '%s\t%d\t%d\t%s\n' "$path" "$SOUND_MS" "$slot" "$tempo_text" >>"$WORK/log"
  ((SOUND_MS <= allowed)) ||
    die "$path: ${SOUND_MS} ms of sound does not fit its slot (at most ${allowed} ms)"
}

main() {
  local jobs log=
  jobs=$(nproc 2>/dev/null || echo 2)
  while getopts "j:l:" opt; do
    case $opt in
      j) jobs=$OPTARG ;;
      l) log=$OPTARG ;;
      *) die "usage: $me [-j JOBS] [-l LOG] OUT_DIR [LIST]" ;;
    esac
  done
  shift $((OPTIND - 1))
  (($# == 1 || $# == 2)) || die "usage: $me [-j JOBS] [-l LOG] OUT_DIR [LIST]"
  local out=$1 list=${2:--}

  need flite flite
  need sox sox
  need soxi sox
  flite -lv 2>/dev/null | grep -qw "$VOICE" ||
    die "flite has no '$VOICE' voice; install the flite package."
  load_slots

  mkdir -p "$out"
  STAGE=$(mktemp -d "$out/.sounds.XXXXXX")
  trap 'rm -rf "$STAGE"' EXIT
  local stage=$STAGE
  mkdir -p "$stage/.work"

  # The clip list, without blank lines and carriage returns.
  local lines=$stage/.work/list
  if [[ $list == - ]]; then cat; else cat -- "$list"; fi | tr -d '\r' | grep -v '^[[:space:]]*$' >"$lines" ||
    die "the clip list is empty"

  # The player ignores letter case, so two paths that differ only in case
  # would name one file.
  local clash
  clash=$(cut -f1 "$lines" | tr '\\' / | tr '[:upper:]' '[:lower:]' | sort | uniq -d | head -n 3)
  [[ -z $clash ]] || die "clip paths that name the same file: $clash"
  local bad
  bad=$(grep -v $'\t' "$lines" | head -n 1) || true
  [[ -z $bad ]] || die "not 'path<TAB>speech': $bad"
  bad=$(cut -f1 "$lines" | tr '\\' / | grep -Ev '^sounds/([^/.][^/]*/)?[^/]+\.wav$' | head -n 1) || true
  [[ -z $bad ]] || die "a clip path outside sounds/ and its folders: $bad"

  LEXICON=$stage/.work/lexicon
  load_pronunciations "$LEXICON"

  # The folders first, so that parallel renders need not race to make them.
  local dir
  cut -f1 "$lines" | tr '\\' / | sed 's|/[^/]*$||' | sort -u | while read -r dir; do
    mkdir -p "$stage/$dir"
  done

  export TUVO_VOICE_SLOTS=$SLOTS LEXICON
  if ! xargs -d '\n' -n 8 -P "$jobs" -a "$lines" bash "${BASH_SOURCE[0]}" --clips "$stage"; then
    die "some clips failed to render (see above)"
  fi

  local want have
  want=$(wc -l <"$lines")
  have=$(find "$stage/sounds" -type f -name '*.wav' | wc -l)
  ((want == have)) || die "expected $want clips, rendered $have"

  if [[ -n $log ]]; then
    cat "$stage"/.work/*/log | sort >"$log.new"
    mv "$log.new" "$log"
  fi
  rm -rf "$stage/.work" "$out/sounds"
  mv "$stage/sounds" "$out/sounds"
  printf '%s: %d clips in %s\n' "$me" "$have" "$out/sounds"
}

if [[ ${1-} == --clips ]]; then
  # Internal: render_one for each line given, in a worker started by main.
  load_slots
  stage=$2
  shift 2
  WORK=$stage/.work/$BASHPID
  mkdir -p "$WORK"
  for line; do render_one "$stage" "$line"; done
else
  main "$@"
fi
