#!/usr/bin/python3
"""What Pendril shows on screen, read over the accessibility bus (AT-SPI).

usage: accessible.py find ROLE NAME    prints "X Y WIDTH HEIGHT" (screen pixels) of the first
                                       showing element of that role whose name matches the
                                       regular expression NAME whole; exits 1 when none shows
       accessible.py dump              prints every showing element, one a line, indented

ROLE is AT-SPI's role name ("push button", "menu item", "filler", "text", ...).
Only the application named Pendril is read.
"""
import re
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def walk(node, depth=0):
    """The showing elements under node, with their depth; a hidden one hides its children."""
    for index in range(node.get_child_count()):
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            continue
        if child is None or not showing(child):
            continue
        yield child, depth
        yield from walk(child, depth + 1)


def applications():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == "Pendril":
            yield app


def main(arguments):
    if arguments[:1] == ["dump"]:
        for app in applications():
            for node, depth in walk(app):
                print("  " * depth + f"{node.get_role_name()}: {node.get_name()!r}")
        return 0
    if len(arguments) != 3 or arguments[0] != "find":
        print(__doc__, file=sys.stderr)
        return 2
    role, pattern = arguments[1], re.compile(arguments[2])
    for app in applications():
        for node, _ in walk(app):
            if node.get_role_name() == role and pattern.fullmatch(node.get_name() or ""):
                box = node.get_extents(Atspi.CoordType.SCREEN)
                print(box.x, box.y, box.width, box.height)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
