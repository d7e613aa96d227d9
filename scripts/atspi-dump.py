#!/usr/bin/python3
"""Print what a screen reader sees of a running program: its accessible
tree over AT-SPI, one line per object with its role, its name and the
labels it is labelled by.

    atspi-dump.py [PROGRAM-NAME] [--showing]

Run it in the same D-Bus session as the program; a Qt program exports its
tree when QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 is set or a screen reader
has switched accessibility on. --showing leaves out objects not on screen.
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
RELATION_LABELLED_BY = 2
STATE_SHOWING = 25


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(address)


def name_of(bus, ref):
    obj = bus.get_object(ref[0], ref[1], introspect=False)
    return str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))


def showing(obj):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    return bool(states[STATE_SHOWING // 32] & (1 << (STATE_SHOWING % 32)))


def dump(bus, ref, depth, only_showing, out):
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
    for child in obj.GetChildren(dbus_interface=ACCESSIBLE):
        dump(bus, child, depth + 1, only_showing, out)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    only_showing = "--showing" in sys.argv
    bus = a11y_bus()
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", introspect=False)
    out = []
    for app in root.GetChildren(dbus_interface=ACCESSIBLE):
        if args and name_of(bus, app) != args[0]:
            continue
        dump(bus, app, 0, only_showing, out)
    print("\n".join(out))
    return 0 if out else 1


if __name__ == "__main__":
    sys.exit(main())
