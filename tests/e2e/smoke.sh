#!/usr/bin/env bash
# End-to-end smoke test: the real program on its own X server, driven with
# xdotool, watched through its trace. Needs no desktop and no sound server.
#
#   smoke.sh <path to tuvo>
#
# Exit 0: passed; 1: failed (also when Xvfb or xdotool is missing: the setup installs them).
set -uo pipefail

tuvo=${1:?usage: smoke.sh <path to tuvo>}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "smoke: $tool is not installed (run make setup)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
tuvo_pid=
cleanup() {
  [[ -n $tuvo_pid ]] && kill "$tuvo_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke: FAIL: $*"
  echo "--- program output ---"
  cat "$work/trace.log" 2>/dev/null
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

# 1. Without any display the program says so in one line and ends with 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tuvo" >"$work/nodisplay.out" 2>&1
status=$?
[[ $status -eq 1 ]] || fail "without a display the exit status is $status, not 1"
grep -q '^tuvo: no display found' "$work/nodisplay.out" || fail "no one-line message without a display"
# A display that names no running server is no display either.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:59999 "$tuvo" >"$work/stale.out" 2>&1
status=$?
[[ $status -eq 1 ]] || fail "with an unreachable display the exit status is $status, not 1"
[[ $(wc -l <"$work/stale.out") -eq 1 ]] || fail "an unreachable display gives more than one line: $(cat "$work/stale.out")"

# 2. A private X server on a display number it picks itself.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 15 number <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# A private runtime folder: no sound server is found, so none is needed.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$work/no-such-socket"

QT_LOGGING_RULES="tuvo.*=true" "$tuvo" >"$work/trace.log" 2>&1 &
tuvo_pid=$!

# 3. The splash comes up first; any key dismisses it.
wait_for 20 xdotool search --onlyvisible --name '^ $' || fail "the splash did not appear"
splash=$(xdotool search --onlyvisible --name '^ $' | head -n 1)
xdotool search --onlyvisible --name '^TUVO$' >/dev/null 2>&1 && fail "the toy is visible before the splash is dismissed"
xdotool windowfocus --sync "$splash" 2>/dev/null || true
xdotool key --clearmodifiers space

wait_for 10 xdotool search --onlyvisible --name '^TUVO$' || fail "the toy did not appear after a key on the splash"
toy=$(xdotool search --onlyvisible --name '^TUVO$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$toy")"   # sets X, Y, WIDTH, HEIGHT
[[ $WIDTH -eq 381 && $HEIGHT -eq 535 ]] || fail "the toy window is ${WIDTH}x${HEIGHT}, not 381x535"

# Clicks at a point given in window pixels (the pointer must not be there yet:
# a synchronous move waits for the pointer to move).
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }

# 4. ON: a chime and the prompt.
click_at 328 296
wait_for 10 grep -qF 'show "SPELL  A"' "$work/trace.log" || fail 'no show "SPELL  A" after ON'
grep -qF 'play sounds\on2.wav' "$work/trace.log" || fail 'no play sounds\on2.wav after ON'

# 5. GO, then K twice while the toy pauses between its clips: the two clicks
# wait their turn and arrive after the word, with no further input.
click_at 88 296
sleep 0.2
click_at 56 348
xdotool click 1
wait_for 10 bash -c "[[ \$(grep -c 'click K' '$work/trace.log') -eq 2 ]]" \
  || fail "clicks made during a pause were not delivered after it"
word_line=$(grep -n 'play sounds\\words\\' "$work/trace.log" | head -n 1 | cut -d: -f1)
k_line=$(grep -n 'click K' "$work/trace.log" | head -n 1 | cut -d: -f1)
[[ -n $word_line && -n $k_line && $k_line -gt $word_line ]] || fail "a click ran inside the pause"

kill -0 "$tuvo_pid" 2>/dev/null || fail "the program ended on its own"
echo "smoke: passed"
