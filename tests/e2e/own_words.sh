#!/usr/bin/env bash
# A family's own word list. Started with --words, the toy's GO says one of the
# list's words (none of them built in) in real speech: a recogniser picks it
# out of the list from the recording. The words land in the cache folder. A
# bad file dropped on the toy only beeps and changes nothing; a good one
# dropped while the toy speaks waits its turn, then leaves the toy as ON does.
source "$(dirname "$0")/lib.sh"
e2e_init
: "${TUVO_DROP:?TUVO_DROP must name tuvo-e2e-drop}"
e2e_need sox pocketsphinx_continuous

MODEL=/usr/share/pocketsphinx/model/en-us
[[ -d $MODEL/en-us ]] || e2e_fail "the recogniser's model is missing (pocketsphinx-en-us)"

words=(ZEBRA YACHT KAYAK QUARTZ WALRUS HIPPO BADGER LEMUR)
list="$E2E_DIR/our words.txt"
{
  printf '# this week\n'
  printf '%s\n' "${words[@],,}"
} >"$list"
cache=$E2E_DIR/cache

# The program with its list, as e2e_start_toy runs it.
wrapper=$E2E_DIR/tuvo-with-words
printf '#!/bin/sh\nexec "%s" --words "%s" "$@"\n' "$TUVO_BIN" "$list" >"$wrapper"
chmod +x "$wrapper"

# The byte offset in the recording of monotonic time T.
recorded_at() {
  awk -v t="$1" '$2 >= t { off = $1 - int(($2 - t) * 48000) * 2; if (off < 0) off = 0; print off; exit }' "$E2E_STAMPS"
}

# What the recogniser hears in the recording from T for SECONDS, choosing
# among the words of the list.
hear() {
  local t=$1 seconds=$2 from
  from=$(recorded_at "$t")
  [[ -n $from ]] || e2e_fail "nothing recorded at $t"
  tail -c +$((from + 1)) "$E2E_RAW" | head -c $((96000 * seconds)) >"$E2E_DIR/heard.raw"
  sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_DIR/heard.raw" -r 16000 "$E2E_DIR/heard.wav" pad 0.3 0.3
  printf '#JSGF V1.0; grammar w; public <w> = %s;\n' "$(printf '%s\n' "${words[@],,}" | paste -sd '|' | sed 's/|/ | /g')" \
    >"$E2E_DIR/words.gram"
  pocketsphinx_continuous -hmm "$MODEL/en-us" -dict "$MODEL/cmudict-en-us.dict" -jsgf "$E2E_DIR/words.gram" \
    -infile "$E2E_DIR/heard.wav" -logfn /dev/null 2>/dev/null | tr -d '\r' | tail -n 1
}

# Drops a file on the middle of the toy's face.
drop() {
  e2e_geometry "$E2E_TOY_WINDOW"
  "$TUVO_DROP" "$E2E_TOY_WINDOW" $((E2E_GEOM_X + 200)) $((E2E_GEOM_Y + 150)) "$1" >"$E2E_DIR/drop.out" ||
    e2e_fail "the drop of $1 failed"
  [[ $(cat "$E2E_DIR/drop.out") == accepted ]] || e2e_fail "the toy refused the drop of $1"
}

e2e_start_x
e2e_start_pulse

# A list with problems: each on standard error as FILE:LINE: what, and exit
# code 2 at once.
broken=$E2E_DIR/broken.txt
printf 'cat\ndog5\n\n[E]\nelephants\n' >"$broken"
status=0
"$TUVO_BIN" --words "$broken" >"$E2E_DIR/broken.out" 2>"$E2E_DIR/broken.err" || status=$?
((status == 2)) || e2e_fail "a broken list ended with exit code $status, not 2"
expected="$broken:2: \"dog5\" has the digit 5; a word has letters A to Z and apostrophes only
$broken:4: \"[E]\" is no level; the level headers are [A], [B], [C] and [D]
$broken:5: \"elephants\" has 9 letters; at most 8 fit the display"
[[ $(cat "$E2E_DIR/broken.err") == "$expected" ]] || e2e_fail "a broken list said: $(cat "$E2E_DIR/broken.err")"
e2e_log "ok: a broken list names each problem's line and ends with exit code 2"

e2e_start_record
e2e_start_toy "$wrapper" XDG_CACHE_HOME="$cache"
e2e_open_toy
e2e_switch_on

# GO says a word of the list, and it is that word that is heard.
mark=$(e2e_mark)
e2e_click Go
line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\')
word=$(e2e_last_word)
[[ " ${words[*]} " == *" $word "* ]] || e2e_fail "GO said $word, which is not on the list"
t=$(e2e_stamp "$line")
e2e_wait_recorded "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.3 }')"
heard=$(hear "$t" 1)
[[ $heard == "${word,,}" ]] || e2e_fail "the toy said $word, the recogniser heard '${heard}'"
e2e_log "ok: GO says $word, and $word is heard"

# Every word of the list is in the cache, under the voice's folder.
_cached_all() { (($(find "$cache/tuvo/words" -name '*.wav' 2>/dev/null | wc -l) == ${#words[@]})); }
e2e_poll 20 _cached_all || e2e_fail "the cache holds $(find "$cache/tuvo/words" -name '*.wav' | wc -l) of ${#words[@]} words"
e2e_log "ok: the list's words are cached in $(find "$cache/tuvo/words" -mindepth 1 -maxdepth 1)"

# A bad file dropped: the alert tone, the problems on stderr, nothing else.
bad=$E2E_DIR/bad.txt
printf 'cat\nelephants\n' >"$bad"
mark=$(e2e_mark)
drop "$bad"
e2e_wait_trace "$mark" 'tuvo.voice: alert' >/dev/null
e2e_wait_trace "$mark" "$bad:2: \"elephants\" has 9 letters; at most 8 fit the display" >/dev/null
sleep 0.3
if e2e_toy_lines "$mark" | grep -v -F 'tuvo.voice: alert' | grep -q .; then
  e2e_fail "the bad drop did more than beep: $(e2e_toy_lines "$mark" | tr '\n' ';')"
fi
# The word in play is still the one to spell.
mark=$(e2e_mark)
e2e_type "$word"
e2e_click Enter
e2e_wait_trace_re "$mark" 'tuvo.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav' >/dev/null
e2e_log "ok: a bad drop beeps and the game goes on"

# A good file dropped while the toy speaks (the praise's pause): it waits for
# the sequence, then the toy is as ON leaves it, with the new list.
second=$E2E_DIR/second.txt
printf '[A]\nostrich\n[B]\npelican\n[C]\nleopard\n[D]\nbeaver\n' >"$second"
drop "$second"
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
first=$(e2e_toy_lines "$mark" | grep -E -m 1 'show "SPELL  A"|play sounds\\words\\')
[[ $first == *words* ]] || e2e_fail "the drop did not wait for the praise and the next word"
mark=$(e2e_mark)
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\OSTRICH.wav' >/dev/null
e2e_log "ok: a good drop waits its turn, switches the toy to its list, level A is OSTRICH"

e2e_no_crash_marks
