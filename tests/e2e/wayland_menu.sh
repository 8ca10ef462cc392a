#!/usr/bin/env bash
# The toy's menu under a real Wayland compositor (headless sway), driven by
# the pointer and the keyboard: a right click on the face opens it where the
# pointer is and a click on an entry acts; the Menu key and Shift+F10 open it
# and a mnemonic chooses; while the toy speaks, the menu opens and Zoom in
# acts at once; F1 opens the keyboard keys; Quit ends the program.
#
# The menu is a popup of the toy's surface: where the compositor put it comes
# from the program's side of the protocol (its trace), as "x y" from the
# toy's corner.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_sway
e2e_start_wl_pointer
e2e_no_pulse

KEYS_WINDOW='Keyboard keys – TUVO'
ABOUT_WINDOW='About TUVO'

e2e_start_toy
e2e_open_toy_by_key

# Waits for a popup after MARK and checks that it is the menu the layout tool
# measured; sets MENU_X and MENU_Y, its corner on the output.
wait_menu() {
  local mark=$1 line x y w h
  line=$(e2e_wait_trace_re "$mark" 'xdg_popup@[0-9]+\.configure\(' "${2:-5}")
  read -r x y w h < <(sed -E 's/.*configure\(([-0-9]+), ([-0-9]+), ([0-9]+), ([0-9]+)\).*/\1 \2 \3 \4/' <<<"$line")
  [[ "$w $h" == "$E2E_MENU_SIZE" ]] || e2e_fail "the popup is ${w}x$h, the layout tool says the menu is $E2E_MENU_SIZE"
  e2e_geometry "$E2E_TOY_WINDOW"
  MENU_X=$((E2E_GEOM_X + x)) MENU_Y=$((E2E_GEOM_Y + y))
}

# Waits until the program has taken a popup down after MARK.
wait_menu_gone() {
  e2e_wait_trace_re "$1" 'xdg_popup@[0-9]+\.destroy\(' 5 >/dev/null
}

click_entry() {
  local x y
  [[ -n ${E2E_MENU_ENTRY[$1]:-} ]] || e2e_fail "no menu entry called $1"
  read -r x y <<<"${E2E_MENU_ENTRY[$1]}"
  e2e_pointer move $((MENU_X + x)) $((MENU_Y + y))
  e2e_pointer click left
}

# Closes a window of the program with Escape and waits for the toy's focus.
close_window() {
  e2e_expect_focus "$(e2e_wait_window "$1" 10)" "\"$1\""
  e2e_keys Escape
  e2e_wait_window_gone "$1" 10
  e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
}

# ------------------------------------------------------------ by the pointer
mark=$(e2e_mark)
e2e_click_at "$E2E_TOY_WINDOW" 190 440 right
wait_menu "$mark"
(($(e2e_since "$mark" | grep -c -F 'tuvo.keys: click') == 0)) || e2e_fail "the right click pressed a key"
# It opened where the pointer was.
((MENU_X == E2E_GEOM_X + 190 && MENU_Y == E2E_GEOM_Y + 440)) ||
  e2e_fail "the menu opened at ($MENU_X, $MENU_Y), the pointer was at ($((E2E_GEOM_X + 190)), $((E2E_GEOM_Y + 440)))"
e2e_wl_shot menu
mark=$(e2e_mark)
click_entry About_TUVO
e2e_wait_window "$ABOUT_WINDOW" 10 >/dev/null
wait_menu_gone "$mark"
e2e_wl_shot about
close_window "$ABOUT_WINDOW"
e2e_log "ok: a right click opens the menu where the pointer is; a click on About opens it"

# ------------------------------------------------------------ by the keyboard
# Each wtype brings a keyboard of its own and takes it away when it ends,
# which moves the focus off the program and closes its menu; so the keys
# that open the menu and choose in it are one wtype, as from one keyboard.
mark=$(e2e_mark)
e2e_keys --delay 800 shift+F10 k
wait_menu "$mark"
close_window "$KEYS_WINDOW"
e2e_since "$mark" | grep -q -F 'tuvo.keys: click On' && e2e_fail "Shift+F10 pressed ON"
mark=$(e2e_mark)
e2e_keys F1
close_window "$KEYS_WINDOW"
e2e_toy_running || e2e_fail "F1 ended the program"
e2e_log "ok: Shift+F10 opens the menu and K chooses the keyboard keys; F1 opens them too"

# ------------------------------------------------------------ while the toy speaks
# Say It speaks ten words with pauses between them; the menu and zoom answer
# in the middle of them.
mark=$(e2e_mark)
e2e_keys F10 F9 F2
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\say it.wav' >/dev/null
mark=$(e2e_mark)
e2e_keys --delay 800 Menu i
wait_menu "$mark" 2
e2e_expect_size 476 669
e2e_since "$mark" | grep -q 'tuvo.display: show "SPELL' && e2e_fail "Say It had ended before the zoom: no proof that it answered at once"
e2e_wl_shot zoomed
e2e_log "ok: the Menu key opens the menu and Zoom in acts at once while the toy speaks"

# ------------------------------------------------------------ Quit
# On the bare face at the bottom, at 125 %.
mark=$(e2e_mark)
e2e_click_at "$E2E_TOY_WINDOW" 237 631 right
wait_menu "$mark"
mark=$(e2e_mark)
click_entry Quit
e2e_expect_clean_exit 5
e2e_since "$mark" | grep -q 'tuvo.keys: click Off' && e2e_fail "Quit pressed OFF"
e2e_log "ok: Quit ends the program"
