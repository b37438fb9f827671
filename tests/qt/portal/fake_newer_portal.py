#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The client's side of a newer desktop portal, as far as global shortcuts go: it has the host Registry, refuses a
# session to a connection that registered no app id, and refuses a second registration of one connection. Sessions
# and bindings are accepted at once, each shortcut bound to its preferred trigger. Its control interface:
#   RegisteredIds() -> as   the app ids registered, in order
#   Activate(s) -> u        Activated for that id in every open session; gives the number of sessions
# Usage: fake_newer_portal.py
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REGISTRY = "org.freedesktop.host.portal.Registry"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.quillrun.test.FakePortal"
CONTROL_PATH = "/org/quillrun/test"


def sender_part(sender):
    return sender.lstrip(":").replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, portal, bus, path):
        super().__init__(bus, path)
        self.portal = portal
        self.path = path
        self.shortcuts = []

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.sessions.pop(self.path, None)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.app_ids = {}
        self.registered = []
        self.sessions = {}

    def respond(self, sender, options, response, results):
        path = "%s/request/%s/%s" % (PORTAL_PATH, sender_part(sender), options["handle_token"])
        request = Request(self.bus, path)

        def send():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        # The answer follows the call's reply, as a portal's does.
        GLib.idle_add(send)
        return dbus.ObjectPath(path)

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="", sender_keyword="sender")
    def Register(self, app_id, options, sender):
        if sender in self.app_ids:
            raise dbus.exceptions.DBusException("Connection already associated with an application ID",
                                                name="org.freedesktop.portal.Error.Failed")
        self.app_ids[sender] = str(app_id)
        self.registered.append(str(app_id))

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender):
        if not self.app_ids.get(sender):
            raise dbus.exceptions.DBusException("An app id is required",
                                                name="org.freedesktop.portal.Error.NotAllowed")
        path = "%s/session/%s/%s" % (PORTAL_PATH, sender_part(sender), options["session_handle_token"])
        self.sessions[path] = Session(self, self.bus, path)
        return self.respond(sender, options, 0, {"session_handle": dbus.String(path)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session_handle, shortcuts, parent_window, options, sender):
        session = self.sessions.get(str(session_handle))
        if session is None:
            raise dbus.exceptions.DBusException("No such session", name="org.freedesktop.portal.Error.NotFound")
        bound = []
        for shortcut_id, properties in shortcuts:
            session.shortcuts.append(str(shortcut_id))
            bound.append(dbus.Struct((shortcut_id, dbus.Dictionary({
                "description": properties.get("description", dbus.String("")),
                "trigger_description": properties.get("preferred_trigger", dbus.String("")),
            }, signature="sv")), signature="sa{sv}"))
        return self.respond(sender, options, 0, {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, CONTROL_PATH)
        self.portal = portal

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def RegisteredIds(self):
        return dbus.Array(self.portal.registered, signature="s")

    @dbus.service.method(CONTROL, in_signature="s", out_signature="u")
    def Activate(self, shortcut_id):
        stamp = dbus.UInt64(int(time.monotonic() * 1000))
        for path in self.portal.sessions:
            self.portal.Activated(dbus.ObjectPath(path), shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))
        return dbus.UInt32(len(self.portal.sessions))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    control = Control(bus, portal)
    name = dbus.service.BusName(PORTAL_NAME, bus, do_not_queue=True)
    GLib.MainLoop().run()
    return control, name


if __name__ == "__main__":
    main()
