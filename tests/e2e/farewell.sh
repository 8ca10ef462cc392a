#!/usr/bin/env bash
# OFF: the toy window goes, the farewell comes; its button ends the program
# with exit code 0, the trace saying why. Once from a toy that was never
# switched on, once from the middle of a game with clicks still queued behind
# OFF.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse

# Clicks OFF, then the farewell's button.
off_and_out() {
  local mark farewell
  mark=$(e2e_mark)
  e2e_click Off
  farewell=$(e2e_wait_window 'Final Words' 20)
  e2e_wait_window_gone TUVO 10
  e2e_toy_running || e2e_fail "the program ended before its farewell's button was pressed"
  e2e_click_at "$farewell" "${E2E_FAREWELL_BUTTON[@]}"
  e2e_expect_clean_exit 20 'farewell closed'
  e2e_since "$mark" | grep -F -q 'tuvo.keys: click Off' || e2e_fail "OFF was never handled"
}

# Straight after the splash, with the toy switched off.
e2e_start_toy
e2e_open_toy
off_and_out
e2e_log "ok: OFF, farewell, exit 0 from a toy never switched on"

# In the middle of a spell turn: OFF waits behind GO's pause, clicks after it
# are never handled, and nothing is said or shown once the toy is off.
e2e_start_toy
e2e_open_toy
e2e_switch_on
mark=$E2E_MARK
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\spell.wav' >/dev/null
e2e_click Off
farewell=$(e2e_wait_window 'Final Words' 20)
e2e_wait_window_gone TUVO 10
sleep 0.5
after_off=$(e2e_toy_lines "$(grep -n -F 'tuvo.keys: click Off' "$E2E_TRACE" | cut -d: -f1)" | grep -F -v 'tuvo.keys' || true)
[[ -z $after_off ]] || e2e_fail "the toy spoke or showed after OFF: $after_off"
e2e_click_at "$farewell" "${E2E_FAREWELL_BUTTON[@]}"
e2e_expect_clean_exit 20 'farewell closed'
e2e_log "ok: OFF during GO's pause, farewell, exit 0"
