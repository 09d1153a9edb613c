#!/usr/bin/python3
"""Drives an application through AT-SPI by accessible names.

atspi.py press APP NAME [SECONDS]   presses the first showing control named NAME
atspi.py toggle APP NAME [SECONDS]  toggles the first showing switch or check box named NAME
atspi.py focus APP NAME [SECONDS]   gives the first showing control named NAME the keyboard focus
atspi.py find APP NAME [SECONDS]    succeeds once a showing object named NAME exists
atspi.py items APP NAME [SECONDS]   prints the names of the list items in the list NAME, one a line
atspi.py at APP NAME [SECONDS]      prints the position (from 1) of the focused item in the list NAME
atspi.py focused APP NAME [SECONDS] succeeds once the object NAME has the focus
atspi.py tab-to APP NAME [PRESSES]  presses Tab (xdotool) until the object NAME has the focus
atspi.py shown APP                  prints the choice shown in the focused drop-down
Waits up to SECONDS (default 20) for the object; on failure prints the names it saw.
"""
import subprocess
import sys
import time

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == name.lower():
            return app
    return None


def actionable(node):
    try:
        return node.queryAction().nActions > 0
    except NotImplementedError:
        return False


def find(node, name, seen, needs_action, depth=0, needs_focus=False):
    # needs_focus: the focused one of several objects of that name (a list of values may
    # show one value twice).
    if node is None or depth > 60:
        return None
    try:
        seen.add(node.name)
        if (node.name == name and node.getState().contains(pyatspi.STATE_SHOWING)
                and (not needs_action or actionable(node))
                and (not needs_focus or node.getState().contains(pyatspi.STATE_FOCUSED))):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), name, seen, needs_action, depth + 1,
                         needs_focus)
            if found is not None:
                return found
    except Exception:  # the tree changes while it is walked
        return None
    return None


ACTIONS = {"press": ("press", "click", "activate"), "toggle": ("toggle",), "focus": ("setfocus",)}


def act(node, command):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ACTIONS[command]:
            action.doAction(i)
            return
    raise SystemExit("%r has no %s action" % (node.name, command))


def focus_of(node, depth=0):
    """The deepest showing object that has the focus, or None."""
    if node is None or depth > 60:
        return None
    try:
        state = node.getState()
        if not state.contains(pyatspi.STATE_SHOWING) and depth > 1:
            return None
        for i in range(node.childCount):
            found = focus_of(node.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
        return node if state.contains(pyatspi.STATE_FOCUSED) else None
    except Exception:  # the tree changes while it is walked
        return None


def describe(node):
    if node is None:
        return None
    # Not x: a text scrolls sideways as it is typed into.
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (node.name, node.getRoleName(), box.y)


def press_and_wait(app_name, keys, current, seconds):
    """Presses KEYS; returns the focus once it moved from CURRENT, or CURRENT after SECONDS."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)
    deadline = time.time() + seconds
    moved = current
    while moved == current and time.time() < deadline:
        time.sleep(0.03)
        moved = describe(focus_of(application(app_name)))
    return moved


def tab_to(app_name, name, presses):
    """Presses Tab until NAME has the focus; after each press, waits for the focus to move. A
    text that keeps Tab as text (the batch source) is left with Ctrl+Tab, as its help says."""
    current = describe(focus_of(application(app_name)))
    for _ in range(presses):
        if current is not None and current[0] == name:
            return 0
        moved = press_and_wait(app_name, "Tab", current, 1)
        if moved == current and current is not None and current[1] == "text":
            moved = press_and_wait(app_name, "ctrl+Tab", current, 3)
        if moved == current:
            print("Tab did not move the focus from %r" % (current,), file=sys.stderr)
            return 1
        current = moved
    print("Tab never reached %r" % name, file=sys.stderr)
    return 1


def main():
    if sys.argv[1] == "shown":
        deadline = time.time() + 5
        node = focus_of(application(sys.argv[2]))
        while (node is None or node.getRole() != pyatspi.ROLE_COMBO_BOX) and time.time() < deadline:
            time.sleep(0.1)
            node = focus_of(application(sys.argv[2]))
        if node is None or node.getRole() != pyatspi.ROLE_COMBO_BOX:
            print("no drop-down has the focus but %r" % (describe(node),), file=sys.stderr)
            return 1
        print(next((c.name for c in node if c is not None and c.name), ""))
        return 0
    command, app_name, name = sys.argv[1:4]
    if command == "tab-to":
        return tab_to(app_name, name, int(sys.argv[4]) if len(sys.argv) > 4 else 60)
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    deadline = time.time() + seconds
    seen = set()
    while True:
        app = application(app_name)
        node = (find(app, name, seen, command in ACTIONS, needs_focus=command == "focused")
                if app is not None else None)
        if node is not None and command == "focused" and not node.getState().contains(
                pyatspi.STATE_FOCUSED):
            node = None
        if node is not None:
            if command in ACTIONS:
                act(node, command)
            if command in ("items", "at"):
                items = pyatspi.findAllDescendants(
                    node, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
                if command == "at":
                    focused = [i for i, item in enumerate(items, 1)
                               if item.getState().contains(pyatspi.STATE_FOCUSED)]
                    print(focused[0] if focused else 0)
                for item in items if command == "items" else []:
                    print(item.name)
                return 0
            print("found %r" % name)
            return 0
        if time.time() > deadline:
            print("no showing %r in %r; names seen: %s" % (name, app_name, sorted(n for n in seen if n)),
                  file=sys.stderr)
            return 1
        time.sleep(0.2)


sys.exit(main())
