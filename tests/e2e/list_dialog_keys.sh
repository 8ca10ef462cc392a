#!/usr/bin/env bash
# "Open word list" driven by the keyboard alone, under a window manager:
# Ctrl+O, the file's path typed into the name field (its completions come
# up meanwhile), Return. The dialog goes and the toy has the keyboard again: a
# word of the list is played and spelled from the keyboard. Then the dialog
# cancelled with Escape: the Menu key opens the toy's menu, not the hidden
# name field's.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_wm
e2e_no_pulse

OPEN_WINDOW='Open word list – TUVO'
words=(ZEBRA YACHT KAYAK QUARTZ WALRUS HIPPO BADGER LEMUR)
list=$E2E_DIR/good.txt
printf '%s\n' "${words[@],,}" >"$list"

e2e_start_toy
e2e_open_toy_by_key

e2e_keys ctrl+o
e2e_expect_focus "$(e2e_wait_window "$OPEN_WINDOW" 10)" "the file dialog"
sleep 0.3  # the name field has the focus once the dialog is drawn
xdotool type --delay 60 "$list"
sleep 0.5  # the completions of the last part come up
e2e_keys Return
e2e_wait_window_gone "$OPEN_WINDOW" 10
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window, after the dialog"
e2e_log "ok: a path typed and Return: the dialog is gone, the toy has the focus"

mark=$(e2e_mark)
e2e_keys F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
word=$(e2e_go)
[[ " ${words[*]} " == *" $word "* ]] || e2e_fail "GO said $word, which is not in the list chosen"
e2e_spell_right "$word"
e2e_log "ok: $word, from the list, spelled from the keyboard"

# Cancelled: the keys are the toy's again too.
e2e_keys ctrl+o
e2e_expect_focus "$(e2e_wait_window "$OPEN_WINDOW" 10)" "the file dialog"
sleep 0.3
xdotool type --delay 60 "$E2E_DIR/none"  # no completions: Escape is the dialog's
e2e_keys Escape
e2e_wait_window_gone "$OPEN_WINDOW" 10
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window, after the dialog"
e2e_keys Menu
e2e_wait_window 'TUVO menu' 5 >/dev/null
e2e_keys Escape
e2e_wait_window_gone 'TUVO menu' 5
mark=$(e2e_mark)
e2e_keys k
e2e_wait_trace "$mark" 'tuvo.keys: click K' >/dev/null
e2e_log "ok: the dialog cancelled; the Menu key opens the toy's menu and k presses K"

e2e_no_crash_marks
