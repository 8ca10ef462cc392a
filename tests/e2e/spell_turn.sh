#!/usr/bin/env bash
# A whole spelling turn on the real program: ON, level C, GO, the word the toy
# says typed key by key, ENTER and a praise; then the next word answered wrong
# twice, and the toy spelling it out one letter at a time.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse
e2e_start_toy
e2e_open_toy

e2e_switch_on
mark=$E2E_MARK
e2e_click C
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  C"' >/dev/null

# GO: the intro, then the word.
mark=$(e2e_mark)
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
word=$(e2e_last_word)
e2e_log "the toy says $word"

# Typed key by key: the display grows with every key, then ENTER praises.
mark=$(e2e_mark)
e2e_type "$word"
e2e_click Enter
e2e_wait_trace_re "$mark" 'tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav' 30 \
  >/dev/null
for ((i = 1; i <= ${#word}; i++)); do
  e2e_since "$mark" | grep -F -q "tuvo.display: show \"${word:0:i}\"" ||
    e2e_fail "the display never showed \"${word:0:i}\" while $word was typed"
done

# After the praise, the next word; answered wrong, then wrong again.
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' 30 >/dev/null
second=$(e2e_since "$mark" | grep -F 'tuvo.voice: play sounds\words\' | tail -n 1 |
  sed -E 's/.*\\words\\([A-Z]+)\.wav.*/\1/')
e2e_log "next the toy says $second"
[[ $second =~ ^[A-Z]+$ ]] || e2e_fail "no second word in the trace"

mark=$(e2e_mark)
e2e_type "${second:0:${#second}-1}"
e2e_click Enter
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\wrong try again.wav' 30 >/dev/null
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$second.wav" 30 >/dev/null
mark=$(e2e_mark)
e2e_type X
e2e_click Enter
intro='tuvo\.voice: play sounds\\(spell|now spell|next spell)\.wav'
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\that is incorrect.wav' 30 >/dev/null
e2e_wait_trace_re "$mark" "$intro" 40 >/dev/null

# The spell-out, line for line, from "that is incorrect" to the next word's
# intro: the word, then each letter shown and spoken in turn, then the word
# again.
actual=$(e2e_toy_lines "$mark" | grep -v -F -e 'tuvo.keys:' -e 'show ""' |
  INTRO=$intro awk '/that is incorrect\.wav/ { on = 1 } on && $0 ~ ENVIRON["INTRO"] { exit } on')
expected="tuvo.voice: play sounds\\that is incorrect.wav
tuvo.voice: play sounds\\the correct spelling of.wav
tuvo.voice: play sounds\\words\\$second.wav
tuvo.voice: play sounds\\is.wav"
for ((i = 1; i <= ${#second}; i++)); do
  expected+="
tuvo.display: show \"${second:0:i}\"
tuvo.voice: play sounds\\${second:i-1:1}.wav"
done
expected+="
tuvo.voice: play sounds\\words\\$second.wav"
if [[ $actual != "$expected" ]]; then
  e2e_log "expected:"
  sed 's/^/    /' <<<"$expected" >&2
  e2e_log "got:"
  sed 's/^/    /' <<<"$actual" >&2
  e2e_fail "the spell-out of $second is not the word, then its letters one by one, then the word"
fi

e2e_no_crash_marks
e2e_log "ok: $word praised; $second spelled out letter by letter"
