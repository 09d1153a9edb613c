"""Answers the desktop portal's consent dialog through the accessibility bus, as a user would:
`portal_dialog.py share` ticks "Allow remote interaction" where the dialog has it and presses
Share; `portal_dialog.py cancel` presses Cancel. Waits up to 30 s for the dialog."""
import sys
import time

import pyatspi

BUTTONS = {"share": "Share", "cancel": "Cancel"}


def find(node, predicate, depth=0):
    if depth > 16:
        return None
    try:
        if predicate(node):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a widget that went away while we looked
        return None
    for child in children:
        found = find(child, predicate, depth + 1)
        if found:
            return found
    return None


def states(node):
    return node.getState()


def main():
    answer = sys.argv[1]
    label = BUTTONS[answer]
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        button = find(desktop, lambda n: n.getRoleName() == "push button"
                      and label in n.name.replace("_", "").split())
        if button:
            break
        time.sleep(0.3)
    else:
        sys.exit(f"no dialog with a {label} button")
    if answer == "share":
        box = find(desktop, lambda n: n.getRoleName() == "check box"
                   and "remote interaction" in n.name)
        if box and not states(box).contains(pyatspi.STATE_CHECKED):
            box.queryAction().doAction(0)
        # Share turns sensitive once the interaction is allowed.
        while not states(button).contains(pyatspi.STATE_SENSITIVE):
            if time.monotonic() > deadline:
                sys.exit("the Share button never became sensitive")
            time.sleep(0.1)
    button.queryAction().doAction(0)
    print(f"pressed {label}")


main()
