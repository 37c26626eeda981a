#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of the history window, through the accessibility bus.

    history_probe.py    one line an accessible object of the window (in English, "Reading
                        history"), depth first: its depth, role name, name and description,
                        separated by tabs

Exits 2 when the window is not on the bus (yet).
"""
import sys

import pyatspi


def window():
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.name != "zorabo":
            continue
        for candidate in application:
            if candidate is not None and candidate.name == "Reading history":
                return candidate
    sys.exit(2)


def walk(node, depth, out):
    out.append("\t".join([str(depth), node.getRoleName(), node.name or "",
                          (node.description or "").replace("\n", " ")]))
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)


lines = []
walk(window(), 0, lines)
print("\n".join(lines))
