#!/usr/bin/env bash
# No sound server: the toy is silent but plays on. A whole turn runs (every
# pause ends, though no clip ever finishes playing), Say It runs, and OFF
# and the farewell end the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_no_pulse
e2e_start_toy
e2e_open_toy

e2e_switch_on
mark=$E2E_MARK
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
word=$(e2e_last_word)

mark=$(e2e_mark)
e2e_type "$word"
e2e_click Enter
e2e_wait_trace_re "$mark" 'tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav' 30 \
  >/dev/null
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' 30 >/dev/null
e2e_log "ok: $word typed and praised, the next word said, all without a sound server"

# Say It: two words shown and said, with the pumps in between.
mark=$(e2e_mark)
e2e_click Sayit
e2e_wait_trace "$mark" 'tuvo.display: show "SAY IT A"' >/dev/null
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\say it.wav' 20 >/dev/null
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' 20 >/dev/null
first=$(e2e_since "$mark" | grep -n -F 'tuvo.voice: play sounds\say it.wav' | head -n 1 | cut -d: -f1)
e2e_wait_trace "$((mark + first))" 'tuvo.voice: play sounds\say it.wav' 20 >/dev/null
e2e_log "ok: Say It goes from word to word"

e2e_click Off
e2e_click_at "$(e2e_wait_window 'Final Words' 20)" "${E2E_FAREWELL_BUTTON[@]}"
e2e_expect_clean_exit 20
e2e_log "ok: OFF and the farewell end the program"
