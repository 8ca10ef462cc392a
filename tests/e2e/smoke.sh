#!/usr/bin/env bash
# End-to-end smoke test: the real program on its own X server, driven with
# xdotool, watched through its trace. Needs no sound server.
#
#   smoke.sh [path to tuvo]    (or TUVO_BIN and TUVO_PROBE in the environment)
[[ -n ${1:-} ]] && export TUVO_BIN=$1
: "${TUVO_PROBE:=$(dirname "${TUVO_BIN:?usage: smoke.sh <path to tuvo>}")/tuvo-e2e-probe}"
export TUVO_PROBE
source "$(dirname "$0")/lib.sh"
e2e_init

# 1. Without any display the program says so in one line and ends with 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TUVO_BIN" >"$E2E_DIR/nodisplay.out" 2>&1 || status=$?
((status == 1)) || e2e_fail "without a display the exit status is $status, not 1"
grep -q '^tuvo: no display found' "$E2E_DIR/nodisplay.out" || e2e_fail "no one-line message without a display"
# A display that names no running server is no display either.
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:59999 "$TUVO_BIN" >"$E2E_DIR/stale.out" 2>&1 || status=$?
((status == 1)) || e2e_fail "with an unreachable display the exit status is $status, not 1"
(($(wc -l <"$E2E_DIR/stale.out") == 1)) ||
  e2e_fail "an unreachable display gives more than one line: $(cat "$E2E_DIR/stale.out")"

# 2. A private X server; no sound server is found, so none is needed.
e2e_start_x
e2e_no_pulse
e2e_start_toy

# 3. The splash comes up first; any key dismisses it.
splash=$(e2e_wait_window ' ' 20)
[[ -z $(xdotool search --onlyvisible --name '^TUVO$' 2>/dev/null) ]] ||
  e2e_fail "the toy is visible before the splash is dismissed"
xdotool windowfocus --sync "$splash" 2>/dev/null || true
xdotool key --clearmodifiers space
E2E_TOY_WINDOW=$(e2e_wait_window TUVO 10)
e2e_geometry "$E2E_TOY_WINDOW"
((E2E_GEOM_W == 381 && E2E_GEOM_H == 535)) ||
  e2e_fail "the toy window is ${E2E_GEOM_W}x${E2E_GEOM_H}, not 381x535"

# 4. ON: a chime and the prompt.
e2e_switch_on
e2e_since "$E2E_MARK" | grep -qF 'play sounds\on2.wav' || e2e_fail 'no play sounds\on2.wav after ON'

# 5. GO, then K twice while the toy pauses between its clips: the two clicks
# wait their turn and arrive after the word, with no further input.
mark=$(e2e_mark)
e2e_click Go
sleep 0.2
e2e_click K
xdotool click 1
_two_k() { (($(e2e_since "$mark" | grep -c 'click K') == 2)); }
e2e_poll 10 _two_k || e2e_fail "clicks made during a pause were not delivered after it"
word_line=$(e2e_since "$mark" | grep -n 'play sounds\\words\\' | head -n 1 | cut -d: -f1)
k_line=$(e2e_since "$mark" | grep -n 'click K' | head -n 1 | cut -d: -f1)
[[ -n $word_line && -n $k_line ]] && ((k_line > word_line)) || e2e_fail "a click ran inside the pause"

e2e_toy_running || e2e_fail "the program ended on its own"
e2e_no_crash_marks
e2e_log "passed"
