#!/usr/bin/env bash
# The toy under a real Wayland compositor (headless sway), played from the
# keyboard as a user would: a key dismisses the splash, a spelling turn with
# F10, F2, the word typed and Return, zoom with Ctrl+plus and Ctrl+minus (no
# larger than the output), OFF and the farewell's Return. The compositor places the windows: the toy
# neither saves a place nor takes one, and the place an X11 session saved is
# still there for the next X11 session; the zoom is kept on Wayland too.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_sway
e2e_start_wl_pointer
e2e_start_pulse

# What an X11 session left: a place and a zoom.
conf=$XDG_CONFIG_HOME/tuvo/tuvo.conf
mkdir -p "$(dirname "$conf")"
printf '[toy]\nposition=@Point(100 50)\nzoom=100\n' >"$conf"

e2e_start_toy
e2e_expect_focus "$(e2e_wait_window ' ' 30)" "the splash"
e2e_wl_shot splash
e2e_keys space
E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
e2e_wait_window_gone ' ' 10
e2e_geometry "$E2E_TOY_WINDOW"
((E2E_GEOM_W == 381 && E2E_GEOM_H == 535)) || e2e_fail "the toy window is ${E2E_GEOM_W} x ${E2E_GEOM_H}, not 381 x 535"
e2e_wl_shot toy
e2e_log "ok: a key dismissed the splash; the toy has the focus"

# A spelling turn from the keyboard.
mark=$(e2e_mark)
e2e_keys F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
word=$(e2e_go)
e2e_spell_right "$word"
e2e_log "ok: $word typed on the keyboard and praised"

# Zoom: the window grows and shrinks by the toy's steps.
e2e_keys ctrl+plus
e2e_expect_size 476 669
e2e_keys ctrl+plus
e2e_expect_size 572 802
e2e_keys ctrl+minus
e2e_expect_size 476 669
e2e_wl_shot zoomed
e2e_log "ok: Ctrl+plus and Ctrl+minus zoom the toy"
# The program cannot know where the compositor put it: it grows no larger
# than the output's free area (1280 x 1024 holds 191 %).
e2e_keys ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus
e2e_expect_size 728 1022
e2e_keys ctrl+0 ctrl+plus
e2e_expect_size 476 669
e2e_log "ok: zoom stops at what the output holds"

# OFF, at 125 %: the farewell comes and answers Return.
read -r left top width height <<<"${E2E_ZONE[Off]}"
e2e_click_at "$E2E_TOY_WINDOW" $(((left + width / 2) * 5 / 4)) $(((top + height / 2) * 5 / 4))
e2e_expect_focus "$(e2e_wait_window 'Final Words' 20)" "the farewell"
e2e_wait_window_gone TUVO 10
e2e_wl_shot farewell
e2e_keys Return
e2e_expect_clean_exit 20

grep -q -x 'position=@Point(100 50)' "$conf" ||
  e2e_fail "the place the X11 session saved is gone: $(grep position "$conf" || echo 'no place')"
grep -q -x 'zoom=125' "$conf" || e2e_fail "the zoom was not saved: $(grep zoom "$conf" || echo 'no zoom')"
e2e_log "ok: the X11 place kept, the zoom saved"

# The next Wayland run comes up at the saved zoom.
e2e_start_toy
e2e_expect_focus "$(e2e_wait_window ' ' 30)" "the splash"
e2e_keys Return
E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
e2e_geometry "$E2E_TOY_WINDOW"
((E2E_GEOM_W == 476 && E2E_GEOM_H == 669)) || e2e_fail "the toy came back at ${E2E_GEOM_W} x ${E2E_GEOM_H}, not 476 x 669"
e2e_no_crash_marks
e2e_log "ok: the zoom comes back on the next run"
