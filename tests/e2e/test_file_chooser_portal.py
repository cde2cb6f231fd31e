"""Where the desktop has a file chooser portal, the calendar files' commands ask it instead of
showing the toolkit's dialog: the portal's choice is used, its cancel does nothing.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_file_chooser_portal.py
"""
import json
import os
import pathlib
import re
import select
import subprocess
import sys

import pytest

import atspi_helpers as h
from conftest import _register_pid
from kelmo_session import private_environment, private_folders

HERE = pathlib.Path(__file__).resolve().parent


@pytest.fixture(scope="module")
def session(tmp_path_factory):
    root = tmp_path_factory.mktemp("portal")
    folders = private_folders(root)
    target = root / "来自门户.ics"
    portal = subprocess.Popen([sys.executable, str(HERE / "fake_file_chooser_portal.py"),
                               str(target)], stdout=subprocess.PIPE, text=True,
                              start_new_session=True)
    _register_pid(portal.pid)
    try:
        ready, _, _ = select.select([portal.stdout], [], [], 15)
        assert ready and portal.stdout.readline().strip() == "ready", "portal"
        with h.App(env=private_environment(folders)) as app:
            main = h.window(app.acc, "栖页", role="frame")
            h.activate(main)
            yield app, main, portal, target
    finally:
        h.stop_process_group(portal)


def _next_request(portal, timeout=15):
    ready, _, _ = select.select([portal.stdout], [], [], timeout)
    assert ready, "no request reached the portal"
    return json.loads(portal.stdout.readline())


def test_export_asks_the_portal_and_writes_where_it_says(session):
    app, main, portal, target = session
    h.activate(main)
    h.mouse_click(h.find(main, "menu item", re.compile(r"^文件")))
    h.mouse_click(h.find(main, "menu item", "导出为日历文件…"))
    request = _next_request(portal)
    assert request["method"] == "SaveFile"
    assert request["title"] == "导出为日历文件"
    assert request["current_name"] == "栖页.ics"
    assert request["modal"] is True
    assert re.match(r"^x11:[0-9a-f]+$", request["parent"]), request["parent"]
    assert request["filters"][0][0] == "日历文件"
    assert "*.ics" in request["filters"][0][1]
    text = h.wait_for(lambda: target.exists() and target.read_bytes().decode("utf-8"),
                      what="the file the portal chose")
    assert text.startswith("BEGIN:VCALENDAR\r\n")
    # No dialog of the toolkit's own came up.
    assert not [w for w in (app.acc.getChildAtIndex(i) for i in range(app.acc.childCount))
                if w is not None and w.getRoleName() == "dialog" and h.is_showing(w)]
