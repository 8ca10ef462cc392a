#!/usr/bin/env bash
# A sound server that comes up after the program: the toy starts in silence,
# and once the server is there the next clip is heard, and every one after it.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_no_pulse
# The address the server will have, before it is there.
e2e_start_toy "$TUVO_BIN" PULSE_SERVER="unix:$E2E_DIR/run/native"
e2e_open_toy
e2e_switch_on
sleep 3.5  # the player tries the server again only every few seconds
e2e_start_pulse
e2e_start_record

loud=2000
for zone in A B; do
  mark=$(e2e_mark)
  e2e_click "$zone"
  t=$(e2e_stamp "$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\')")
  e2e_wait_recorded "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 0.7 }')"
  read -r peak _ < <(e2e_level "$t" "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 0.6 }')")
  ((peak >= loud)) || e2e_fail "$zone is not heard once the sound server is there (peak $peak)"
  sleep 0.3
done
e2e_log "ok: the clips are heard once the sound server has come up"

e2e_click Off
e2e_click_at "$(e2e_wait_window 'Final Words' 20)" "${E2E_FAREWELL_BUTTON[@]}"
e2e_expect_clean_exit 20
