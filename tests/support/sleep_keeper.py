#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop's keeper of idle sleep, of the test's own, on the session bus it is started on.

    sleep_keeper.py gnome          as GNOME's session manager and screen saver, which the
                                      desktop portal's GTK backend needs to inhibit suspend
    sleep_keeper.py screen-saver   as org.freedesktop.ScreenSaver

Prints "ready" once it owns its name, then one line for each inhibit asked for,
"inhibit COOKIE FLAGS REASON" (FLAGS 0 where the interface has none), each let go
of, "release COOKIE", and each let go of because its client left the bus, "gone COOKIE".
"""
import sys

from gi.repository import Gio, GLib

SESSION_MANAGER = (
    "org.gnome.SessionManager",
    "/org/gnome/SessionManager",
    """<node><interface name="org.gnome.SessionManager">
         <method name="Inhibit">
           <arg type="s" direction="in"/><arg type="u" direction="in"/>
           <arg type="s" direction="in"/><arg type="u" direction="in"/>
           <arg type="u" direction="out"/></method>
         <method name="Uninhibit"><arg type="u" direction="in"/></method>
       </interface></node>""",
)
# The screen saver here only says that it is not active.
GNOME_SCREEN_SAVER = (
    "org.gnome.ScreenSaver",
    "/org/gnome/ScreenSaver",
    """<node><interface name="org.gnome.ScreenSaver">
         <method name="GetActive"><arg type="b" direction="out"/></method>
       </interface></node>""",
)
SCREEN_SAVER = (
    "org.freedesktop.ScreenSaver",
    "/org/freedesktop/ScreenSaver",
    """<node><interface name="org.freedesktop.ScreenSaver">
         <method name="Inhibit">
           <arg type="s" direction="in"/><arg type="s" direction="in"/>
           <arg type="u" direction="out"/></method>
         <method name="UnInhibit"><arg type="u" direction="in"/></method>
       </interface></node>""",
)
SERVICES = {"gnome": [SESSION_MANAGER, GNOME_SCREEN_SAVER], "screen-saver": [SCREEN_SAVER]}

held = {}  # cookie: the unique bus name of the client that holds it
next_cookie = [1]


def say(line):
    print(line, flush=True)


def client_left(connection, sender, path, interface, signal, parameters):
    name, _, new_owner = parameters.unpack()
    if new_owner:
        return
    for cookie in [c for c, client in held.items() if client == name]:
        del held[cookie]
        say(f"gone {cookie}")


def called(connection, sender, path, interface, method, parameters, invocation):
    arguments = parameters.unpack()
    if method == "GetActive":
        invocation.return_value(GLib.Variant("(b)", (False,)))
    elif method == "Inhibit":
        cookie = next_cookie[0]
        next_cookie[0] += 1
        held[cookie] = sender
        if len(arguments) == 4:
            _, _, reason, flags = arguments
        else:
            (_, reason), flags = arguments, 0
        say(f"inhibit {cookie} {flags} {reason}")
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        (cookie,) = arguments
        if held.pop(cookie, None) is not None:
            say(f"release {cookie}")
        invocation.return_value(None)


def main():
    services = SERVICES[sys.argv[1]]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, client_left)
    owned = []

    def acquired(*_):
        owned.append(True)
        if len(owned) == len(services):
            say("ready")

    for name, path, xml in services:
        bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], called)
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                       acquired, lambda *_: sys.exit(1))
    GLib.MainLoop().run()


main()
