#!/usr/bin/python3
"""Drives Pelto's data manager (the main window's Settings sheet) through AT-SPI, by the labels
the user sees.

Fields are focused through their AT-SPI focus action (Qt Quick fields take no text over AT-SPI)
and typed into with xdotool; buttons are pressed through their AT-SPI action. Usage:

    settings_driver.py static NAME VALUES    build a static-list provider
    settings_driver.py composite NAME        build "@{First Name}.{Last Name}" (not saved)
    settings_driver.py save NAME             press "Save Provider" and wait for "Added NAME."
    settings_driver.py scroll-to LABEL       scroll the window until LABEL is on screen
    settings_driver.py text LABEL-PREFIX     print the name of the first object starting with it
    settings_driver.py press WINDOW LABEL    press the button LABEL in the window titled WINDOW
"""
import subprocess
import sys
import time

import pyatspi

WINDOW = "Pelto"


def log(message):
    print(f"[driver] {message}", file=sys.stderr, flush=True)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def window(title=WINDOW, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for frame in app:
                if frame is not None and frame.name == title:
                    return frame
        time.sleep(0.2)
    raise SystemExit(f"no window named {title!r}")


def find(root, predicate, timeout=10, what="object"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for node in walk(root):
            try:
                if predicate(node):
                    return node
            except Exception:
                continue
        time.sleep(0.2)
    raise SystemExit(f"not found: {what}")


def named(root, name, timeout=10):
    return find(root, lambda n: n.name == name and showing(n), timeout, repr(name))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def act(node, name):
    """Runs the node's action NAME ("Press", "SetFocus", …), as a screen reader does."""
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index).lower() == name.lower():
            action.doAction(index)
            time.sleep(0.15)
            return
    raise SystemExit(f"{node.name!r} has no {name} action")


def press(node):
    if node.getRoleName() != "push button":
        raise SystemExit(f"{node.name!r} is a {node.getRoleName()}, not a button")
    act(node, "Press")


def type_into(root, label, text):
    act(named(root, label), "SetFocus")
    xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    for number, line in enumerate(text.split("\n")):
        if number:
            xdotool("key", "Return")
        xdotool("type", "--delay", "25", line)
    time.sleep(0.2)


def choose(root, picker_label, downs):
    """Focuses a picker and moves `downs` entries down from the current one, as its keys do."""
    act(named(root, picker_label), "SetFocus")
    for _ in range(downs):
        xdotool("key", "Down")
    time.sleep(0.3)


def wait_text(root, text, timeout=10):
    return named(root, text, timeout)


def scroll_to(root, label):
    # Wheel in the margin left of the sections (outside the list and the text areas, which take
    # the wheel themselves) scrolls the whole column.
    sheet = find(root, lambda n: n.getRoleName() == "dialog" and n.name == "Settings",
                 what="the Settings sheet")
    box = sheet.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for _ in range(40):
        for node in walk(root):
            try:
                if node.name == label and showing(node):
                    # Wholly above the footer, where the user sees it.
                    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if box.y + 80 < extents.y and extents.y + extents.height < box.y + box.height - 70:
                        return node
            except Exception:
                continue
        xdotool("mousemove", str(box.x + 10), str(box.y + box.height // 2), "click", "5")
        time.sleep(0.1)
    raise SystemExit(f"could not scroll {label!r} into view")


def static(name, values):
    root = window()
    scroll_to(root, "One value per line, or comma separated")
    type_into(root, "Provider name", name)
    type_into(root, "One value per line, or comma separated", values)
    press(named(root, "Save Provider"))
    wait_text(root, f"Added {name}.")
    log(f"saved static list {name}")


def composite(name):
    root = window()
    scroll_to(root, "Save Provider")
    choose(root, "Type", 1)  # Static List -> Composite
    scroll_to(root, "Add Token")
    type_into(root, "Provider name", name)
    type_into(root, "Literal text, e.g. . or @", "@")
    press(named(root, "Add Text"))
    type_into(root, "Search provider tokens", "first name")
    choose(root, "Provider", 1)
    press(named(root, "Add Token"))
    type_into(root, "Literal text, e.g. . or @", ".")
    press(named(root, "Add Text"))
    type_into(root, "Search provider tokens", "last name")
    choose(root, "Provider", 1)
    press(named(root, "Add Token"))
    for chip in ('"\u200b@"', "{First Name}", '"\u200b."', "{Last Name}"):
        named(root, "Remove " + chip)
    preview = find(root, lambda n: n.name.startswith("Preview: ") and len(n.name) > 12,
                   what="the preview")
    log(f"chips in order; {preview.name}")
    print(preview.name)


def save(name):
    root = window()
    press(named(root, "Save Provider"))
    wait_text(root, f"Added {name}.")
    log(f"saved {name}")


def text(prefix):
    root = window()
    node = find(root, lambda n: n.name.startswith(prefix), what=repr(prefix))
    print(node.name)


def main():
    command, *arguments = sys.argv[1:]
    {
        "static": static,
        "composite": composite,
        "save": save,
        "scroll-to": lambda label: scroll_to(window(), label),
        "text": text,
        "press": lambda title, label: press(named(window(title), label)),
    }[command](*arguments)


if __name__ == "__main__":
    main()
