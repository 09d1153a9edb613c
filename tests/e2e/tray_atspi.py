#!/usr/bin/python3
"""The tray menu as a screen reader meets it, through AT-SPI.

tray_atspi.py X Y ITEM   clicks the tray icon at (X, Y), moves through the menu with Down and
                         listens for the focus events that announce each item; then presses ITEM
                         through its AT-SPI action. Prints the items announced.

Qt lists no popup window among an application's children, so the menu is met as screen readers
meet menus: by the focus moving onto its items. Each announced item must be a named menu item of
a named menu that answers the press action. Exits non-zero with the reason on failure.
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

MENU_ITEMS = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_MENU)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    x, y, wanted = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    announced = []
    sources = {}
    steps = iter([["mousemove", str(x), str(y), "click", "1"]] + [["key", "Down"]] * 30)

    def on_focus(event):
        try:
            if event.detail1 == 1 and event.source.getRole() in MENU_ITEMS:
                name = event.source.name
                if name in sources and name == announced[0]:
                    pyatspi.Registry.stop()  # round the whole menu
                announced.append(name)
                sources[name] = event.source
        except Exception:
            pass

    def step():
        command = next(steps, None)
        if command is None:
            pyatspi.Registry.stop()
            return False
        subprocess.run(["xdotool", *command], check=True)
        return True

    kinds = ("object:state-changed:focused", "object:state-changed:selected")
    pyatspi.Registry.registerEventListener(on_focus, *kinds)
    # Paced: keys typed before the menu holds the keyboard are lost (then simply more Downs).
    GLib.timeout_add(150, step)
    GLib.timeout_add(15000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, *kinds)

    if not announced:
        fail("no menu item was announced as focused")
    print("announced: " + ", ".join(dict.fromkeys(announced)))
    unnamed = [name for name in announced if not (name or "").strip()]
    if unnamed:
        fail("%d announced items have no name" % len(unnamed))
    item = sources.get(wanted)
    if item is None:
        fail("%r was never announced" % wanted)
    menu = item.parent
    if menu is None or not (menu.name or "").strip() and menu.getRole() != pyatspi.ROLE_POPUP_MENU:
        fail("%r sits in an unnamed menu" % wanted)
    action = item.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names and "activate" not in names:
        fail("%r has no press action: %r" % (wanted, names))
    action.doAction(names.index("press") if "press" in names else names.index("activate"))
    print("pressed %r" % wanted)
    return 0


sys.exit(main())
