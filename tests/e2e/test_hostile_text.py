"""A valid data file whose texts are made to jam the renderer: a task titled with one letter and
a million combining marks (its note a letter and 300 000 marks) and a birthday whose title ends
in 100 000 line breaks (blanks pass the title rule). The window comes up, shows the items with
their marks tamed, stays usable (sections, the editor), and the file is left as it was.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_hostile_text.py
"""
import datetime
import json
import os
import re

import pytest

import atspi_helpers as h
from kelmo_session import SHEET_TITLE, private_environment, private_folders

MARK = "\u0301"
SHOWN_TITLE = "a" + MARK * 8


def _document(today):
    def item(serial, kind, title, day, note=""):
        return {
            "createdAt": 787000000.0 + serial,
            "day": {"year": day.year, "month": day.month, "day": day.day},
            "id": f"00000000-0000-4000-8000-{serial:012d}",
            "important": False,
            "kind": kind,
            "note": note,
            "remind": False,
            "title": title,
            "updatedAt": 787000000.0 + serial,
        }
    return {
        "items": [
            item(1, "task", "a" + MARK * 1_000_000, today, note="n" + "\u0308" * 300_000),
            item(2, "task", "买菜", today),
            item(3, "birthday", "妈妈" + "\n" * 100_000, today.replace(year=1962)),
        ],
        "schema": 1,
    }


@pytest.fixture
def kelmo(tmp_path):
    folders = private_folders(tmp_path)
    data = folders["data"] / "data.json"
    data.write_text(json.dumps(_document(datetime.date.today()), ensure_ascii=False),
                    encoding="utf-8")
    original = data.read_bytes()
    with h.App(env=private_environment(folders)) as app:
        main = h.window(app.acc, "栖页", role="frame")
        h.activate(main)
        yield app, main
    assert data.read_bytes() == original


def test_hostile_texts_show_tamed_and_the_window_stays_usable(kelmo):
    app, main = kelmo
    # The day's agenda lists both tasks; the hostile title is named with its marks tamed.
    h.find(main, "push button", "完成" + SHOWN_TITLE)
    h.find(main, "push button", "完成买菜")
    # The birthday's blank lines are cut short, with an ellipsis.
    h.find(main, "push button", re.compile("^妈妈\n+…的更多操作$"), unique=False)
    art = os.environ.get("HARNESS_ARTIFACTS")
    if art:
        h.screenshot(os.path.join(art, "hostile-text-calendar.png"))

    h.click(h.find(main, "push button", "小事"))
    title = h.find(main, "push button", SHOWN_TITLE)
    h.find(main, "push button", "完成买菜")

    # The editor opens on it, its fields tamed, and closes again.
    h.click(title)
    sheet = h.window(app.acc, SHEET_TITLE, role="dialog")
    h.wait_text(h.find(sheet, "text", "事项名称"), SHOWN_TITLE)
    h.wait_text(h.find(sheet, "text", "备注"), "n" + "\u0308" * 8)
    if art:
        h.screenshot(os.path.join(art, "hostile-text-editor.png"))
    h.key("Escape")
    h.wait_gone(sheet)

    h.click(h.find(main, "push button", "纪念日"))
    h.find(main, "push button", re.compile("^妈妈\n+…的更多操作$"))
