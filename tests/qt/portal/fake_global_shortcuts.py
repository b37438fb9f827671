#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A desktop's side of the global shortcuts portal, small enough for tests: the portal service forwards a client's
# sessions and bindings here. What it answers is set through its control interface:
#   SetAnswer(s)          "accept" (the default), "decline" (the user cancelled) or "fail" (response 2)
#   SetSettled(s)         the trigger description it reports; empty echoes the preferred trigger
#   Activate(s) -> u      Activated, then Deactivated, for that id in every open session, bound there or not;
#                         gives the number of sessions
#   Hold(b)               true: sessions asked for from now on are answered only when it is called with false
#   HeldSessions() -> u   sessions waiting for that
#   LastBinding() -> (sss) the id, description and preferred trigger of the last shortcut bound
#   OpenSessions() -> u   sessions created and not closed
# Usage: fake_global_shortcuts.py BUS_NAME
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
SESSION = "org.freedesktop.impl.portal.Session"
CONTROL = "org.quillrun.test.FakeShortcuts"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
CONTROL_PATH = "/org/quillrun/test"


class Session(dbus.service.Object):
    def __init__(self, backend, bus, path):
        super().__init__(bus, path)
        self.backend = backend
        self.path = path
        self.shortcuts = []

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.backend.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.sessions = {}
        self.answer = "accept"
        self.settled = ""
        self.last_binding = ("", "", "")
        self.holding = False
        self.held = []

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def CreateSession(self, handle, session_handle, app_id, options, reply, error):
        def answer():
            self.sessions[str(session_handle)] = Session(self, self.bus, session_handle)
            reply(dbus.UInt32(0), dbus.Dictionary({"session_handle": dbus.String(session_handle)}, signature="sv"))
        if self.holding:
            self.held.append(answer)
        else:
            answer()

    @dbus.service.method(IMPL, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        if self.answer == "decline":
            return dbus.UInt32(1), dbus.Dictionary({}, signature="sv")
        if self.answer == "fail":
            return dbus.UInt32(2), dbus.Dictionary({}, signature="sv")
        session = self.sessions.get(str(session_handle))
        bound = []
        for shortcut_id, properties in shortcuts:
            description = str(properties.get("description", ""))
            preferred = str(properties.get("preferred_trigger", ""))
            self.last_binding = (str(shortcut_id), description, preferred)
            trigger = self.settled or preferred
            bound.append(dbus.Struct((shortcut_id, dbus.Dictionary(
                {"description": dbus.String(description), "trigger_description": dbus.String(trigger)},
                signature="sv")), signature="sa{sv}"))
        if session is not None:
            session.shortcuts = [str(shortcut_id) for shortcut_id, _ in shortcuts]
        return dbus.UInt32(0), dbus.Dictionary(
            {"shortcuts": dbus.Array(bound, signature="(sa{sv})")}, signature="sv")

    @dbus.service.method(IMPL, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        session = self.sessions.get(str(session_handle))
        ids = session.shortcuts if session is not None else []
        listed = [dbus.Struct((shortcut_id, dbus.Dictionary({}, signature="sv")), signature="sa{sv}")
                  for shortcut_id in ids]
        return dbus.UInt32(0), dbus.Dictionary(
            {"shortcuts": dbus.Array(listed, signature="(sa{sv})")}, signature="sv")

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, backend):
        super().__init__(bus, CONTROL_PATH)
        self.backend = backend

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetAnswer(self, answer):
        if answer not in ("accept", "decline", "fail"):
            raise dbus.exceptions.DBusException("unknown answer " + answer)
        self.backend.answer = str(answer)

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetSettled(self, trigger):
        self.backend.settled = str(trigger)

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def Hold(self, holding):
        self.backend.holding = bool(holding)
        if not holding:
            held, self.backend.held = self.backend.held, []
            for answer in held:
                answer()

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def HeldSessions(self):
        return dbus.UInt32(len(self.backend.held))

    @dbus.service.method(CONTROL, in_signature="s", out_signature="u")
    def Activate(self, shortcut_id):
        stamp = dbus.UInt64(int(time.monotonic() * 1000))
        empty = dbus.Dictionary({}, signature="sv")
        for path in self.backend.sessions:
            self.backend.Activated(dbus.ObjectPath(path), shortcut_id, stamp, empty)
            self.backend.Deactivated(dbus.ObjectPath(path), shortcut_id, stamp, empty)
        return dbus.UInt32(len(self.backend.sessions))

    @dbus.service.method(CONTROL, in_signature="", out_signature="sss")
    def LastBinding(self):
        return self.backend.last_binding

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def OpenSessions(self):
        return dbus.UInt32(len(self.backend.sessions))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    control = Control(bus, backend)
    # The name last, once every object answers; both live as long as the loop runs.
    name = dbus.service.BusName(sys.argv[1], bus, do_not_queue=True)
    loop = GLib.MainLoop()
    loop.run()
    return control, name


if __name__ == "__main__":
    main()
