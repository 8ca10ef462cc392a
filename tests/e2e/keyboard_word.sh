#!/usr/bin/env bash
# A spelling turn played from the keyboard alone: a key dismisses the splash,
# F10 switches on, C picks the level, F2 says a word, the word is typed letter
# by letter with xdotool and Return answers; the toy praises it. Every key
# leaves the same trace line as a click on its zone.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse
e2e_start_toy
# Each window takes the keyboard focus when it comes up.
e2e_open_toy_by_key

mark=$(e2e_mark)
xdotool key F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
xdotool key c
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  C"' >/dev/null

mark=$(e2e_mark)
xdotool key F2
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
word=$(e2e_last_word)
e2e_log "the toy says $word"

mark=$(e2e_mark)
keys=()
for ((i = 0; i < ${#word}; i++)); do keys+=("${word:i:1}"); done
# Lower case and capitals alike; a held Shift is no Ctrl or Alt.
xdotool key --delay 40 "${keys[@],,}" Return
e2e_wait_trace_re "$mark" 'tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav' 30 \
  >/dev/null

clicks=$(e2e_toy_lines "$mark" | grep -F 'tuvo.keys:' | sed 's/^tuvo.keys: click //' | paste -sd ' ')
expected="$(printf '%s ' "${keys[@]}")Enter"
[[ $clicks == "$expected" ]] || e2e_fail "typed $word: the clicks were \"$clicks\", not \"$expected\""

e2e_no_crash_marks
e2e_log "ok: $word typed on the keyboard and praised"
