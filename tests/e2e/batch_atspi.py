#!/usr/bin/python3
"""Drives Pelto's windows through the accessibility bus, as assistive technologies do.

    atspi.py press NAME [ROLE]   presses the first shown control named NAME (a push button by default)
    atspi.py text NAME           prints the name of the first element named NAME… (status lines)

Waits up to 20 seconds for the control to appear; exits 1 when it never does.
"""
import sys
import time

import pyatspi


def find(name, role):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or "pelto" not in (app.name or "").lower():
            continue
        found = pyatspi.findDescendant(
            app, lambda node: node is not None and node.name == name
            and (role is None or node.getRoleName() == role)
            and node.getState().contains(pyatspi.STATE_SHOWING))
        if found is not None:
            return found
    return None


def main():
    command, name = sys.argv[1], sys.argv[2]
    role = sys.argv[3] if len(sys.argv) > 3 else ("push button" if command == "press" else None)
    deadline = time.monotonic() + 20
    while True:
        node = find(name, role)
        if node is not None:
            break
        if time.monotonic() > deadline:
            print(f"no {role or 'element'} named {name!r}", file=sys.stderr)
            return 1
        time.sleep(0.2)
    if command == "press":
        action = node.queryAction()
        for index in range(action.nActions):
            if action.getName(index) in ("press", "click", "Press"):
                action.doAction(index)
                return 0
        action.doAction(0)
        return 0
    print(node.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
