#!/usr/bin/env bash
# Clips that are not there: the program still works and speaks the alert tone
# wherever a clip is missing or unreadable, and the sequences keep going.
#   1. no sounds folder at all (a copy of the program in a bare folder);
#   2. the word clips of level C missing, so that whichever word GO draws, its
#      clip is missing; the letter B's clip not a sound file at all, and D's
#      cut short.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse
e2e_start_record

loud=2000

# Fails unless the recording has sound within `span` seconds after T.
expect_sound_after() {
  local t=$1 span=$2 what=$3 peak
  e2e_wait_recorded "$(awk -v t="$t" -v s="$span" 'BEGIN { printf "%.6f", t + s + 0.1 }')"
  read -r peak _ < <(e2e_level "$t" "$(awk -v t="$t" -v s="$span" 'BEGIN { printf "%.6f", t + s }')")
  ((peak >= loud)) || e2e_fail "$what: silence where the alert tone should sound (peak $peak)"
}

# The first sound after T, as a time; fails if there is none within 2 s.
onset_after() {
  local on
  e2e_wait_recorded "$(awk -v t="$1" 'BEGIN { printf "%.6f", t + 2.1 }')"
  on=$("$TUVO_PROBE" onset "$E2E_RAW" "$E2E_STAMPS" "$1" 600 2)
  [[ $on != none ]] || e2e_fail "$2: no sound at all after it started"
  printf '%s\n' "$on"
}

off_and_out() {
  e2e_click Off
  local farewell
  farewell=$(e2e_wait_window 'Final Words' 20)
  e2e_click_at "$farewell" "${E2E_FAREWELL_BUTTON[@]}"
  e2e_expect_clean_exit 20
}

# ---- 1. No sounds folder beside the program, none in its working folder.
installed=$(dirname "$(dirname "$TUVO_BIN")")/share/tuvo/sounds
if [[ -d /usr/local/share/tuvo/sounds || -d /usr/share/tuvo/sounds || -d $installed ]]; then
  e2e_log "note: an installed sounds folder exists; the program may find it, so case 1 proves less"
fi
mkdir -p "$E2E_DIR/bare"
cp "$TUVO_BIN" "$E2E_DIR/bare/tuvo"
e2e_start_toy "$E2E_DIR/bare/tuvo"
e2e_open_toy
mark=$(e2e_mark)
e2e_click On
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\on')
expect_sound_after "$(e2e_stamp "$line")" 0.5 "ON without clips"
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
mark=$(e2e_mark)
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\spell.wav' >/dev/null
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\')
expect_sound_after "$(e2e_stamp "$line")" 0.5 "a word without clips"
off_and_out
e2e_log "ok: without a sounds folder the toy plays the alert tone and goes on"

# ---- 2. A sounds folder with holes: level C's words gone, b.wav not a sound.
mkdir -p "$E2E_DIR/part"
cp "$TUVO_BIN" "$E2E_DIR/part/tuvo"
cp -r "$(dirname "$TUVO_BIN")/sounds" "$E2E_DIR/part/sounds"
level_c="AGAIN BLOOD BROKEN CASTLE CHICKEN DECEMBER DOCTOR ELECTRIC FIELDER FRIEND HEAVY ISLAND
KITCHEN KNEE KNIFE KNIVES LIGHT LORRY MANAGER MOTOR NEAR OFFICE PRINCE RACING
ROCKET SATURDAY SHOULD STATION STRIKER SWIMMING THIRD THURSDAY TOILET TRAINER TUESDAY WATCH"
for word in $level_c; do
  [[ -f $E2E_DIR/part/sounds/words/$word.wav ]] || e2e_fail "the rendered voice has no clip for $word"
  rm "$E2E_DIR/part/sounds/words/$word.wav"
done
head -c 5000 /dev/urandom >"$E2E_DIR/part/sounds/b.wav"
# d.wav cut to its header and one sample: a clip cut short counts as missing.
truncate -s 46 "$E2E_DIR/part/sounds/d.wav"

e2e_start_toy "$E2E_DIR/part/tuvo"
e2e_open_toy
e2e_switch_on

# An unreadable letter clip: the alert tone.
mark=$(e2e_mark)
e2e_click B
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\b.wav')
expect_sound_after "$(e2e_stamp "$line")" 0.5 "an unreadable b.wav"
# A clip cut short: the alert tone again, once the last one has ended.
e2e_wait_recorded "$(awk -v t="$(e2e_stamp "$line")" 'BEGIN { printf "%.6f", t + 1 }')"
mark=$(e2e_mark)
e2e_click D
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\d.wav')
expect_sound_after "$(e2e_stamp "$line")" 0.5 "a d.wav cut short"

# GO at level C: the intro is heard, then the alert tone in the word's place.
e2e_click C
mark=$(e2e_mark)
e2e_click Go
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\')
word=$(e2e_last_word)
grep -q -w "$word" <<<"$level_c" || e2e_fail "GO at level C said $word"
expect_sound_after "$(e2e_stamp "$line")" 0.5 "the missing clip of $word"

# Two wrong answers: the spell-out runs its whole course around the missing
# clip, and the tone sits in the word's slot: it starts after the word's
# clip is started and before the pause after it has ended, which is not cut
# short.
mark=$(e2e_mark)
e2e_click Enter
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\wrong try again.wav' 30 >/dev/null
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$word.wav" 30 >/dev/null
mark=$(e2e_mark)
e2e_click Enter
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\the correct spelling of.wav' 30 >/dev/null
word_line=$(e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$word.wav" 30)
is_line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\is.wav' 30)
last=${word: -1}
e2e_wait_trace "$mark" "tuvo.display: show \"$word\"" 40 >/dev/null
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\$last.wav" 40 >/dev/null
t_word=$(e2e_stamp "$word_line")
t_is=$(e2e_stamp "$is_line")
on=$(onset_after "$t_word" "the missing clip of $word in the spell-out")
awk -v on="$on" -v is="$t_is" 'BEGIN { exit !(on < is) }' ||
  e2e_fail "the alert tone for $word did not sound before the next clip"
# The trace stamps whole milliseconds: allow one.
awk -v w="$t_word" -v is="$t_is" 'BEGIN { exit !(is - w >= 0.999) }' ||
  e2e_fail "the pause after the missing clip was cut short: \"is\" came $t_is, the word $t_word"
e2e_log "ok: $word's clip missing: tone at $on, \"is\" $(awk -v w="$t_word" -v is="$t_is" 'BEGIN { printf "%.3f", is - w }') s after the word"

off_and_out
e2e_log "ok: missing and unreadable clips play the alert tone; the sequences go on"
