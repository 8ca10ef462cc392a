#!/usr/bin/env bash
# The toy under a real Wayland compositor (headless sway), used with the
# pointer: a click on the splash's button, a click on a key, a drag on the
# bare face that moves the window, zoom, and the farewell's button. Clicks in
# the handle's opening and outside the case are not the toy's: the window's
# input region, as the compositor receives it, leaves them out at every zoom,
# and the toy gets no press there. (Where they go then is the compositor's
# choice: sway gives a click inside a window's box that the window does not
# take to no one, as it does a click on a title bar.)
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_sway
e2e_start_wl_pointer
e2e_no_pulse

# The program's side of the protocol goes to its trace.
e2e_start_toy
e2e_open_toy
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
e2e_log "ok: a click on the splash's button opens the toy"

# A key.
mark=$(e2e_mark)
e2e_click On
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
e2e_log "ok: a click on ON switches the toy on"

# The input region the program last gave its surfaces, from its protocol
# trace: "x y width height" a line (nothing if it never set one).
input_region() {
  grep -o -E 'create_region\(new id wl_region@[0-9]+\)|wl_region@[0-9]+\.add\([-0-9, ]+\)|set_input_region\([^)]*\)' \
    "$E2E_TRACE" | awk -F '[@(),. ]+' '
    $1 == "create_region" { rects[$5] = ""; next }
    $3 == "add" { rects[$2] = rects[$2] $4 " " $5 " " $6 " " $7 "\n"; next }
    $1 == "set_input_region" { region = ($2 == "nil") ? "0 0 100000 100000\n" : rects[$3] }
    END { printf "%s", region }'
}

# Whether a point of the window lies in the input region.
takes_input_at() {
  input_region | awk -v x="$1" -v y="$2" '
    $1 <= x && x < $1 + $3 && $2 <= y && y < $2 + $4 { found = 1 }
    END { exit !found }'
}

# The presses the toy's surfaces got since a mark.
toy_presses() { e2e_since "$1" | grep -c -E 'wl_pointer@[0-9]+\.button\([0-9]+, [0-9]+, [0-9]+, 1\)' || true; }

# Clicks at points of the toy window (at 100 % of its size; `scale` is the
# zoom in percent) and checks both the region and whether the toy got a press.
#          x    y   the toy's  what is there
points="
         200   60   no         the handle's opening
         200   88   no         the handle's opening, near its bottom edge
           3  260   no         left of the case
         200  120   yes        the bare face below the opening
         190  505   yes        the bare face at the bottom
"
# The clicks on the face start no move: the window stays where it was.
check_points() {
  local scale=$1 x y own what sx sy mark place
  e2e_geometry "$E2E_TOY_WINDOW"
  place="$E2E_GEOM_X $E2E_GEOM_Y"
  while read -r x y own what; do
    [[ -n $x ]] || continue
    sx=$((x * scale / 100)) sy=$((y * scale / 100))
    if [[ $own == yes ]]; then
      takes_input_at "$sx" "$sy" || e2e_fail "at $scale %, the input region leaves out ($sx, $sy), $what"
    else
      takes_input_at "$sx" "$sy" && e2e_fail "at $scale %, the input region takes in ($sx, $sy), $what"
    fi
    mark=$(e2e_mark)
    e2e_click_at "$E2E_TOY_WINDOW" "$sx" "$sy"
    sleep 0.3
    if [[ $own == yes ]]; then
      (($(toy_presses "$mark") == 1)) || e2e_fail "at $scale %, a click at ($sx, $sy), $what, did not reach the toy"
    else
      (($(toy_presses "$mark") == 0)) || e2e_fail "at $scale %, a click at ($sx, $sy), $what, reached the toy"
    fi
  done <<<"$points"
  e2e_geometry "$E2E_TOY_WINDOW"
  [[ "$E2E_GEOM_X $E2E_GEOM_Y" == "$place" ]] ||
    e2e_fail "at $scale %, the clicks moved the window from ($place) to ($E2E_GEOM_X $E2E_GEOM_Y)"
}
[[ -n $(input_region) ]] || e2e_fail "the program never set an input region: its protocol trace has none"
check_points 100
e2e_log "ok: the opening and the outside are not the toy's; the face is"

# A drag on the bare face, in steps of 5 pixels.
e2e_geometry "$E2E_TOY_WINDOW"
x0=$E2E_GEOM_X y0=$E2E_GEOM_Y
px=$((x0 + 190)) py=$((y0 + 505))
e2e_pointer move "$px" "$py"
e2e_pointer down
sleep 0.3  # the program asks the compositor to move the window
for ((i = 1; i <= 12; i++)); do e2e_pointer move $((px + 5 * i)) $((py - 3 * i)); done
e2e_pointer up
settled() { e2e_geometry "$E2E_TOY_WINDOW"; [[ "$E2E_GEOM_X $E2E_GEOM_Y" == "$((x0 + 60)) $((y0 - 36))" ]]; }
e2e_poll 5 settled ||
  e2e_fail "a drag by (60, -36) moved the window by ($((E2E_GEOM_X - x0)), $((E2E_GEOM_Y - y0)))"
e2e_wl_shot dragged
e2e_log "ok: a drag on the face moves the window with the pointer"

# At 125 % the region follows the outline.
e2e_keys ctrl+plus
e2e_expect_size 476 669
check_points 125
e2e_keys ctrl+0
e2e_expect_size 381 535
e2e_log "ok: zoomed, the opening and the outside are still not the toy's"

# The toy still takes clicks where it went; OFF and the farewell's button.
mark=$(e2e_mark)
e2e_click B
e2e_wait_trace "$mark" 'tuvo.keys: click B' >/dev/null
e2e_click Off
farewell=$(e2e_wait_window 'Final Words' 20)
e2e_wait_window_gone TUVO 10
e2e_wl_shot farewell
e2e_click_dialog "$farewell" "${E2E_FAREWELL_SIZE[@]}" "${E2E_FAREWELL_BUTTON[@]}"
e2e_expect_clean_exit 20
e2e_log "ok: OFF, then the farewell's button ends the program"
