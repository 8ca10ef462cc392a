#!/usr/bin/env bash
# What a screen reader finds: the toy read over AT-SPI on a private session
# bus, with the accessibility bus switched on as a screen reader switches it
# on. The forty keys are buttons in table order with names and keyboard keys,
# the display reads its text, Tab moves the focus from key to key, and a
# button's press action presses the key as a click does.
set -euo pipefail
if [[ -z ${TUVO_E2E_SESSION_BUS:-} ]]; then
  command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed (make setup)" >&2; exit 1; }
  exec env TUVO_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init

READER=/usr/bin/python3  # Debian's, where pyatspi lives
[[ -x /usr/libexec/at-spi-bus-launcher ]] || e2e_fail "at-spi2-core is not installed (make setup)"
"$READER" -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is not installed (make setup)"
e2e_need dbus-send dbus-update-activation-environment

# The accessibility bus starts on demand, as a child of this session's bus,
# with its socket in a runtime folder of our own: tests side by side never
# share one. It ends with the session.
export XDG_RUNTIME_DIR=$E2E_DIR/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
dbus-update-activation-environment XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" HOME="$E2E_DIR" ||
  e2e_fail "cannot set the session bus's environment"
_a11y_bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
e2e_poll 10 _a11y_bus_up || e2e_fail "the accessibility bus did not come up"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
  e2e_fail "cannot switch the accessibility bus on"

e2e_start_x
e2e_no_pulse
e2e_start_toy
e2e_open_toy
xdotool windowfocus --sync "$E2E_TOY_WINDOW" 2>/dev/null || true

read_tree() { timeout 60 "$READER" "$(dirname "$0")/atspi_tree.py" tuvo "$@" >&2 || e2e_fail "the accessibility tree is not as a screen reader needs it"; }

read_tree ""
mark=$(e2e_mark)
xdotool key F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
read_tree "SPELL  A"
xdotool key Tab Tab Tab  # past OFF: GO, REPLAY, REPEAT
read_tree "SPELL  A" Repeat
mark=$(e2e_mark)
read_tree "SPELL  A" "" "Letter C"
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  C"' >/dev/null
e2e_since "$mark" | grep -F -q 'tuvo.keys: click C' || e2e_fail "the press action did not click C"

e2e_log "ok: forty named buttons in table order, the display's text, the focus on Tab, a press"

# The menu, opened with Shift+F10 and walked with the arrow keys: its
# entries with their shortcuts; one chosen by its action.
xdotool windowfocus --sync "$E2E_TOY_WINDOW" 2>/dev/null || true
timeout 60 "$READER" "$(dirname "$0")/atspi_tree.py" tuvo --menu "About TUVO" >&2 ||
  e2e_fail "the menu does not read as a screen reader needs it"
e2e_wait_window 'About TUVO' 10 >/dev/null
e2e_no_crash_marks
e2e_log "ok: the menu's entries and shortcuts, and an entry chosen by its action"
