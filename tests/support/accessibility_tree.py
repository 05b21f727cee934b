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

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

SHOWN_STATES = {
    Atspi.StateType.ACTIVE: "active",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.IS_DEFAULT: "default",
    Atspi.StateType.EDITABLE: "editable",
    Atspi.StateType.EXPANDED: "expanded",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.PRESSED: "pressed",
    Atspi.StateType.SELECTED: "selected",
}

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
VALUE = "org.a11y.atspi.Value"
PROPERTIES = "org.freedesktop.DBus.Properties"
NULL_PATH = "/org/a11y/atspi/null"
# A sanitized program on a loaded two-core machine can be busy for seconds
# before it answers; a call that never comes back still ends here.
CALL_MS = 30000
# An action is answered once the program has run it: on a loaded machine
# that may take long (a debug build at a load of 17 left a press unanswered
# for over 20 s), and a press taken for lost would be pressed again.
ACTION_MS = 60000


class Failed(Exception):
    def __init__(self, message, timed_out=False):
        super().__init__(message)
        # No answer came within the call's time: the callee may still act.
        self.timed_out = timed_out


# The action was sent and its answer never came: it may have been done, so
# the caller must not send it again.
class ActionUnanswered(Exception):
    pass


# Statuses past main's own: the action may have been done (see above).
ACTION_UNANSWERED = 4


# The accessibility bus spoken to directly: every question about the objects
# of a tree is sent at once and the answers gathered, instead of one round
# trip per question (a walk of a few hundred objects costs half as long).
class Bus:
    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, CALL_MS, None).unpack()[0]
        self.conn = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.context = GLib.MainContext.default()
        self.pending = 0
        # Each application found, by name: found again only once it is gone.
        self.apps = {}
        # The tree printed last, by application name, until an action.
        self.reading = None
        self.types = {}

    def send(self, node, interface, method, args, reply, done, timeout=CALL_MS, read=GLib.Variant.unpack):
        """Sends one call; done(value) gets the reply as read(reply) takes it
        (unpacked unless told), or a Failed."""
        self.pending += 1
        # A walk sends some hundred calls per reading: the reply types are
        # made once and the answer goes to one method, not a new closure.
        kind = self.types.get(reply)
        if kind is None:
            kind = self.types[reply] = GLib.VariantType(reply)
        self.conn.call(node[0], node[1], interface, method, args, kind, Gio.DBusCallFlags.NONE, timeout, None,
                       self.finished, (read, done))

    def finished(self, conn, result, reader):
        self.pending -= 1
        read, done = reader
        try:
            value = read(conn.call_finish(result))
        except GLib.Error as error:
            value = Failed(error.message, error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT))
        done(value)

    def settle(self):
        while self.pending:
            self.context.iteration(True)

    def call(self, node, interface, method, args=None, reply="()", timeout=CALL_MS):
        box = []
        self.send(node, interface, method, args, reply, box.append, timeout)
        self.settle()
        if isinstance(box[0], Failed):
            raise box[0]
        return box[0]

    def prop(self, node, interface, name):
        return self.call(node, PROPERTIES, "Get", GLib.Variant("(ss)", (interface, name)), "(v)")[0]


class Node:
    def __init__(self, ref):
        self.ref = ref
        self.role = None
        self.name = None
        self.states = 0
        self.children = []


NAME_ARGS = GLib.Variant("(ss)", (ACCESSIBLE, "Name"))


def uint_of(reply):
    return reply.get_child_value(0).get_uint32()


def text_of(reply):
    return reply.get_child_value(0).get_variant().get_string()


def ask(bus, node, errors):
    """Sends the questions for node's role, states and name; a failed one
    goes to errors once the answers are in."""
    def keep(field, convert):
        def done(value):
            if isinstance(value, Failed):
                errors.append(value)
            else:
                setattr(node, field, convert(value))
        return done

    bus.send(node.ref, ACCESSIBLE, "GetRole", None, "(u)", keep("role", int), read=uint_of)
    bus.send(node.ref, ACCESSIBLE, "GetState", None, "(au)",
             keep("states", lambda v: sum(word << (32 * i) for i, word in enumerate(v[0]))))
    bus.send(node.ref, PROPERTIES, "Get", NAME_ARGS, "(v)", keep("name", str), read=text_of)


def walk(bus, root):
    """Every object under root (root included), with its role, name, states
    and children; raises Failed when one went away mid-walk."""
    errors = []
    top = Node(root)

    def visit(node):
        def children(value):
            if isinstance(value, Failed):
                errors.append(value)
                return
            node.children = [Node(tuple(ref)) for ref in value[0] if ref[1] != NULL_PATH]
            for child in node.children:
                visit(child)

        ask(bus, node, errors)
        bus.send(node.ref, ACCESSIBLE, "GetChildren", None, "(a(so))", children)

    visit(top)
    bus.settle()
    if errors:
        raise errors[0]
    return top


def has_state(node, state):
    return bool(node.states >> int(state) & 1)


def role_name(node):
    return Atspi.role_get_name(Atspi.Role(node.role)) if node.role is not None else ""


def find_app(bus, name):
    registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for ref in bus.call(registry, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]:
        app = tuple(ref)
        try:
            if bus.prop(app, ACCESSIBLE, "Name") == name:
                return app
        except Failed:
            continue
    return None


def states(node):
    names = [text for state, text in SHOWN_STATES.items() if has_state(node, state)]
    # A screen reader skips what is not on screen; say so instead of hiding it.
    if not has_state(node, Atspi.StateType.SHOWING):
        names.append("hidden")
    return sorted(names)


def quoted(name):
    # One object a line: a line break in a name is written as \n.
    return (name or "").replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def lines(node, depth, out):
    out.append('%s%s "%s" [%s]' % ("  " * depth, role_name(node), quoted(node.name), " ".join(states(node))))
    for child in node.children:
        lines(child, depth + 1, out)


def find(node, role, name, showing_only=False):
    if role_name(node) == role and (node.name or "") == name and (
            not showing_only or has_state(node, Atspi.StateType.SHOWING)):
        return node
    for child in node.children:
        found = find(child, role, name, showing_only)
        if found is not None:
            return found
    return None


def find_for_person(app, role, name):
    # What a person can see comes first; a page hidden beneath may hold the same.
    return find(app, role, name, True) or find(app, role, name)


def action_names(bus, node):
    count = bus.prop(node.ref, ACTION, "NActions")
    names = [None] * count
    for i in range(count):
        bus.send(node.ref, ACTION, "GetName", GLib.Variant("(i)", (i,)), "(s)",
                 lambda value, i=i: names.__setitem__(i, value))
    bus.settle()
    for value in names:
        if isinstance(value, Failed):
            raise value
    return [value[0] for value in names]


def press(bus, node, wanted=("press", "click", "activate", "toggle")):
    try:
        names = action_names(bus, node)
    except Failed:  # no actions
        return False
    for i, name in enumerate(names):
        if name.lower() in wanted:
            try:
                return bus.call(node.ref, ACTION, "DoAction", GLib.Variant("(i)", (i,)), "(b)", ACTION_MS)[0]
            except Failed as error:
                # An error answer means the action was not done: tried again.
                if error.timed_out:
                    raise ActionUnanswered(error)
                raise
    return False


def app_tree(bus, name):
    """The tree of application name as it is now; None when it is not on the bus."""
    ref = bus.apps.get(name)
    if ref is not None:
        try:
            app = walk(bus, ref)
            if app.name == name:
                return app
        except Failed:  # the program ended: another may run under the name
            pass
    ref = find_app(bus, name)
    if ref is None:
        return None
    bus.apps[name] = ref
    return walk(bus, ref)


def still_there(bus, app_name, role, name):
    """The first object on screen with this role and name in the last tree
    printed of this application, when it still has them and is on screen;
    else None."""
    if bus.reading is None or bus.reading[0] != app_name:
        return None
    found = find(bus.reading[1], role, name, True)
    if found is None:
        return None
    now = Node(found.ref)
    errors = []
    ask(bus, now, errors)
    bus.settle()
    if errors or now.role != found.role or now.name != found.name or not has_state(now, Atspi.StateType.SHOWING):
        return None
    return now


def main(argv, bus=None):
    bus = bus or Bus()
    if len(argv) in (4, 5):
        # An object of the tree printed last is asked about or acted on
        # without a walk of the whole tree, once it shows it is still there;
        # an action spends that tree.
        target = still_there(bus, argv[1], argv[2], argv[3])
        if target is None:
            app = app_tree(bus, argv[1])
            if app is None:
                return 2
            target = find_for_person(app, argv[2], argv[3])
            if target is None:
                return 3
        if len(argv) == 4 or argv[4] not in ("?", "?description", "?value"):
            bus.reading = None
        if len(argv) == 5 and argv[4] == "?":
            try:
                print("\n".join(action_names(bus, target)))
            except Failed:
                pass
            return 0
        if len(argv) == 5 and argv[4] == "?description":
            print(bus.prop(target.ref, ACCESSIBLE, "Description") or "")
            return 0
        if len(argv) == 5 and argv[4] == "?value":
            try:
                numbers = [bus.prop(target.ref, VALUE, name) for name in ("MinimumValue", "CurrentValue", "MaximumValue")]
            except Failed:  # no value interface
                return 3
            print("%r %r %r" % tuple(numbers))
            return 0
        if len(argv) == 5 and argv[4].startswith("="):
            try:
                bus.call(target.ref, PROPERTIES, "Set",
                         GLib.Variant("(ssv)", (VALUE, "CurrentValue", GLib.Variant("d", float(argv[4][1:])))))
            except Failed:  # no value interface
                return 3
            return 0
        wanted = (argv[4].lower(),) if len(argv) == 5 else ("press", "click", "activate", "toggle")
        if not press(bus, target, wanted):
            return 3
        return 0
    bus.reading = None
    app = app_tree(bus, argv[1])
    if app is None:
        return 2
    bus.reading = (argv[1], app)
    out = []
    for child in app.children:
        lines(child, 0, out)
    print("\n".join(out))
    return 0


def serve():
    bus = None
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
            # Each request reads the bus afresh; only where the program is and
            # the tree printed last are kept (see still_there).
            bus = bus or Bus()
            status = main([sys.argv[0]] + json.loads(line), bus)
        except ActionUnanswered as error:
            print("accessibility_tree: the action went unanswered: %s" % error, file=sys.stderr)
            status = ACTION_UNANSWERED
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
