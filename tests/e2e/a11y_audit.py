#!/usr/bin/python3
"""Walks the accessibility tree of Pelto's windows as a screen reader meets them.

    a11y_audit.py dump [WINDOW]     prints every showing node: role, name, value, states, actions
    a11y_audit.py audit WINDOW...   fails when a showing node of a window is focusable or
                                    interactive without a name, or a combo box has no value

A node is interactive when it answers an action (press, toggle, …) or has an interactive role.
WINDOW is a window title ("Pelto", "About Pelto", …); the audit waits up to 20 s for each.
"""
import sys
import time

import pyatspi

INTERACTIVE_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST, pyatspi.ROLE_MENU,
}


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and "pelto" in (app.name or "").lower():
            yield app


def walk(node, depth=0):
    if node is None or depth > 80:
        return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # the tree changes while it is walked
            continue
        yield from walk(child, depth + 1)


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def actions(node):
    try:
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except Exception:
        return []


def value(node):
    """What a screen reader reads as a control's value: its value interface, else its text."""
    try:
        return str(node.queryValue().currentValue)
    except Exception:
        pass
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def combo_value(node):
    """A combo box's current choice: its own value or text, else the text shown inside it."""
    own = value(node).strip()
    if own:
        return own
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        state = states(child)
        if child is not None and state is not None and state.contains(pyatspi.STATE_SHOWING):
            shown = (child.name or "").strip() or value(child).strip()
            if shown:
                return shown
    return ""


def window(title, seconds=20.0):
    deadline = time.time() + seconds
    while True:
        for app in applications():
            for i in range(app.childCount):
                frame = app.getChildAtIndex(i)
                if frame is not None and frame.name == title:
                    return frame
        if time.time() > deadline:
            return None
        time.sleep(0.2)


def faults(frame):
    found = []
    for node, _ in walk(frame):
        state = states(node)
        if state is None or not state.contains(pyatspi.STATE_SHOWING):
            continue
        role = node.getRole()
        name = (node.name or "").strip()
        focusable = state.contains(pyatspi.STATE_FOCUSABLE)
        interactive = role in INTERACTIVE_ROLES or bool(actions(node))
        where = "%s in %s" % (node.getRoleName(), (node.parent.name or node.parent.getRoleName())
                              if node.parent else "?")
        if (focusable or interactive) and not name:
            found.append("no name: " + where)
        if role == pyatspi.ROLE_COMBO_BOX and not combo_value(node):
            found.append("no value: combo box %r" % name)
    return found


def main():
    command, titles = sys.argv[1], sys.argv[2:]
    if command == "dump":
        roots = [window(t) for t in titles] if titles else list(applications())
        for root in roots:
            for node, depth in walk(root):
                state = states(node)
                if state is None or not state.contains(pyatspi.STATE_SHOWING):
                    continue
                flags = "".join(c for s, c in ((pyatspi.STATE_FOCUSABLE, "F"),
                                               (pyatspi.STATE_FOCUSED, "*"),
                                               (pyatspi.STATE_CHECKED, "C")) if state.contains(s))
                print("%s%s %r value=%r [%s] %s" % ("  " * depth, node.getRoleName(), node.name,
                                                     value(node)[:40], flags, actions(node)))
        return 0
    failed = False
    for title in titles:
        frame = window(title)
        if frame is None:
            print("FAIL: no window %r" % title, file=sys.stderr)
            failed = True
            continue
        found = faults(frame)
        for fault in found:
            print("FAIL: %s: %s" % (title, fault), file=sys.stderr)
        failed = failed or bool(found)
        if not found:
            print("%s: every control named" % title)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
