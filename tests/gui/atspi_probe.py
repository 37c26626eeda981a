#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of the timer's window, through the accessibility bus.

    atspi_probe.py tree                     one line a control of the form, in child order:
                                            role (as AT-SPI numbers it), name, labelled-by
                                            and label-for (as child indexes), actions, each
                                            separated by a tab
    atspi_probe.py action INDEX NAME        does the control's action of that name
    atspi_probe.py set-text INDEX TEXT      sets an entry field's text
    atspi_probe.py text INDEX               prints the control's text
    atspi_probe.py word-at-end INDEX        the word query at the end of the text: prints the
                                            word, its start and its end
    atspi_probe.py read INDEX               prints the control's name and its text, read at
                                            one moment, separated by a tab
    atspi_probe.py heard INDEX WAY          switches a check box by the action of that name, or
                                            with WAY "mouse" by a click of xdotool's at the
                                            middle of where the bus says it is; waits for the
                                            box's first checked-state event and prints what it
                                            said (1 checked, 0 not) and the box's state then,
                                            separated by a tab; exits 3 when none came
    atspi_probe.py announced KEY            presses the key (xdotool's name) and prints the
                                            text of the program's first announcement after
                                            it; exits 3 when none came

Exits 2 when the program's window is not on the bus (yet).
"""
import subprocess
import sys

from gi.repository import GLib
import pyatspi


def form():
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.name != "zorabo":
            continue
        for window in application:
            if window is not None and window.name == "Zorabo":
                return window
    sys.exit(2)


def indexes(control, relation_type, controls):
    found = []
    for relation in control.getRelationSet():
        if relation.getRelationType() != relation_type:
            continue
        for i in range(relation.getNTargets()):
            target = relation.getTarget(i)
            found.extend(str(n) for n, c in enumerate(controls) if c == target)
    return ",".join(found)


def actions(control):
    try:
        action = control.queryAction()
    except NotImplementedError:
        return ""
    return ",".join(action.getName(i) for i in range(action.nActions))


def read(control):
    """The name and the text, read again until neither changed meanwhile (a tick)."""
    while True:
        name = control.name
        text = control.queryText().getText(0, -1)
        if control.name == name:
            return f"{name}\t{text}"


def heard(control, way):
    """Switches the box, and what it said of its new state."""
    said = []

    def checked(event):
        if event.source == control and not said:
            said.append(event.detail1)
            # Events may come while a call waits for its answer, before the loop runs.
            GLib.idle_add(pyatspi.Registry.stop)

    pyatspi.Registry.registerEventListener(checked, "object:state-changed:checked")
    if way == "mouse":
        extents = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                        str(extents.y + extents.height // 2), "click", "1"], check=True)
    else:
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if way not in names or not action.doAction(names.index(way)):
            return 1
    timeout = GLib.timeout_add_seconds(30, pyatspi.Registry.stop)
    if not said:
        pyatspi.Registry.start()
    GLib.source_remove(timeout)
    pyatspi.Registry.deregisterEventListener(checked, "object:state-changed:checked")
    if not said:
        return 3
    now = int(control.getState().contains(pyatspi.STATE_CHECKED))
    print(f"{said[0]}\t{now}")
    return 0


def announced(key):
    """Presses the key, and what the program announced then."""
    said = []

    def announcement(event):
        if event.host_application is not None and event.host_application.name == "zorabo" \
                and not said:
            said.append(event.any_data)
            GLib.idle_add(pyatspi.Registry.stop)

    pyatspi.Registry.registerEventListener(announcement, "object:announcement")
    subprocess.run(["xdotool", "key", key], check=True)
    timeout = GLib.timeout_add_seconds(30, pyatspi.Registry.stop)
    if not said:
        pyatspi.Registry.start()
    GLib.source_remove(timeout)
    pyatspi.Registry.deregisterEventListener(announcement, "object:announcement")
    if not said:
        return 3
    print(said[0])
    return 0


def main(args):
    window = form()
    if args[0] == "announced":
        return announced(args[1])
    controls = [window.getChildAtIndex(i) for i in range(window.childCount)]
    command = args[0]
    if command == "tree":
        for control in controls:
            print("\t".join([str(int(control.getRole())), control.name,
                             indexes(control, pyatspi.RELATION_LABELLED_BY, controls),
                             indexes(control, pyatspi.RELATION_LABEL_FOR, controls),
                             actions(control)]))
        return 0
    control = controls[int(args[1])]
    if command == "action":
        action = control.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == args[2]:
                return 0 if action.doAction(i) else 1
        return 1
    if command == "heard":
        return heard(control, args[2])
    if command == "read":
        print(read(control))
        return 0
    if command == "set-text":
        control.queryEditableText().setTextContents(args[2])
        return 0
    text = control.queryText()
    if command == "text":
        print(text.getText(0, -1))
        return 0
    if command == "word-at-end":
        word, start, end = text.getTextAtOffset(text.characterCount,
                                                pyatspi.TEXT_BOUNDARY_WORD_START)
        print(f"{word}\t{start}\t{end}")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
