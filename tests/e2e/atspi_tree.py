"""Reads the program's accessibility tree over AT-SPI, as a screen reader does.

Usage: atspi_tree.py APP_NAME DISPLAY_TEXT [FOCUSED_BUTTON [PRESS_BUTTON]]

Checks that the application's toy window holds the forty key buttons, in the
face's table order, each with its spoken name and a description naming its
keyboard key; that the display reads DISPLAY_TEXT; and, if given, that the
button with the keyboard focus is FOCUSED_BUTTON (empty: any). Then presses
PRESS_BUTTON, if given, with its "press" action. Prints what it found and
exits 1 on the first difference.
"""
import sys
import time

import pyatspi

NAMES = (
    ["Off", "Go", "Replay", "Repeat", "Clue", "Mystery word", "Secret code", "Letter game", "Say it", "Spell on"]
    + ["Letter %s" % chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + ["Apostrophe", "Module select", "Erase", "Enter"]
)
KEYBOARD = (
    ["F1"] + ["F%d or %d" % (n, n - 1) for n in range(2, 11)]
    + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + ["'", None, "Backspace", "Return or Enter"]
)


def fail(message):
    print("atspi: FAIL: " + message)
    sys.exit(1)


def find_app(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    fail("no application called %r on the accessibility bus" % name)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def main():
    app_name, display_text = sys.argv[1], sys.argv[2]
    focused_name = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else None
    press_name = sys.argv[4] if len(sys.argv) > 4 else None
    app = find_app(app_name)
    nodes = list(walk(app))
    buttons = [n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.parent.name == "TUVO"]
    names = [b.name for b in buttons]
    print("atspi: %d buttons: %s" % (len(buttons), ", ".join(names)))
    if names != NAMES:
        fail("the toy's buttons are not the forty keys in table order")
    for button, key in zip(buttons, KEYBOARD):
        want = "Keyboard: %s" % key if key else "No keyboard key"
        if button.description != want:
            fail("%r is described as %r, not %r" % (button.name, button.description, want))
    displays = [n for n in nodes if n.name == "Display" and n.getRole() == pyatspi.ROLE_LABEL]
    if len(displays) != 1:
        fail("%d labels called Display" % len(displays))
    text = displays[0].queryText()
    shown = text.getText(0, -1)
    print("atspi: display reads %r" % shown)
    if shown != display_text:
        fail("the display reads %r, not %r" % (shown, display_text))
    if focused_name is not None:
        focused = [b.name for b in buttons if b.getState().contains(pyatspi.STATE_FOCUSED)]
        print("atspi: focused: %s" % focused)
        if focused != [focused_name]:
            fail("the focus is on %r, not on %r" % (focused, focused_name))
    if press_name is not None:
        button = next((b for b in buttons if b.name == press_name), None)
        if button is None:
            fail("no button %r to press" % press_name)
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            fail("%r offers no press action, only %s" % (press_name, names))
        action.doAction(names.index("Press"))
        print("atspi: pressed %r" % press_name)
    print("atspi: ok")


main()
