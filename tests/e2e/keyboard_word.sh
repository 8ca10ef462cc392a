#!/usr/bin/env bash
# A spelling turn played from the keyboard alone: a key dismisses the splash,
# F10 switches on, C picks the level, F2 says a word, the word is typed letter
# by letter with xdotool and Return answers; the toy praises it. Every key
# leaves the same trace line as a click on its zone.
source "$(dirname "$0")/lib.sh"

e2e_start_x
e2e_start_pulse
e2e_start_toy
# Each window takes the keyboard focus when it comes up.
_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
splash=$(e2e_wait_window ' ' 30)
e2e_poll 10 _focused "$splash" || e2e_fail "the splash did not take the keyboard focus"
xdotool key space
E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
e2e_wait_window_gone ' ' 10
e2e_poll 10 _focused "$E2E_TOY_WINDOW" || e2e_fail "the toy window did not take the keyboard focus"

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
