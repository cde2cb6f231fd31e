"""The official holiday arrangement in the running application: February 2027 marks its days
off (休) and its worked weekend days (班) in the cells' accessible names, and 文件 →
导入节假日安排… with a next year's file, after its preview, changes the grid and keeps the file
beside the data.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_holidays.py
"""
import json
import re

import pytest

import atspi_helpers as h
from kelmo_session import private_environment, private_folders

MONTH_TITLE = re.compile(r"^(\d+)年 (\d+)月$")

# A next year's arrangement in the form other programs share.
NEXT_YEAR = {
    "year": 2028,
    "papers": ["https://www.gov.cn/"],
    "days": [
        {"name": "元旦", "date": "2028-01-01", "isOffDay": True},
        {"name": "春节", "date": "2028-01-23", "isOffDay": False},
        {"name": "春节", "date": "2028-01-26", "isOffDay": True},
        {"name": "春节", "date": "2028-01-27", "isOffDay": True},
    ],
}


@pytest.fixture(scope="module")
def session(tmp_path_factory):
    root = tmp_path_factory.mktemp("holidays")
    folders = private_folders(root)
    folders["files"] = root / "files"
    folders["files"].mkdir()
    with h.App(env=private_environment(folders)) as app:
        main = h.window(app.acc, "栖页", role="frame")
        h.activate(main)
        yield app, main, folders


def _shown_month(main):
    for label in h.find_all(main, "label"):
        match = MONTH_TITLE.match(label.name or "")
        if match:
            return int(match.group(1)), int(match.group(2))
    return None


def _has_first_of(main, month):
    prefix = f"{month}月1日"
    return h.find_all(main, "push button",
                      pred=lambda a: (a.name or "") == prefix
                      or (a.name or "").startswith(prefix + " "))


# Where the grid stands, counted from the month shown when the window first came up: the title
# is read once, then each step waits for the grid's first day of the next month.
_position = {}


def _go_to_month(main, year, month):
    h.activate(main)
    h.click(h.find(main, "push button", "日历"))
    if "shown" not in _position:
        _position["shown"] = h.wait_for(lambda: _shown_month(main), what="the month title")
    shown_year, shown_month = _position["shown"]
    steps = (year - shown_year) * 12 + (month - shown_month)
    button = h.find(main, "push button", "下个月" if steps > 0 else "上个月")
    index = shown_year * 12 + shown_month - 1
    for _ in range(abs(steps)):
        h.click(button)
        index += 1 if steps > 0 else -1
        h.wait_for(lambda: _has_first_of(main, index % 12 + 1), what="the next month")
    _position["shown"] = (year, month)


def _cell_name(main, month, day):
    prefix = f"{month}月{day}日"
    cell = h.find(main, "push button",
                  pred=lambda a: (a.name or "") == prefix or (a.name or "").startswith(prefix + " "))
    return cell.name


def test_february_2027_shows_the_arrangement(session):
    app, main, folders = session
    _go_to_month(main, 2027, 2)
    for day in range(5, 14):
        assert _cell_name(main, 2, day).endswith(" 休"), day
    assert _cell_name(main, 2, 5) == "2月5日 除夕 休"
    assert _cell_name(main, 2, 14).endswith(" 班")
    for day in (4, 15, 20, 21):
        name = _cell_name(main, 2, day)
        assert not name.endswith(" 休") and not name.endswith(" 班"), name
    _go_to_month(main, 2027, 1)
    assert _cell_name(main, 1, 31).endswith(" 班")
    assert _cell_name(main, 1, 30).endswith(" 班") is False


def test_importing_next_years_arrangement_changes_the_grid(session):
    app, main, folders = session
    path = folders["files"] / "2028.json"
    path.write_text(json.dumps(NEXT_YEAR, ensure_ascii=False), encoding="utf-8")
    _go_to_month(main, 2028, 1)
    assert not _cell_name(main, 1, 26).endswith(" 休")

    h.activate(main)
    h.mouse_click(h.find(main, "menu item", re.compile(r"^文件")))
    h.mouse_click(h.find(main, "menu item", "导入节假日安排…"))
    dialog = h.window(app.acc, "导入节假日安排", role="dialog")
    h.key("ctrl+a")
    h.type_text(str(path))
    h.key("Return")
    h.wait_gone(dialog)

    preview = h.window(app.acc, "导入节假日安排", role="dialog")
    h.find(preview, "label", "2028 年：休 3 天，调休上班 1 天")
    h.find(preview, "label", "栖页还没有 2028 年的安排，导入后日历上会标出休和班。")
    h.click(h.find(preview, "push button", "使用"))
    h.wait_gone(preview)

    h.wait_for(lambda: _cell_name(main, 1, 26).endswith(" 休"), what="1月26日 marked 休")
    assert _cell_name(main, 1, 23).endswith(" 班")
    assert _cell_name(main, 1, 1).endswith(" 休")
    kept = folders["data"] / "holidays" / "2028.json"
    assert kept.read_bytes() == path.read_bytes()
    # The data file is not touched by it.
    assert not (folders["data"] / "data.json").exists() or \
        "holidays" not in (folders["data"] / "data.json").read_text(encoding="utf-8")


def test_a_broken_file_is_refused_and_changes_nothing(session):
    app, main, folders = session
    path = folders["files"] / "broken.json"
    broken = dict(NEXT_YEAR, days=NEXT_YEAR["days"] + [NEXT_YEAR["days"][0]])
    path.write_text(json.dumps(broken, ensure_ascii=False), encoding="utf-8")
    before = (folders["data"] / "holidays" / "2028.json").read_bytes()

    h.activate(main)
    h.mouse_click(h.find(main, "menu item", re.compile(r"^文件")))
    h.mouse_click(h.find(main, "menu item", "导入节假日安排…"))
    dialog = h.window(app.acc, "导入节假日安排", role="dialog")
    h.key("ctrl+a")
    h.type_text(str(path))
    h.key("Return")
    h.wait_gone(dialog)
    h.wait_for(lambda: any("出现了两次" in (a.name or "") for a in h.find_all(main, "label"))
               or any("出现了两次" in (a.name or "")
                      for i in range(app.acc.childCount)
                      for a in h.find_all(app.acc.getChildAtIndex(i), "label")),
               what="the reason for refusing the file")
    assert (folders["data"] / "holidays" / "2028.json").read_bytes() == before
