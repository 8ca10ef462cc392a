#!/usr/bin/env bash
# The toy's menu under a window manager, driven as a newcomer would, by mouse
# and by keyboard. A right click on the face, the Menu key and Shift+F10 open
# it, at once even while the toy speaks. Its entries open the keyboard keys
# and About windows (F1 too, which never switches the toy off), zoom the toy
# at once and keep it on the screen, open a word list (a bad one shows its
# reasons in a window, after the toy has finished speaking), and Quit ends the
# program at once. From the keyboard Tab and Space never reach OFF; Ctrl+Q is
# OFF, farewell and all.
#
# E2E_SHOTS=DIR keeps a screenshot of the menu and of each window there.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_wm
e2e_no_pulse

MENU='TUVO menu'
KEYS_WINDOW='Keyboard keys – TUVO'
ABOUT_WINDOW='About TUVO'
PROBLEMS_WINDOW='Word list not used – TUVO'
OPEN_WINDOW='Open word list – TUVO'

shot() {
  [[ -n ${E2E_SHOTS:-} ]] || return 0
  mkdir -p "$E2E_SHOTS"
  sleep 0.5  # the window is drawn
  import -window root "$E2E_SHOTS/$1.png" || e2e_log "no screenshot $1"
}

focus_toy() {
  xdotool windowactivate --sync "$E2E_TOY_WINDOW" 2>/dev/null || true
  e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
}

# Waits for the menu, checks that it is the menu the layout tool measured, and
# prints its window.
wait_menu() {
  local menu
  menu=$(e2e_wait_window "$MENU" "${1:-5}")
  e2e_geometry "$menu"
  [[ "$E2E_GEOM_W $E2E_GEOM_H" == "$E2E_MENU_SIZE" ]] ||
    e2e_fail "the menu is ${E2E_GEOM_W}x$E2E_GEOM_H, the layout tool says $E2E_MENU_SIZE"
  printf '%s\n' "$menu"
}

# Clicks a menu entry with the mouse.
click_entry() {
  local menu=$1 name=$2 x y
  [[ -n ${E2E_MENU_ENTRY[$name]:-} ]] || e2e_fail "no menu entry called $name"
  read -r x y <<<"${E2E_MENU_ENTRY[$name]}"
  e2e_click_at "$menu" "$x" "$y"
}

expect_toy_size() {  # width height
  local got
  _e2e_toy_size_is() { e2e_geometry "$E2E_TOY_WINDOW"; got="$E2E_GEOM_W $E2E_GEOM_H"; [[ $got == "$1 $2" ]]; }
  e2e_poll 5 _e2e_toy_size_is "$1" "$2" || e2e_fail "the toy is $got, not $1 $2"
}

# ------------------------------------------------------------ by the mouse
e2e_start_toy
e2e_open_toy

# A right click on the bare face opens the menu where the pointer is.
e2e_geometry "$E2E_TOY_WINDOW"
xdotool mousemove $((E2E_GEOM_X + 190)) $((E2E_GEOM_Y + 440)) click 3
menu=$(wait_menu)
e2e_geometry "$menu"
shot menu
click_entry "$menu" Keyboard_keys
keys=$(e2e_wait_window "$KEYS_WINDOW" 10)
e2e_wait_window_gone "$MENU" 5
shot keyboard-keys
xdotool windowactivate --sync "$keys" key Escape
e2e_wait_window_gone "$KEYS_WINDOW" 5
e2e_log "ok: a right click opens the menu, a click on an entry opens the keyboard keys"

# A right click on a key opens it too, and presses nothing.
mark=$(e2e_mark)
e2e_geometry "$E2E_TOY_WINDOW"
read -r left top width height <<<"${E2E_ZONE[Off]}"
xdotool mousemove $((E2E_GEOM_X + left + width / 2)) $((E2E_GEOM_Y + top + height / 2)) click 3
menu=$(wait_menu)
click_entry "$menu" About_TUVO
about=$(e2e_wait_window "$ABOUT_WINDOW" 10)
shot about
e2e_since "$mark" | grep -q 'tuvo.keys: click' && e2e_fail "a right click on OFF pressed a key"
xdotool windowactivate --sync "$about" key Escape
e2e_wait_window_gone "$ABOUT_WINDOW" 5
e2e_log "ok: a right click on OFF opens the menu and presses nothing; About"

# ------------------------------------------------------------ by the keyboard
focus_toy
xdotool key shift+F10
menu=$(wait_menu)
xdotool key Escape
e2e_wait_window_gone "$MENU" 5
focus_toy
xdotool key F1
keys=$(e2e_wait_window "$KEYS_WINDOW" 10)
xdotool windowactivate --sync "$keys" key Escape
e2e_wait_window_gone "$KEYS_WINDOW" 5
e2e_toy_running || e2e_fail "F1 ended the program"
e2e_log "ok: Shift+F10 opens the menu, F1 the keyboard keys"

# ------------------------------------------------------------ while the toy speaks
# Say It speaks ten words, with two seconds' pauses; the menu and zoom answer
# in the middle of them.
focus_toy
mark=$(e2e_mark)
xdotool key F10 F9 F2
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\say it.wav' >/dev/null
mark=$(e2e_mark)
xdotool key Menu
menu=$(wait_menu 1)
click_entry "$menu" Zoom_in
expect_toy_size 476 669
e2e_since "$mark" | grep -q 'tuvo.display: show "SPELL' && e2e_fail "Say It had ended before the zoom: no proof that it answered at once"
e2e_log "ok: the Menu key opens the menu and Zoom in acts at once while the toy speaks"

# A bad list chosen from the menu waits for the toy, then beeps and shows why.
bad=$E2E_DIR/bad.txt
printf 'cat\nelephants\n' >"$bad"
focus_toy
xdotool key Menu
wait_menu 1 >/dev/null
xdotool key o
dialog=$(e2e_wait_window "$OPEN_WINDOW" 10)
mark=$(e2e_mark)
xdotool windowactivate --sync "$dialog"
sleep 0.3
xdotool type --delay 5 "$bad"
xdotool key Return
problems=$(e2e_wait_window "$PROBLEMS_WINDOW" 20)
e2e_wait_trace "$mark" "$bad:2: \"elephants\" has 9 letters; at most 8 fit the display" >/dev/null
e2e_wait_trace "$mark" 'tuvo.voice: alert' >/dev/null
shot problems
xdotool windowactivate --sync "$problems" key Escape
e2e_wait_window_gone "$PROBLEMS_WINDOW" 5
e2e_log "ok: a bad list from the menu beeps and shows its reasons"

# Zoomed up near the bottom right corner, the toy moves up and left to stay whole.
xdotool windowmove "$E2E_TOY_WINDOW" 850 450
focus_toy
xdotool key ctrl+plus ctrl+plus
expect_toy_size 667 936
e2e_geometry "$E2E_TOY_WINDOW"
((E2E_GEOM_X + E2E_GEOM_W <= 1280 && E2E_GEOM_Y + E2E_GEOM_H <= 1024)) ||
  e2e_fail "zoomed, the toy reaches past the screen: $E2E_GEOM_X $E2E_GEOM_Y $E2E_GEOM_W $E2E_GEOM_H"
e2e_log "ok: zoom keeps the toy on the screen"

# Quit ends the program at once, without the farewell.
e2e_geometry "$E2E_TOY_WINDOW"
xdotool mousemove $((E2E_GEOM_X + 100)) $((E2E_GEOM_Y + 100)) click 3
menu=$(wait_menu)
mark=$(e2e_mark)
click_entry "$menu" Quit
e2e_expect_clean_exit 5
e2e_since "$mark" | grep -q 'tuvo.keys: click Off' && e2e_fail "Quit pressed OFF"
e2e_log "ok: Quit ends the program"

# ------------------------------------------------------------ OFF from the keyboard
e2e_start_toy
e2e_open_toy
focus_toy
mark=$(e2e_mark)
xdotool key Tab space
e2e_wait_trace "$mark" 'tuvo.keys: click Go' >/dev/null
e2e_since "$mark" | grep -q 'tuvo.keys: click Off' && e2e_fail "Tab then Space pressed OFF"
mark=$(e2e_mark)
xdotool key ctrl+q
farewell=$(e2e_wait_window 'Final Words' 20)
e2e_wait_trace "$mark" 'tuvo.keys: click Off' >/dev/null
xdotool windowactivate --sync "$farewell" key Return
e2e_expect_clean_exit 20
e2e_log "ok: Tab then Space presses GO, Ctrl+Q is OFF with the farewell"

e2e_no_crash_marks
