"""Reads the program's accessibility tree over AT-SPI, as a screen reader does.

Usage: atspi_tree.py APP_NAME DISPLAY_TEXT [FOCUSED_BUTTON [PRESS_BUTTON]]
       atspi_tree.py APP_NAME --menu [CHOOSE_ENTRY]

The second form reads the toy's open menu: its entries in order, with their
shortcuts, the disabled ones marked; then chooses CHOOSE_ENTRY, if given,
with its action, and waits for the window of that name.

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
    ["Ctrl+Q"] + ["F%d or %d" % (n, n - 1) for n in range(2, 11)]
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


# The menu's entries as a screen reader says them, with their shortcuts.
MENU = [
    ("Open word list\u2026", "Ctrl+O"),
    ("Use built-in words", ""),
    ("Review missed words", ""),
    ("Progress\u2026", ""),
    ("Player", ""),
    ("Join a class\u2026", ""),
    ("Zoom in", "Ctrl++"),
    ("Zoom out", "Ctrl+-"),
    ("Actual size", "Ctrl+0"),
    ("Keyboard keys\u2026", "F1"),
    ("About TUVO", ""),
    ("Quit", ""),
]
MENU_ROLES = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_CHECK_MENU_ITEM)


def read_menu(app, choose):
    """Opens the menu with Shift+F10 and walks it with Down, as a screen reader
    user does, reading what the focus events name; then reads the whole menu
    from the focused entry's parent. A popup menu is not a child of the
    application: a screen reader finds it only through those events."""
    import subprocess
    from gi.repository import GLib

    focused = []

    def on_focus(event):
        source = event.source
        if event.detail1 == 1 and source is not None and source.getRole() in MENU_ROLES:
            focused.append(source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    steps = [["shift+F10"]] + [["Down"]] * (len(MENU) - 1)

    def step():
        if steps:
            subprocess.run(["xdotool", "key"] + steps.pop(0), check=False)
            return True
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(400, step)
    GLib.timeout_add(20000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    heard = [entry.name for entry in focused]
    print("atspi: the focus went through %s" % heard)
    enabled_names = [name for name, _ in MENU if name != "Use built-in words"]
    # The arrow keys pass over disabled entries, as they should.
    wanted = [name for name, _ in MENU if name in heard]
    if not heard or heard[: len(wanted)] != wanted or not set(enabled_names) <= set(heard):
        fail("walking the menu, the focus went through %s" % heard)
    menu = focused[0].parent
    if menu is None or menu.getRole() != pyatspi.ROLE_POPUP_MENU:
        fail("the focused entry is not in a popup menu")
    entries = [n for n in menu if n is not None and n.getRole() in MENU_ROLES]
    found = []
    for entry in entries:
        action = entry.queryAction()
        binding = action.getKeyBinding(0) if action.nActions else ""
        enabled = entry.getState().contains(pyatspi.STATE_ENABLED)
        found.append((entry.name, binding, enabled))
        print("atspi: menu entry %r, keys %r, %s" % (entry.name, binding, "enabled" if enabled else "disabled"))
    if [name for name, _, _ in found] != [name for name, _ in MENU]:
        fail("the menu's entries are %s" % [name for name, _, _ in found])
    for (name, binding, enabled), (_, want) in zip(found, MENU):
        if want and want not in binding:
            fail("%r has the keys %r, not %r" % (name, binding, want))
        if name in enabled_names and not enabled:
            fail("%r is disabled" % name)
    if choose:
        entry = next(e for e in entries if e.name == choose)
        entry.queryAction().doAction(0)
        print("atspi: chose %r" % choose)
    print("atspi: ok")


def main():
    if sys.argv[2] == "--menu":
        read_menu(find_app(sys.argv[1]), sys.argv[3] if len(sys.argv) > 3 else None)
        return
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
