#!/usr/bin/env bash
# Sound really plays: the null sink's monitor is silent before a letter key,
# carries the letter's clip right after it, and is silent again once the clip
# is over. Checked for a few keys, the chime of ON among them.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse
e2e_start_record
e2e_start_toy
e2e_open_toy

loud=2000    # a spoken clip peaks near full scale (32767)
quiet=50     # the null sink's silence is exact zeros

# Clicks a zone, finds its clip's start in the trace and checks the recording
# around it: silent before, sound within the clip's first half second, silent
# from a second after the start (every clip here lasts under a second). The
# recording's times come from its sample count and may run a few milliseconds
# early, and a clip starts within milliseconds: "before" ends 20 ms ahead.
check_clip() {
  local zone=$1 clip=$2 mark line t peak
  mark=$(e2e_mark)
  e2e_click "$zone"
  line=$(e2e_wait_trace "$mark" "tuvo.voice: play sounds\\$clip")
  t=$(e2e_stamp "$line")
  e2e_wait_recorded "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.6 }')"
  read -r peak _ < <(e2e_level "$(awk -v t="$t" 'BEGIN { printf "%.6f", t - 0.3 }')" "$(awk -v t="$t" 'BEGIN { printf "%.6f", t - 0.02 }')")
  ((peak <= quiet)) || e2e_fail "$clip: the recording is not silent before the click (peak $peak)"
  read -r peak _ < <(e2e_level "$t" "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 0.5 }')")
  ((peak >= loud)) || e2e_fail "$clip: no sound in the recording after the click (peak $peak)"
  read -r peak _ < <(e2e_level "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.0 }')" "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.5 }')")
  ((peak <= quiet)) || e2e_fail "$clip: still sound a second after the clip started (peak $peak)"
  e2e_log "ok: $clip sounds, then silence"
}

# Everything is quiet before the toy is switched on.
sleep 0.5
now=$(e2e_now)
e2e_wait_recorded "$now"
read -r peak _ < <(e2e_level "$(awk -v t="$now" 'BEGIN { printf "%.6f", t - 0.4 }')" "$now")
((peak <= quiet)) || e2e_fail "the recording is not silent before any key (peak $peak)"

# Letter keys speak when the toy is on; ON speaks its chime.
check_clip On on
for zone in A M Z; do
  lower=$(tr 'A-Z' 'a-z' <<<"$zone")
  check_clip "$zone" "$lower.wav"
done

e2e_no_crash_marks
