#!/usr/bin/env bash
# Dragging: a left-button drag on the bare face moves the window with the
# pointer, pixel for pixel; other buttons (the right one opens the menu),
# presses on keys and presses in the handle's opening move nothing. A drag while the toy speaks moves the window
# at once, and once the button is up the window never follows the bare
# pointer.
#
#   drag.sh            with no window manager (the window moves itself)
#   drag.sh openbox    under openbox (the window manager moves the window)
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
[[ ${1:-} == openbox ]] && e2e_start_wm
e2e_start_toy
e2e_open_toy

# Presses button at a point of the toy window, moves the pointer by dx dy in
# steps of at most 5 pixels, and releases. Leaves the window's place before
# the press in DRAG_X0, DRAG_Y0.
press_move_release() {
  local button=$1 x=$2 y=$3 dx=$4 dy=$5 moved_x=0 moved_y=0 sx sy
  e2e_geometry "$E2E_TOY_WINDOW"
  DRAG_X0=$E2E_GEOM_X
  DRAG_Y0=$E2E_GEOM_Y
  xdotool mousemove $((DRAG_X0 + x)) $((DRAG_Y0 + y)) mousedown "$button"
  while ((moved_x != dx || moved_y != dy)); do
    sx=$((dx - moved_x))
    sy=$((dy - moved_y))
    ((sx > 5)) && sx=5
    ((sx < -5)) && sx=-5
    ((sy > 5)) && sy=5
    ((sy < -5)) && sy=-5
    xdotool mousemove_relative -- "$sx" "$sy"
    moved_x=$((moved_x + sx))
    moved_y=$((moved_y + sy))
  done
  xdotool mouseup "$button"
}

# Prints how far the window moved since press_move_release, once it rests.
moved_by() {
  settle
  echo $((E2E_GEOM_X - DRAG_X0)) $((E2E_GEOM_Y - DRAG_Y0))
}

# A whole drag (press_move_release's arguments); prints the window's move.
drag() {
  press_move_release "$@"
  moved_by
}

# Waits until the window has stopped moving: the window follows the pointer's
# events, let them all arrive. Leaves its place in E2E_GEOM_X, E2E_GEOM_Y.
settle() {
  local settled=0 last= now i
  for ((i = 0; i < 40 && settled < 3; i++)); do
    sleep 0.05
    e2e_geometry "$E2E_TOY_WINDOW"
    now="$E2E_GEOM_X $E2E_GEOM_Y"
    if [[ $now == "$last" ]]; then settled=$((settled + 1)); else settled=0; fi
    last=$now
  done
}

# Moves the pointer with no button down by each "dx dy" step given after
# WHEN; fails, naming WHEN, if the window moved along with it.
bare_pointer_moves_nothing() {
  local when=$1 step x0 y0
  shift
  settle
  x0=$E2E_GEOM_X
  y0=$E2E_GEOM_Y
  for step in "$@"; do
    xdotool mousemove_relative -- $step
    sleep 0.1
  done
  settle
  ((E2E_GEOM_X == x0 && E2E_GEOM_Y == y0)) ||
    e2e_fail "$when, the window followed the bare pointer by ($((E2E_GEOM_X - x0)), $((E2E_GEOM_Y - y0)))"
}

# button  x    y    dx   dy   expected move   what is pressed
cases="
1        190  505   30    0   30 0            the base
1         20  300    0   30   0 30            the panel left of the keys
1        190  505  -30  -30   -30 -30         the base, up and to the left
1        190  235   30   30   30 30           the panel above the keys
3        190  505  -30    0   0 0             the base, right button (it opens the menu)
2        190  505    0   30   0 0             the base, middle button
1         56  324   30    0   0 0             the key A
1        190   60   30    0   0 0             the handle's opening (not the window's)
"
while read -r button x y dx dy ex ey what; do
  [[ -n $button ]] || continue
  read -r mx my < <(drag "$button" "$x" "$y" "$dx" "$dy")
  ((mx == ex && my == ey)) ||
    e2e_fail "a drag of ($dx, $dy) with button $button from $what moved the window by ($mx, $my), not ($ex, $ey)"
  e2e_log "ok: button $button from $what by ($dx, $dy) moves ($mx, $my)"
  if ((button == 3)); then
    # Let go outside the menu, the right button chose nothing; Escape closes it.
    e2e_wait_window 'TUVO menu' 5 >/dev/null
    xdotool key Escape
    e2e_wait_window_gone 'TUVO menu' 5
  fi
done <<<"$cases"

# While the toy speaks: GO says "spell" and pauses a second before the word.
# The drag moves the window at once; after the pause the bare pointer, with
# no button down, moves nothing.
e2e_switch_on
mark=$(e2e_mark)
e2e_click Go
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\spell.wav' >/dev/null
press_move_release 1 190 505 30 20
e2e_since "$mark" | grep -qF 'tuvo.voice: play sounds\words\' &&
  e2e_fail "the drag took longer than the toy's pause; it proves nothing"
read -r mx my < <(moved_by)
((mx == 30 && my == 20)) || e2e_fail "a drag of (30, 20) while the toy speaks moved the window by ($mx, $my)"
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
bare_pointer_moves_nothing "after a drag while the toy spoke" "40 0" "0 -40" "-25 30"
e2e_log "ok: a drag while the toy speaks moves (30, 20) at once; the bare pointer moves nothing"

# A flick: press, move and release in one burst, faster than the program
# handles the press. Whatever the window did during it, it never follows the
# bare pointer afterwards.
e2e_geometry "$E2E_TOY_WINDOW"
xdotool mousemove $((E2E_GEOM_X + 190)) $((E2E_GEOM_Y + 505)) mousedown 1 mousemove_relative -- 60 0 \
  mousemove_relative -- 60 -40 mouseup 1
sleep 0.3
bare_pointer_moves_nothing "after a flick" "-40 0" "0 40" "25 -30"
e2e_log "ok: after a flick the bare pointer moves nothing"

# A key clicked after all that still reaches the toy.
mark=$(e2e_mark)
e2e_click B
e2e_wait_trace "$mark" 'tuvo.keys: click B' >/dev/null

e2e_toy_running || e2e_fail "the program ended during the drags"
e2e_no_crash_marks
