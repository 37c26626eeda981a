#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keepers of idle sleep of the test's own, on the session bus it is started on, and what
the desktops' own keepers hold.

    sleep_keeper.py portal              as a desktop portal that grants every inhibit
    sleep_keeper.py portal FILE         the same, answering only once FILE exists
    sleep_keeper.py screen-saver        as org.freedesktop.ScreenSaver
    sleep_keeper.py screen-saver FILE   the same, answering only once FILE exists
    sleep_keeper.py gnome-held          prints what GNOME's session manager holds
    sleep_keeper.py xfce-held           prints what XFCE's power manager holds

A keeper prints "ready" once it owns its name, then one line for each inhibit asked for,
"asked ID FLAGS REASON" (FLAGS 0 where the interface has none), for each granted,
"inhibit ID FLAGS REASON", each let go of, "release ID", and each let go of because its
client left the bus, "gone ID". The portal answers with its Response before its reply to
the call, as a portal may; a request closed before its Response is let go of too.

What is held is printed one inhibit a line, "APP FLAGS REASON" (FLAGS 0 and REASON "-"
where the service does not say), nothing when none is.
"""
import os
import sys

from gi.repository import Gio, GLib

PORTAL = (
    "org.freedesktop.portal.Desktop",
    "/org/freedesktop/portal/desktop",
    """<node><interface name="org.freedesktop.portal.Inhibit">
         <method name="Inhibit">
           <arg type="s" direction="in"/><arg type="u" direction="in"/>
           <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
       </interface></node>""",
)
REQUEST = """<node><interface name="org.freedesktop.portal.Request">
               <method name="Close"/>
               <signal name="Response"><arg type="u"/><arg type="a{sv}"/></signal>
             </interface></node>"""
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

held = {}  # id: the unique bus name of the client that holds it
requests = {}  # the portal's request path: its registration id
next_cookie = [1]
bus = None


def say(line):
    print(line, flush=True)


def client_left(connection, sender, path, interface, signal, parameters):
    name, _, new_owner = parameters.unpack()
    if new_owner:
        return
    for key in [k for k, client in held.items() if client == name]:
        forget(key)
        say(f"gone {key}")


def forget(key):
    del held[key]
    if key in requests:
        bus.unregister_object(requests.pop(key))


def grant(key, sender, flags, reason):
    held[key] = sender
    say(f"inhibit {key} {flags} {reason}")


def request_called(connection, sender, path, interface, method, parameters, invocation):
    if path in held and held[path] == sender:
        forget(path)
        say(f"release {path}")
    invocation.return_value(None)


def portal_called(answer_file):
    waiting = []  # the requests made and not answered: (client, handle, flags, reason)

    def answer():
        if answer_file and not os.path.exists(answer_file):
            return True
        for sender, handle, flags, reason in waiting:
            if handle in held:  # not closed since
                say(f"inhibit {handle} {flags} {reason}")
                bus.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                                GLib.Variant("(ua{sv})", (0, {})))
        waiting.clear()
        return not answer_file

    if answer_file:
        GLib.timeout_add(20, answer)

    def called(connection, sender, path, interface, method, parameters, invocation):
        _, flags, options = parameters.unpack()
        client = sender[1:].replace(".", "_")
        handle = f"/org/freedesktop/portal/desktop/request/{client}/{options['handle_token']}"
        say(f"asked {handle} {flags} {options['reason']}")
        requests[handle] = connection.register_object(
            handle, Gio.DBusNodeInfo.new_for_xml(REQUEST).interfaces[0], request_called)
        held[handle] = sender
        waiting.append((sender, handle, flags, options["reason"]))
        answer()
        invocation.return_value(GLib.Variant("(o)", (handle,)))

    return called


def screen_saver_called(answer_file):
    waiting = []

    def answer():
        if answer_file and not os.path.exists(answer_file):
            return True
        for sender, reason, invocation in waiting:
            cookie = next_cookie[0]
            next_cookie[0] += 1
            grant(cookie, sender, 0, reason)
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        waiting.clear()
        return not answer_file

    if answer_file:
        GLib.timeout_add(20, answer)

    def called(connection, sender, path, interface, method, parameters, invocation):
        if method == "Inhibit":
            _, reason = parameters.unpack()
            say(f"asked - 0 {reason}")
            waiting.append((sender, reason, invocation))
            answer()
            return
        (cookie,) = parameters.unpack()
        if held.get(cookie) == sender:
            forget(cookie)
            say(f"release {cookie}")
        invocation.return_value(None)

    return called


def keep(name, path, xml, called):
    global bus
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, client_left)
    bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], called)
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda *_: say("ready"), lambda *_: sys.exit(1))
    GLib.MainLoop().run()


def call(connection, name, path, interface, method):
    return connection.call_sync(name, path, interface, method, None, None,
                                Gio.DBusCallFlags.NONE, 5000, None).unpack()


def gnome_held():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION)
    manager = "org.gnome.SessionManager"
    (paths,) = call(connection, manager, "/org/gnome/SessionManager", manager, "GetInhibitors")
    for path in paths:
        def get(what):
            return call(connection, manager, path, manager + ".Inhibitor", what)[0]
        say(f"{get('GetAppId')} {get('GetFlags')} {get('GetReason')}")


def xfce_held():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION)
    inhibit = ("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
               "org.freedesktop.PowerManagement.Inhibit")
    if call(connection, *inhibit, "HasInhibit")[0]:
        for app in call(connection, *inhibit, "GetInhibitors")[0]:
            say(f"{app} 0 -")


def main():
    what = sys.argv[1]
    if what == "portal":
        keep(*PORTAL, portal_called(sys.argv[2] if len(sys.argv) > 2 else None))
    elif what == "screen-saver":
        keep(*SCREEN_SAVER, screen_saver_called(sys.argv[2] if len(sys.argv) > 2 else None))
    elif what == "gnome-held":
        gnome_held()
    else:
        xfce_held()


main()
