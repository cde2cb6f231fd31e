"""Calendar files in the running application, as a user would use them: 文件 → 导入日历文件…,
a path typed into the file dialog, the preview, 导入; then 文件 → 导出为日历文件… to a new file.
Checks "data.json" and the written file after each step.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_calendar_files.py
"""
import json
import os
import re

import pytest

import atspi_helpers as h
from kelmo_session import private_environment, private_folders

FAMILY = (
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Family//Family//EN\r\n"
    "BEGIN:VEVENT\r\nUID:grandma@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:外婆生日\r\nDTSTART;VALUE=DATE:19400312\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:wedding@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:爸妈结婚纪念日\r\nDTSTART;VALUE=DATE:19880501\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:call@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:周末视频\r\nDTSTART:20240106T200000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n"
)


@pytest.fixture(scope="module")
def session(tmp_path_factory):
    root = tmp_path_factory.mktemp("calendar-files")
    folders = private_folders(root)
    folders["files"] = root / "files"
    folders["files"].mkdir()
    with h.App(env=private_environment(folders)) as app:
        main = h.window(app.acc, "栖页", role="frame")
        h.activate(main)
        yield app, main, folders


def _items(folders):
    with open(folders["data"] / "data.json", encoding="utf-8") as f:
        return json.load(f)["items"]


def _choose_in_file_menu(main, entry):
    h.activate(main)
    # The menu bar's titles are menu items too; the entries show once the menu is open.
    h.mouse_click(h.find(main, "menu item", re.compile(r"^文件")))
    h.mouse_click(h.find(main, "menu item", entry))


def _type_path_in_file_dialog(app, title, path):
    dialog = h.window(app.acc, title, role="dialog")
    # The toolkit's dialog, in Chinese whatever LANG says.
    h.find(dialog, "label", re.compile(r"^文件名称"), unique=False)
    # The file name field has the keyboard when the dialog opens; a whole path is accepted.
    h.key("ctrl+a")
    h.type_text(str(path))
    h.key("Return")
    h.wait_gone(dialog)


def _shot(name):
    art = os.environ.get("HARNESS_ARTIFACTS")
    if art:
        h.screenshot(os.path.join(art, name))


def test_import_shows_the_preview_then_stores(session):
    app, main, folders = session
    calendar = folders["files"] / "family.ics"
    calendar.write_text(FAMILY, encoding="utf-8")

    # Return on a focused 取消 cancels: nothing is imported.
    _choose_in_file_menu(main, "导入日历文件…")
    _type_path_in_file_dialog(app, "导入日历文件", calendar)
    preview = h.window(app.acc, "导入日历文件", role="dialog")
    h.find(preview, "label", "将导入 2 项")
    h.focus(h.find(preview, "push button", "取消"))
    h.key("Return")
    h.wait_gone(preview)
    assert not (folders["data"] / "data.json").exists()

    _choose_in_file_menu(main, "导入日历文件…")
    _type_path_in_file_dialog(app, "导入日历文件", calendar)

    preview = h.window(app.acc, "导入日历文件", role="dialog")
    h.find(preview, "label", "将导入 2 项")
    # Each reason on a line of its own.
    h.find(preview, "label", "另有 1 项无法导入，已略过：\n· 按周重复且不结束的日程 1 项")
    _shot("import-preview.png")
    assert not (folders["data"] / "data.json").exists()
    h.click(h.find(preview, "push button", "导入"))
    h.wait_gone(preview)

    items = h.wait_for(lambda: (folders["data"] / "data.json").exists() and _items(folders),
                       what="data.json with the imported items")
    assert {(i["title"], i["kind"]) for i in items} == {("外婆生日", "birthday"),
                                                       ("爸妈结婚纪念日", "anniversary")}


def test_export_writes_every_item(session):
    app, main, folders = session
    target = folders["files"] / "栖页导出.ics"
    _choose_in_file_menu(main, "导出为日历文件…")
    _type_path_in_file_dialog(app, "导出为日历文件", target)

    text = h.wait_for(lambda: target.exists() and target.read_bytes().decode("utf-8"),
                      what="the exported file")
    assert text.startswith("BEGIN:VCALENDAR\r\n")
    for item in _items(folders):
        assert f"SUMMARY:{item['title']}\r\n" in text
        assert f"UID:{item['id']}\r\n" in text
