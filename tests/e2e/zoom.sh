#!/usr/bin/env bash
# Zoom from the keyboard: Ctrl+plus grows the whole toy step by step up to
# what the screen holds, keeping its top-left corner unless it would then reach
# past the screen, where it moves up just enough; clicks land on the
# zones at the new size; the zoom and the place come back on the next run,
# and a place off every screen is ignored.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x  # 1280 x 1024: the toy fits up to 191 %
e2e_no_pulse

expect_geometry() {  # x y width height
  local want="$1 $2 $3 $4" got
  _e2e_geometry_is() { e2e_geometry "$E2E_TOY_WINDOW"; got="$E2E_GEOM_X $E2E_GEOM_Y $E2E_GEOM_W $E2E_GEOM_H"; [[ $got == "$want" ]]; }
  e2e_poll 10 _e2e_geometry_is || e2e_fail "the toy window is at $got, not $want (x y width height)"
}

e2e_start_toy
e2e_open_toy
e2e_expect_focus "$E2E_TOY_WINDOW"
e2e_geometry "$E2E_TOY_WINDOW"
x=$E2E_GEOM_X y=$E2E_GEOM_Y
expect_geometry "$x" "$y" 381 535
# The toy grows from its top-left corner; where the screen would not hold it
# all, it moves up (or left) just as far as it must.
for size in "476 669" "572 802" "667 936" "728 1022" "728 1022"; do
  xdotool key ctrl+plus
  read -r w h <<<"$size"
  ((y + h > 1024)) && y=$((1024 - h))
  ((x + w > 1280)) && x=$((1280 - w))
  expect_geometry "$x" "$y" $size
done
xdotool key ctrl+minus
expect_geometry "$x" "$y" 667 936  # 175 %

# ON's zone, 312 280 33 33 at 100 %, is 546 490 58 58 at 175 %.
mark=$(e2e_mark)
e2e_click_at "$E2E_TOY_WINDOW" 575 519
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
e2e_since "$mark" | grep -F -q 'tuvo.keys: click On' || e2e_fail "the click at 175 % did not reach ON"

# Moved, then switched off: the farewell answers Return.
xdotool windowmove "$E2E_TOY_WINDOW" 100 50
expect_geometry 100 50 667 936
xdotool key ctrl+q
e2e_expect_focus "$(e2e_wait_window 'Final Words' 20)"
e2e_wait_window_gone TUVO 10
xdotool key Return
e2e_expect_clean_exit 20

# The next run comes up where the last one was left, at the same size.
e2e_start_toy
e2e_open_toy
e2e_expect_focus "$E2E_TOY_WINDOW"
expect_geometry 100 50 667 936
xdotool key ctrl+0
expect_geometry 100 50 381 535
xdotool key ctrl+q
e2e_expect_focus "$(e2e_wait_window 'Final Words' 20)"
xdotool key Escape
e2e_expect_clean_exit 20

# A place that no screen shows is ignored: the toy comes up centred.
conf=$XDG_CONFIG_HOME/tuvo/tuvo.conf
[[ -f $conf ]] || e2e_fail "the program saved nothing in $conf"
sed -i 's/^position=.*/position=@Point(-5000 -5000)/' "$conf"
e2e_start_toy
e2e_open_toy
expect_geometry $(((1280 - 381) / 2)) $(((1024 - 535) / 2)) 381 535
xdotool key ctrl+q
e2e_expect_focus "$(e2e_wait_window 'Final Words' 20)"
xdotool key Escape
e2e_expect_clean_exit 20

# A named pipe as the settings file is never opened: the toy comes up at its
# usual size, says why nothing is remembered, and leaves the pipe a pipe.
rm "$conf"
mkfifo "$conf"
e2e_start_toy
e2e_open_toy
expect_geometry $(((1280 - 381) / 2)) $(((1024 - 535) / 2)) 381 535
xdotool key ctrl+plus
expect_geometry $(((1280 - 381) / 2)) $(((1024 - 535) / 2)) 476 669
xdotool key ctrl+q
e2e_expect_focus "$(e2e_wait_window 'Final Words' 20)"
xdotool key Escape
e2e_expect_clean_exit 20
[[ -p $conf ]] || e2e_fail "the named pipe $conf was replaced"
grep -F -q "tuvo: the settings file $conf is a named pipe, not a regular file" "$E2E_TRACE" ||
  e2e_fail "nothing said why the settings were not kept"

e2e_no_crash_marks
e2e_log "ok: zoom steps, clicks at 175 %, zoom and place remembered, a lost place ignored, a named pipe left alone"
