"""The 农历 in the running application: a birthday entered by its lunar date is stored as its
Gregorian day with "calendar": "chinese" and shown by its lunar date; the preference "显示农历"
in the settings window is stored and takes the lunar lines off the month grid.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_lunar_flow.py
"""
import json
import re

import pytest

import atspi_helpers as h
from kelmo_session import SHEET_TITLE, private_environment, private_folders

GREGORIAN_LINE = re.compile(r"^公历 (\d+)年(\d+)月(\d+)日$")
# "12月17日 今天", followed by " 初九" or the like while the 农历 is shown.
TODAY_CELL = re.compile(r"^\d+月\d+日 今天( \S+)?$")


@pytest.fixture(scope="module")
def kelmo(tmp_path_factory):
    folders = private_folders(tmp_path_factory.mktemp("kelmo"))
    with h.App(env=private_environment(folders)) as app:
        main = h.window(app.acc, "栖页", role="frame")
        h.activate(main)
        yield app, main, folders


def _items(folders):
    try:
        with open(folders["data"] / "data.json", encoding="utf-8") as f:
            return json.load(f)["items"]
    except (OSError, ValueError):
        return None


def _today_cell(main):
    return h.find(main, "push button", pred=lambda a: TODAY_CELL.match(a.name or ""))


def test_birthday_entered_by_its_lunar_date(kelmo):
    app, main, folders = kelmo
    h.activate(main)
    h.click(h.find(main, "menu item", "新建生日", showing=False))
    sheet = h.window(app.acc, SHEET_TITLE, role="dialog")
    title = h.find(sheet, "text", "事项名称")
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("奶奶")
    h.wait_text(title, "奶奶")

    h.click(h.find(sheet, "check box", "农历"))
    year = h.find(sheet, "spin button", "农历年")
    h.focus(year)
    h.key("ctrl+a")
    h.type_text("1965")
    h.key("Tab")  # to the month: the last one, 腊月
    h.key("End")
    h.key("Tab")  # to the day: the first one, 初一
    h.key("Home")
    line = h.wait_for(
        lambda: next((a for a in h.find_all(sheet, "label")
                      if GREGORIAN_LINE.match(a.name or "") and "12月23日" in a.name), None),
        what="the Gregorian day of 1965 腊月初一")
    y, m, d = map(int, GREGORIAN_LINE.match(line.name).groups())
    h.click(h.find(sheet, "push button", "保存"))
    h.wait_gone(sheet)

    items = h.wait_for(lambda: _items(folders), what="data.json")
    birthday = items[0]
    assert birthday["kind"] == "birthday"
    assert birthday["calendar"] == "chinese"
    assert birthday["day"] == {"year": y, "month": m, "day": d} == \
        {"year": 1965, "month": 12, "day": 23}

    # The list names it by its lunar date, before the day it next falls on.
    h.click(h.find(main, "push button", "纪念日"))
    h.find(main, "label", pred=lambda a: (a.name or "").startswith("农历腊月初一 "))


def test_settings_switch_hides_the_lunar_lines(kelmo):
    app, main, folders = kelmo
    h.activate(main)
    h.click(h.find(main, "push button", "日历"))
    assert TODAY_CELL.match(_today_cell(main).name).group(1), "a lunar line on today's cell"

    h.click(h.find(main, "push button", "设置"))

    def settings_window():
        for i in range(app.acc.childCount):
            w = app.acc.getChildAtIndex(i)
            if w is not None and w.getRoleName() != "frame" and h.is_showing(w) \
                    and h.find_all(w, "check box", "显示农历"):
                return w
        return None
    settings = h.wait_for(settings_window, what="the settings window")
    toggle = h.find(settings, "check box", "显示农历")
    assert toggle.getState().contains(h.pyatspi.STATE_CHECKED)
    h.click(toggle)

    def stored_off():
        for conf in folders["config"].rglob("*.conf"):
            if "lunarCalendar=off" in conf.read_text(encoding="utf-8", errors="replace"):
                return True
        return False
    h.wait_for(stored_off, what="lunarCalendar=off in the preferences store")
    h.wait_for(lambda: TODAY_CELL.match(_today_cell(main).name).group(1) is None,
               what="today's cell without its lunar line")
