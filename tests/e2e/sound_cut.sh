#!/usr/bin/env bash
# A clip cut off by the next one: the first stops where the second starts,
# and the cut makes no click (no step between neighbouring samples of the
# recording much larger than the clips' own). The clips are made for it: A is
# a second of a slow wave that never comes near zero, so that a hard cut
# anywhere in it would leave a step of at least 3000; B is 0.3 s of a tone.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_need sox

e2e_start_x
e2e_start_pulse
e2e_start_record

mkdir -p "$E2E_DIR/toy/sounds"
cp "$TUVO_BIN" "$E2E_DIR/toy/tuvo"
sox -n -r 22050 -c 1 -b 16 "$E2E_DIR/toy/sounds/a.wav" synth 1.0 sine 100 vol 0.3 dcshift 0.4
sox -n -r 22050 -c 1 -b 16 "$E2E_DIR/toy/sounds/b.wav" synth 0.3 sine 440 vol 0.5
e2e_start_toy "$E2E_DIR/toy/tuvo"
e2e_open_toy
e2e_switch_on
sleep 1.5  # ON's chime is missing here: its alert tone is over by now

loud=2000
quiet=50
largest_step=2000  # the clips' own steps stay under 1000 at 48 kHz
at() { awk -v t="$1" -v d="$2" 'BEGIN { printf "%.6f", t + d }'; }

# B must start while A still has over half a second to sound, or the checks
# below prove little: on a busy machine the second click can come late, and
# then the pair is played again.
# Both clicks are one xdotool run, so that no process starts between them.
centre() {  # zone: "x y" on the screen
  local left top width height
  read -r left top width height <<<"${E2E_ZONE[$1]}"
  echo $((E2E_GEOM_X + left + width / 2)) $((E2E_GEOM_Y + top + height / 2))
}
e2e_geometry "$E2E_TOY_WINDOW"
read -r ax ay <<<"$(centre A)"
read -r bx by <<<"$(centre B)"
for try in 1 2 3; do
  mark=$(e2e_mark)
  xdotool mousemove "$ax" "$ay" click 1 sleep 0.25 mousemove "$bx" "$by" click 1
  t_a=$(e2e_stamp "$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\a.wav')")
  t_b=$(e2e_stamp "$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\b.wav')")
  awk -v a="$t_a" -v b="$t_b" 'BEGIN { exit !(b - a < 0.5) }' && break
  ((try < 3)) || e2e_fail "B never started soon enough after A (the clicks came too late to judge the cut)"
  e2e_log "B started $(at "$t_b" -"$t_a") s after A, too late; again"
  sleep 1.5
done
e2e_wait_recorded "$(at "$t_b" 1.2)"

read -r peak _ < <(e2e_level "$(at "$t_a" 0.1)" "$(at "$t_b" -0.02)")
((peak >= loud)) || e2e_fail "A is not heard before B (peak $peak)"
# B alone peaks at half of full scale; A under it would reach 0.7.
read -r peak _ < <(e2e_level "$(at "$t_b" 0.1)" "$(at "$t_b" 0.25)")
((peak >= loud)) || e2e_fail "B is not heard (peak $peak)"
((peak <= 17500)) || e2e_fail "A still sounds 0.1 s after B started (peak $peak)"
# A alone would sound until 0.7 s after B started.
read -r peak _ < <(e2e_level "$(at "$t_b" 0.45)" "$(at "$t_b" 1.0)")
((peak <= quiet)) || e2e_fail "A was not cut off by B: sound after B's end (peak $peak)"
# From A's middle on: where a clip starts from silence the sound server
# rewinds the sink, and the null sink's monitor can lose the first
# milliseconds of the clip, which the recording shows as a step of its own.
read -r step when < <("$TUVO_PROBE" jump "$E2E_RAW" "$E2E_STAMPS" "$(at "$t_a" 0.2)" "$(at "$t_b" 1.0)")
((step <= largest_step)) ||
  e2e_fail "the cut clicks: a step of $step between two samples at $when (B started at $t_b)"
e2e_log "ok: B cuts A off; the largest step between samples is $step"

e2e_no_crash_marks
