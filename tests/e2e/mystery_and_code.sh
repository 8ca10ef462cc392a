#!/usr/bin/env bash
# A Mystery Word game played to its end, letter by letter, and a Secret Code
# round trip: a text, ENTER, ENTER gives the text back.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse
e2e_start_toy
e2e_open_toy

e2e_switch_on

# ---- Mystery Word: guess letters, most common first, until someone wins.
mark=$(e2e_mark)
e2e_click Word
board=$(e2e_wait_trace_re "$mark" 'tuvo\.display: show "_{5,8}"' | sed -E 's/.*show "(.*)"/\1/')
e2e_log "the board: $board"
outcome=
for letter in E A O I R T N S L C U D P M H G B F Y W K V X Z J Q; do
  e2e_click "$letter"
  e2e_wait_trace "$mark" "tuvo.keys: click $letter" >/dev/null
  if line=$(e2e_since "$mark" | grep -E -m 1 'play sounds\\(you win|i win)\.wav'); then
    outcome=$line
    break
  fi
done
[[ -n $outcome ]] || outcome=$(e2e_wait_trace_re "$mark" 'play sounds\\(you win|i win)\.wav' 20)

# Every board shown was the word's length; the last one, at the end, is the
# whole word; a win uncovers it by guesses, a loss shows it.
boards=$(e2e_toy_lines "$mark" | sed -n -E 's/^tuvo\.display: show "([A-Z_]+)"$/\1/p')
while read -r shown; do
  ((${#shown} == ${#board})) || e2e_fail "a board of ${#shown} places (\"$shown\") in a game of ${#board}"
done <<<"$boards"
final=$(e2e_toy_lines "$mark" | INTRO='(you win|i win)\.wav' awk '$0 ~ ENVIRON["INTRO"] { exit } { print }' |
  sed -n -E 's/^tuvo\.display: show "([A-Z_]+)"$/\1/p' | tail -n 1)
[[ $final =~ ^[A-Z]+$ && ${#final} -eq ${#board} ]] ||
  e2e_fail "the game ended (${outcome##*\\}) without the word on the display (last shown: \"$final\")"
e2e_log "ok: ${outcome##*\\} with $final"

# ---- Secret Code: a text with a double letter and an apostrophe, coded and
# decoded. Every key counts, so the double letter types twice.
text="HELLO'S"
mark=$(e2e_mark)
e2e_click Code
e2e_type "$text"
e2e_wait_trace "$mark" "tuvo.display: show \"$text\"" >/dev/null

mark=$(e2e_mark)
e2e_click Enter
coded=$(e2e_wait_trace_re "$mark" 'tuvo\.display: show "' | sed -E 's/.*show "(.*)"/\1/')
[[ ${#coded} -eq ${#text} && $coded != "$text" ]] || e2e_fail "\"$text\" coded to \"$coded\""
[[ ${coded:5:1} == "'" && ${coded:2:1} == "${coded:3:1}" ]] ||
  e2e_fail "\"$text\" coded to \"$coded\": the apostrophe and the double letter are not kept"
for ((i = 0; i < ${#text}; i++)); do
  [[ ${text:i:1} == "'" || ${coded:i:1} != "${text:i:1}" ]] ||
    e2e_fail "\"$text\" coded to \"$coded\": ${text:i:1} stands for itself"
done

mark=$(e2e_mark)
e2e_click Enter
decoded=$(e2e_wait_trace_re "$mark" 'tuvo\.display: show "' | sed -E 's/.*show "(.*)"/\1/')
[[ $decoded == "$text" ]] || e2e_fail "\"$coded\" decoded to \"$decoded\", not \"$text\""
e2e_log "ok: \"$text\" -> \"$coded\" -> \"$decoded\""

e2e_no_crash_marks
