"""Coming back and leaving, with the real application under a window manager: a second start
always ends with a usable window of 栖页 in front taking the keys (also when the main window was
closed and the settings window minimised, or the editor sheet was minimised with its window while
another program had the keyboard); Ctrl+Q quits from any window, the open editor included,
writing nothing; closing the main window where there is no tray says once, in a desktop
notification, that 栖页 keeps running and how to quit.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_reopen_and_quit.py
"""
import contextlib
import json
import os
import pathlib
import select
import signal
import subprocess

import pytest

import atspi_helpers as h
from kelmo_session import SHEET_TITLE


# ---------------------------------------------------------------- one instance on its own folders
class Instance:
    def __init__(self, app, env, folders):
        self.app = app
        self.acc = app.acc
        self.env = env
        self.folders = folders

    @property
    def pid(self):
        return self.app.proc.pid

    @property
    def data_file(self):
        return self.folders["data"] / "data.json"

    def main(self):
        return h.window(self.acc, "栖页", role="frame")

    def sheet(self):
        return h.window(self.acc, SHEET_TITLE, role="dialog")

    def settings(self):
        def probe():
            for i in range(self.acc.childCount):
                w = self.acc.getChildAtIndex(i)
                if w is not None and w.name == "设置" and h.is_showing(w):
                    return w
            return None
        return h.wait_for(probe, what="the settings window")

    def x_window(self, acc):
        """The X window on screen that shows this top-level accessible: the one of this
        process with its title and its size (the sheet has the main window's title)."""
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                              str(self.pid), "--name", f"^{acc.name}$"],
                             capture_output=True, text=True, timeout=30).stdout.split()
        _, _, width, height = acc.queryComponent().getExtents(h.pyatspi.DESKTOP_COORDS)
        matching = [w for w in out if _size(w) == (width, height)]
        assert len(matching) == 1, (out, width, height)
        return matching[0]

    def minimise(self, acc):
        window = self.x_window(acc)
        subprocess.run(["xdotool", "windowminimize", "--sync", window], check=True, timeout=30)
        h.wait_for(lambda: not _viewable(window), what=f"{h.describe(acc)} minimised")

    def start_again(self):
        """A second start: it hands the request over and ends."""
        second = subprocess.run([os.environ["HARNESS_APP_BIN"]], env=self.env,
                                capture_output=True, text=True, timeout=30)
        assert second.returncode == 0, second.stderr

    def open_editor(self):
        """Ctrl+N in the main window; the sheet, once its title field has the keyboard."""
        h.activate(self.main())
        h.key("ctrl+n")
        sheet = self.sheet()
        title = h.find(sheet, "text", "事项名称")
        h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
                   what="focus in the title field")
        return sheet, title

    def wait_active(self, acc):
        h.wait_for(lambda: acc.getState().contains(h.pyatspi.STATE_ACTIVE),
                   what=f"{h.describe(acc)} active")


def _xwininfo(window_id):
    return subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                          timeout=30).stdout


def _viewable(window_id):
    return "IsViewable" in _xwininfo(window_id)


def _size(window_id):
    fields = dict(line.strip().split(": ", 1) for line in _xwininfo(window_id).splitlines()
                  if ": " in line)
    return int(fields.get("Width", -1)), int(fields.get("Height", -1))


@contextlib.contextmanager
def instance(tmp_path, stored=None):
    folders = {name: tmp_path / name for name in ("data", "state", "config", "runtime")}
    for path in folders.values():
        path.mkdir()
    os.chmod(folders["runtime"], 0o700)
    if stored is not None:
        (folders["data"] / "data.json").write_text(json.dumps(stored), encoding="utf-8")
    env = dict(os.environ, KELMO_DATA_DIR=str(folders["data"]),
               XDG_STATE_HOME=str(folders["state"]), XDG_CONFIG_HOME=str(folders["config"]),
               XDG_RUNTIME_DIR=str(folders["runtime"]))
    with h.App(env=env) as app:
        yield Instance(app, env, folders)


@contextlib.contextmanager
def another_program():
    """A window of another program that takes the keyboard."""
    proc = subprocess.Popen(["xmessage", "-title", "another program", "another program"],
                            start_new_session=True)
    try:
        def window():
            # Xt programs do not state their process id; the title is unique here.
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^another program$"],
                                 capture_output=True, text=True, timeout=30).stdout.split()
            return out[0] if out else None
        wid = h.wait_for(window, what="the other program's window")
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=True, timeout=30)
        yield wid
    finally:
        h.stop_process_group(proc)


STORED = {"schema": 1, "items": [{
    "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "kind": "task", "title": "交房租",
    "important": False, "remind": False, "note": "",
    "createdAt": 700000000, "updatedAt": 700000000}]}


# ---------------------------------------------------------------- coming back
def test_second_start_brings_the_main_window_back_past_a_minimised_settings_window(tmp_path):
    with instance(tmp_path) as kelmo:
        main = kelmo.main()
        h.activate(main)
        h.key("ctrl+comma")
        settings = kelmo.settings()
        kelmo.minimise(settings)
        h.activate(main)
        h.key("alt+F4")
        h.wait_gone(main)

        kelmo.start_again()
        kelmo.wait_active(kelmo.main())
        # It takes the keys: Ctrl+N opens the editor with the title field focused.
        kelmo.open_editor()


def test_second_start_gives_the_minimised_sheet_the_keys(tmp_path):
    with instance(tmp_path) as kelmo:
        kelmo.open_editor()
        kelmo.minimise(kelmo.main())
        with another_program():
            kelmo.start_again()
            sheet = kelmo.sheet()
            kelmo.wait_active(sheet)
            h.type_text("abc")
            h.wait_text(h.find(sheet, "text", "事项名称"), "abc")
            h.key("Escape")
            h.wait_gone(sheet)
        assert not kelmo.data_file.exists()


def _session_bus_call(method, arguments):
    """A call on the running 栖页 through the session bus, as the launcher makes it."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync("org.kelmo.Kelmo", "/org/kelmo/Kelmo", "org.freedesktop.Application",
                         method, arguments, None, Gio.DBusCallFlags.NONE, 30000, None)


def _bus_owner_pid():
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.kelmo.Kelmo",)),
                          None, Gio.DBusCallFlags.NONE, 30000, None)
    return reply.unpack()[0]


def _gone(pid):
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return True
    return stat.rsplit(") ", 1)[1].startswith("Z")


def test_the_launcher_starts_it_through_the_session_bus(tmp_path):
    """DBusActivatable: the launcher asks the bus, which starts the program its service file
    names; the window comes, and a later start finds that instance."""
    from gi.repository import GLib
    folders = {name: tmp_path / name for name in ("data", "state", "config")}
    for path in folders.values():
        path.mkdir()
    # The bus starts programs with its own environment: the folders of this test and what the
    # driver needs go on the command line.
    command = ["/usr/bin/env", f"KELMO_DATA_DIR={folders['data']}",
               f"XDG_STATE_HOME={folders['state']}", f"XDG_CONFIG_HOME={folders['config']}",
               f"DISPLAY={os.environ['DISPLAY']}", "QT_QPA_PLATFORM=xcb", "QT_ACCESSIBILITY=1",
               "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", os.environ["HARNESS_APP_BIN"],
               "--gapplication-service"]
    service = pathlib.Path(os.environ["HARNESS_DIR"]) / "dbus-services" / "org.kelmo.Kelmo.service"
    service.write_text("[D-BUS Service]\nName=org.kelmo.Kelmo\nExec=" + " ".join(command) + "\n",
                       encoding="utf-8")
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.ReloadConfig"],
                   check=True, capture_output=True, timeout=30)
    pid = None
    try:
        _session_bus_call("Activate", GLib.Variant("(a{sv})", ({},)))
        pid = _bus_owner_pid()
        acc = h.find_app(pid=pid, timeout=30)
        main = h.window(acc, "栖页", role="frame")
        h.wait_for(lambda: h.is_showing(main), what="the main window")

        # A later start of the same user's session finds the instance the bus started.
        env = dict(os.environ, KELMO_DATA_DIR=str(folders["data"]),
                   XDG_STATE_HOME=str(folders["state"]), XDG_CONFIG_HOME=str(folders["config"]))
        second = subprocess.run([os.environ["HARNESS_APP_BIN"]], env=env, capture_output=True,
                                text=True, timeout=30)
        assert second.returncode == 0 and second.stderr == "", second.stderr
        assert _bus_owner_pid() == pid

        _session_bus_call("ActivateAction", GLib.Variant("(sava{sv})", ("quit", [], {})))
        h.wait_for(lambda: _gone(pid), what="栖页 to quit")
        pid = None
    finally:
        service.unlink()
        if pid is not None:
            os.kill(pid, signal.SIGTERM)


# ---------------------------------------------------------------- leaving
@pytest.mark.parametrize("where", ["editor", "settings"])
def test_ctrl_q_quits_from_any_window_writing_nothing(tmp_path, where):
    with instance(tmp_path, STORED) as kelmo:
        before = kelmo.data_file.read_bytes()
        if where == "editor":
            _, title = kelmo.open_editor()
            h.type_text("不要了")
            h.wait_text(title, "不要了")
        else:
            h.activate(kelmo.main())
            h.key("ctrl+comma")
            kelmo.wait_active(kelmo.settings())
        h.key("ctrl+q")
        assert kelmo.app.proc.wait(timeout=20) == 0
        assert kelmo.data_file.read_bytes() == before


# ---------------------------------------------------------------- the notice without a tray
def _next_notification(server, timeout=15):
    ready, _, _ = select.select([server.stdout], [], [], timeout)
    assert ready, "no notification"
    return json.loads(server.stdout.readline())


def test_closing_without_a_tray_says_once_that_kelmo_keeps_running(tmp_path,
                                                                     notification_server):
    with instance(tmp_path) as kelmo:
        main = kelmo.main()
        h.activate(main)
        h.key("alt+F4")
        h.wait_gone(main)
        notice = _next_notification(notification_server)
        assert notice["app"] == "栖页"
        assert notice["summary"] == "栖页仍在后台运行"
        assert "Ctrl+Q" in notice["body"] and "“文件 → 退出”" in notice["body"]
        assert kelmo.app.proc.poll() is None  # still running, for the reminders

        def remembered():
            for conf in kelmo.folders["config"].rglob("*.conf"):
                if "backgroundNoticeShown=true" in conf.read_text(encoding="utf-8"):
                    return True
            return False
        h.wait_for(remembered, what="the notice remembered in the preferences")

        kelmo.start_again()
        main = kelmo.main()
        kelmo.wait_active(main)
