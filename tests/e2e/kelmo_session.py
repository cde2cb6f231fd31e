"""One running 栖页 on private folders, as the whole-application tests drive it: its windows
and its data file."""
import json
import os
import re

import atspi_helpers as h

APP_ID = "org.kelmo.Kelmo"
# The editor's sheet is named by its heading.
SHEET_TITLE = re.compile(r"^(记下一件事|编辑记录)$")


class Kelmo:
    """One running instance on private data, preferences, state and runtime folders."""

    def __init__(self, app, folders):
        self.app = app
        self.acc = app.acc
        self.folders = folders
        self.main = h.window(self.acc, "栖页", role="frame")

    # ---- files
    @property
    def data_file(self):
        return self.folders["data"] / "data.json"

    def items(self):
        with open(self.data_file, encoding="utf-8") as f:
            return json.load(f)["items"]

    def wait_items(self, predicate, what):
        """Polls data.json until predicate(items) holds; returns the items."""
        def probe():
            try:
                items = self.items()
            except (OSError, ValueError):
                return None
            return items if predicate(items) else None
        return h.wait_for(probe, what=f"data.json: {what}")

    def pending_reminders(self):
        path = self.folders["state"] / APP_ID / "notifications.json"
        try:
            with open(path, encoding="utf-8") as f:
                return json.load(f).get("pending", [])
        except (OSError, ValueError):
            return []

    # ---- windows
    def other_window_with(self, role, name):
        """A showing top-level window other than the main one that holds such a widget."""
        for i in range(self.acc.childCount):
            w = self.acc.getChildAtIndex(i)
            if w is not None and w.getRoleName() != "frame" and h.is_showing(w) \
                    and h.find_all(w, role, name):
                return w
        return None

    def focus_main(self):
        # The search for the X window can miss it while another window of ours (a toast that
        # floats above a dialog) is being mapped or destroyed; look again until it is found.
        h.wait_for(lambda: h.activate(self.main) or True, what="the main window in front")

    def sheet(self):
        return h.window(self.acc, SHEET_TITLE, role="dialog")

    def sheet_field(self, sheet):
        return h.find(sheet, "text", "事项名称")

    def in_section(self, title):
        h.click(h.find(self.main, "push button", title))
        h.wait_for(lambda: h.find_all(self.main, "label", title), what=f"section {title}")


def private_folders(root):
    """Data, state, configuration and runtime folders of its own under root."""
    folders = {name: root / name for name in ("data", "state", "config", "runtime")}
    for path in folders.values():
        path.mkdir()
    os.chmod(folders["runtime"], 0o700)
    return folders


def private_environment(folders):
    return {
        "KELMO_DATA_DIR": str(folders["data"]),
        "XDG_STATE_HOME": str(folders["state"]),
        "XDG_CONFIG_HOME": str(folders["config"]),
        "XDG_RUNTIME_DIR": str(folders["runtime"]),
    }
