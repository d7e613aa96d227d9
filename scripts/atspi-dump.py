#!/usr/bin/python3
"""Print what a screen reader sees of a running program: its accessible
tree over AT-SPI, one line per object with its role, its name and the
labels it is labelled by.

    atspi-dump.py [PROGRAM-NAME] [--showing] [--check]

Run it in the same D-Bus session as the program; a Qt program exports its
tree when QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 is set or a screen reader
has switched accessibility on. --showing leaves out objects not on screen.
--check prints, instead of the tree, every control on screen that takes the
focus but that a screen reader could not name (no name, and no label it is
labelled by), and fails when there is one.
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
RELATION_LABELLED_BY = 2
STATE_FOCUSABLE = 11
STATE_SHOWING = 25
# Controls a user reaches with the keyboard and must hear named.
NAMED_ROLES = {"text", "password text", "combo box", "tree", "tree table", "table", "list",
               "push button", "check box", "radio button", "spin button", "slider"}


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(address)


def name_of(bus, ref):
    obj = bus.get_object(ref[0], ref[1], introspect=False)
    return str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))


def has_state(obj, state):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    return bool(states[state // 32] & (1 << (state % 32)))


def showing(obj):
    return has_state(obj, STATE_SHOWING)


def dump(bus, ref, depth, only_showing, out, faults):
    obj = bus.get_object(ref[0], ref[1], introspect=False)
    if only_showing and depth > 1 and not showing(obj):
        return
    role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
    name = str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))
    labels = []
    for kind, targets in obj.GetRelationSet(dbus_interface=ACCESSIBLE):
        if kind == RELATION_LABELLED_BY:
            labels += [name_of(bus, t) for t in targets]
    line = "  " * depth + f'{role} "{name}"'
    if labels:
        line += " labelled by " + ", ".join(f'"{l}"' for l in labels)
    out.append(line)
    announced = name.strip() or any(l.strip() for l in labels)
    if role in NAMED_ROLES and not announced and has_state(obj, STATE_FOCUSABLE) and showing(obj):
        faults.append(line.strip())
    for child in obj.GetChildren(dbus_interface=ACCESSIBLE):
        dump(bus, child, depth + 1, only_showing, out, faults)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    only_showing = "--showing" in sys.argv or "--check" in sys.argv
    bus = a11y_bus()
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", introspect=False)
    out, faults = [], []
    for app in root.GetChildren(dbus_interface=ACCESSIBLE):
        if args and name_of(bus, app) != args[0]:
            continue
        dump(bus, app, 0, only_showing, out, faults)
    if not out:
        print("no such program on the accessibility bus", file=sys.stderr)
        return 1
    if "--check" not in sys.argv:
        print("\n".join(out))
        return 0
    for fault in faults:
        print("without a name: " + fault)
    print(f"{len(out)} objects, {len(faults)} without a name")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
