#!/usr/bin/python3
"""Drives an application through AT-SPI by accessible names.

atspi.py press APP NAME [SECONDS]   presses the first showing control named NAME
atspi.py toggle APP NAME [SECONDS]  toggles the first showing switch or check box named NAME
atspi.py focus APP NAME [SECONDS]   gives the first showing control named NAME the keyboard focus
atspi.py find APP NAME [SECONDS]    succeeds once a showing object named NAME exists
atspi.py items APP NAME [SECONDS]   prints the names of the list items in the list NAME, one a line
atspi.py focused APP NAME [SECONDS] succeeds once the object NAME has the focus
Waits up to SECONDS (default 20) for the object; on failure prints the names it saw.
"""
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


def find(node, name, seen, needs_action, depth=0):
    if node is None or depth > 60:
        return None
    try:
        seen.add(node.name)
        if (node.name == name and node.getState().contains(pyatspi.STATE_SHOWING)
                and (not needs_action or actionable(node))):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), name, seen, needs_action, depth + 1)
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


def main():
    command, app_name, name = sys.argv[1:4]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    deadline = time.time() + seconds
    seen = set()
    while True:
        app = application(app_name)
        node = find(app, name, seen, command in ACTIONS) if app is not None else None
        if node is not None and command == "focused" and not node.getState().contains(
                pyatspi.STATE_FOCUSED):
            node = None
        if node is not None:
            if command in ACTIONS:
                act(node, command)
            if command == "items":
                for item in pyatspi.findAllDescendants(
                        node, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM):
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
