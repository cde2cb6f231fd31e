"""A desktop portal that offers only the file chooser (org.freedesktop.portal.FileChooser on
org.freedesktop.portal.Desktop), standing in for the desktop's own chooser.

Run as a separate process with the path to answer as its argument (an empty argument answers
"cancelled"): it prints "ready" once it owns the name, then one JSON line per request (the
method, the parent window, the title and the options it understood), and answers each request
through its Request object's Response signal, as the portal does.
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def main():
    answer = sys.argv[1] if len(sys.argv) > 1 else ""
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    loop = GLib.MainLoop()

    def call(connection, sender, path, interface, method, params, invocation):
        parent, title, options = params.unpack()
        token = options.get("handle_token", "t")
        handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)
        folder = options.get("current_folder")
        filters = options.get("filters", [])
        print(json.dumps({
            "method": method, "parent": parent, "title": title,
            "current_name": options.get("current_name"),
            "current_folder": bytes(folder).rstrip(b"\0").decode() if folder else None,
            "filters": [[name, [pattern for _, pattern in rules]] for name, rules in filters],
            "modal": options.get("modal"),
        }, ensure_ascii=False), flush=True)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if answer:
            results = {"uris": GLib.Variant("as", [GLib.filename_to_uri(answer, None)])}
            response = GLib.Variant("(ua{sv})", (0, results))
        else:
            response = GLib.Variant("(ua{sv})", (1, {}))

        def respond():
            connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                                   response)
            return False
        GLib.timeout_add(200, respond)

    def get_property(connection, sender, path, interface, name):
        return GLib.Variant("u", 3)

    def bus_ready(connection, name):
        connection.register_object("/org/freedesktop/portal/desktop", node.interfaces[0],
                                   call, get_property, None)

    def acquired(connection, name):
        print("ready", flush=True)

    def lost(connection, name):
        print("lost", flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                     Gio.BusNameOwnerFlags.NONE, bus_ready, acquired, lost)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
