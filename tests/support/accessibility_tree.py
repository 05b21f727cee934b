#!/usr/bin/python3
r"""Prints what a screen reader finds of one application on the AT-SPI bus.

    accessibility_tree.py APP                 print APP's tree
    accessibility_tree.py APP ROLE NAME       press the first object with that
                                              role and name (on screen first),
                                              then print nothing
    accessibility_tree.py APP ROLE NAME ACTION
                                              run that object's action of this
                                              name; "?" prints its action names,
                                              "?description" its description,
                                              "?value" its minimum, value and
                                              maximum,
                                              "=NUMBER" sets its value through
                                              the value interface

One line per object, indented two spaces per level:
    role "name" [state state]
with \\, \" and \n standing for a backslash, a quote and a line break in a name.
Only states that tell a person something are printed (see SHOWN_STATES).
Exit status 2 when APP is not on the bus (yet), 3 when nothing to press.

    accessibility_tree.py --serve
        reads one request a line, the arguments above as a JSON list, and
        answers each with a line "STATUS LENGTH" and LENGTH bytes of UTF-8
        output: one reader for a whole test instead of one start per reading.
"""
import io
import json
import sys

import pyatspi

SHOWN_STATES = {
    pyatspi.STATE_ACTIVE: "active",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_IS_DEFAULT: "default",
    pyatspi.STATE_EDITABLE: "editable",
    pyatspi.STATE_EXPANDED: "expanded",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_SELECTED: "selected",
}


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def states(node):
    present = node.getState()
    names = [text for state, text in SHOWN_STATES.items() if present.contains(state)]
    # A screen reader skips what is not on screen; say so instead of hiding it.
    if not present.contains(pyatspi.STATE_SHOWING):
        names.append("hidden")
    return sorted(names)


def quoted(name):
    # One object a line: a line break in a name is written as \n.
    return (name or "").replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def lines(node, depth, out):
    out.append('%s%s "%s" [%s]' % ("  " * depth, node.getRoleName(), quoted(node.name),
                                  " ".join(states(node))))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            lines(child, depth + 1, out)


def find(node, role, name, showing_only=False):
    if node.getRoleName() == role and (node.name or "") == name and (
            not showing_only or node.getState().contains(pyatspi.STATE_SHOWING)):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = find(child, role, name, showing_only) if child is not None else None
        if found is not None:
            return found
    return None


def find_for_person(app, role, name):
    # What a person can see comes first; a page hidden beneath may hold the same.
    return find(app, role, name, True) or find(app, role, name)


def press(node, wanted=("press", "click", "activate", "toggle")):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return False
    for i in range(action.nActions):
        if action.getName(i).lower() in wanted:
            return action.doAction(i)
    return False


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def main(argv):
    app = find_app(argv[1])
    if app is None:
        return 2
    if len(argv) in (4, 5):
        target = find_for_person(app, argv[2], argv[3])
        if target is None:
            return 3
        if len(argv) == 5 and argv[4] == "?":
            print("\n".join(action_names(target)))
            return 0
        if len(argv) == 5 and argv[4] == "?description":
            print(target.description or "")
            return 0
        if len(argv) == 5 and argv[4] == "?value":
            try:
                value = target.queryValue()
            except NotImplementedError:
                return 3
            print("%r %r %r" % (value.minimumValue, value.currentValue, value.maximumValue))
            return 0
        if len(argv) == 5 and argv[4].startswith("="):
            try:
                target.queryValue().currentValue = float(argv[4][1:])
            except NotImplementedError:
                return 3
            return 0
        wanted = (argv[4].lower(),) if len(argv) == 5 else ("press", "click", "activate", "toggle")
        if not press(target, wanted):
            return 3
        return 0
    out = []
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None:
            lines(child, 0, out)
    print("\n".join(out))
    return 0


def serve():
    from gi.repository import GLib

    desktop = pyatspi.Registry.getDesktop(0)
    events = GLib.MainContext.default()
    requests = sys.stdin.buffer
    answers = sys.stdout.buffer
    while True:
        line = requests.readline()
        if not line:
            break
        if not line.strip():
            continue
        out = io.StringIO()
        real = sys.stdout
        sys.stdout = out
        try:
            # Nothing read before counts: the program changes between requests.
            while events.pending():
                events.iteration(False)
            desktop.clearCache()
            status = main([sys.argv[0]] + json.loads(line))
        except Exception as error:  # an object gone mid-walk, say
            print("accessibility_tree: %s" % error, file=sys.stderr)
            status = 1
        finally:
            sys.stdout = real
        payload = out.getvalue().encode("utf-8")
        answers.write(b"%d %d\n" % (status, len(payload)))
        answers.write(payload)
        answers.flush()
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--serve"]:
        sys.exit(serve())
    sys.exit(main(sys.argv))
