#!/usr/bin/python3
"""The palette as a screen reader meets it, through AT-SPI.

palette_atspi.py APP   with the palette open and holding the keyboard:
  1. Down moves the selection; the newly selected row must be announced as focused
     (object:state-changed:focused) and report the focused state.
  2. Ctrl+C copies; the status line must be readable as an alert named "Copied.".
  3. The mouse wheel over the rows moves the selection down, as the arrow key does.
Prints what it checked; exits non-zero with the reason on failure.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == name.lower():
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        for i in range(node.childCount):
            yield from walk(node.getChildAtIndex(i), depth + 1)
    except Exception:  # the tree changes while it is walked
        return


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(app_name, predicate, seconds=10.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        app = application(app_name)
        found = [n for n in walk(app) if showing(n) and predicate(n)] if app else []
        if found:
            return found
        time.sleep(0.2)
    return []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    app_name = sys.argv[1]
    rows = find(app_name, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
    if len(rows) < 2:
        fail("fewer than two palette rows: %r" % [r.name for r in rows])
    focused = [r.name for r in rows if r.getState().contains(pyatspi.STATE_FOCUSED)]
    if len(focused) != 1:
        fail("not exactly one row announced as focused before Down: %r" % focused)
    first = focused[0]

    announced = []

    def on_focus(event):
        try:
            if ((event.type.startswith("focus") or event.detail1 == 1)
                    and event.source.getRole() == pyatspi.ROLE_LIST_ITEM):
                announced.append(event.source.name)
        except Exception:
            pass

    def press_down():
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Down"], check=True)
        GLib.timeout_add(1500, stop)
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    kinds = ("object:state-changed:focused", "focus:")
    pyatspi.Registry.registerEventListener(on_focus, *kinds)
    GLib.timeout_add(300, press_down)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, *kinds)

    rows = find(app_name, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
    now = [r.name for r in rows if r.getState().contains(pyatspi.STATE_FOCUSED)]
    if len(now) != 1 or now[0] == first:
        fail("after Down the focused row is %r (before: %r)" % (now, first))
    if now[0] not in announced:
        fail("the newly selected row %r was not announced; announced: %r" % (now[0], announced))
    print("Down: %r announced as focused (was %r)" % (now[0], first))

    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+c"], check=True)
    alerts = find(app_name, lambda n: n.getRole() == pyatspi.ROLE_ALERT and n.name == "Copied.")
    if not alerts:
        fail("no status line readable as an alert named 'Copied.'")
    print("status line readable: %r" % alerts[0].name)

    rows = find(app_name, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
    before = [r.name for r in rows if r.getState().contains(pyatspi.STATE_FOCUSED)]
    box = rows[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "5"], check=True)
    deadline = time.time() + 5
    after = before
    while time.time() < deadline and after == before:
        time.sleep(0.2)
        rows = find(app_name, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
        after = [r.name for r in rows if r.getState().contains(pyatspi.STATE_FOCUSED)]
    if after == before:
        fail("the wheel did not move the selection from %r" % before)
    print("wheel: the selection moved from %r to %r" % (before, after))
    return 0


sys.exit(main())
