"""A minimal desktop notification server (org.freedesktop.Notifications) on the session bus,
so that the application can be granted notification permission under the test harness.

Run as a separate process: it prints "ready" once it owns the name and logs each Notify call
as one JSON line on stdout.
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>
"""

_next_id = [0]


def _call(connection, sender, path, interface, method, params, invocation):
    if method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "kelmo-e2e", "1.0", "1.2")))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "sound"],)))
    elif method == "Notify":
        _next_id[0] += 1
        app, _, _, summary, body = params.unpack()[:5]
        print(json.dumps({"app": app, "summary": summary, "body": body}), flush=True)
        invocation.return_value(GLib.Variant("(u)", (_next_id[0],)))
    else:
        invocation.return_value(None)


def main():
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    loop = GLib.MainLoop()

    def acquired(connection, name):
        print("ready", flush=True)

    def bus_ready(connection, name):
        connection.register_object("/org/freedesktop/Notifications", node.interfaces[0],
                                   _call, None, None)

    def lost(connection, name):
        print("lost", flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                     Gio.BusNameOwnerFlags.NONE, bus_ready, acquired, lost)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
