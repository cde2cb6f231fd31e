"""The keyboard and the screen reader in the running application: Return and Space on every
button, the month grid's keys, the search field's keys, the menus' keys and the row's menus,
where the keyboard goes with Tab; and the names and roles assistive technologies read for the
settings window, the sheet, the pop-ups, the switches and the toast.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_keys_and_names.py
"""
import datetime
import os
import re
import subprocess

import pytest

import atspi_helpers as h
from kelmo_session import SHEET_TITLE, Kelmo, private_environment, private_folders

MONTH_TITLE = re.compile(r"^(\d+)年 (\d+)月$")
# A day cell: "3月15日", then " 今天" on today, then the 农历 line's text while it is shown.
DAY_CELL = re.compile(r"^(\d+)月(\d+)日( 今天)?( \S+)?$")


@pytest.fixture(scope="module")
def kelmo(tmp_path_factory, notification_server):
    folders = private_folders(tmp_path_factory.mktemp("kelmo"))
    with h.App(env=private_environment(folders)) as app:
        session = Kelmo(app, folders)
        session.focus_main()
        yield session


@pytest.fixture(autouse=True)
def evidence_on_failure(request):
    yield
    report = getattr(request.node, "report_call", None)
    art = os.environ.get("HARNESS_ARTIFACTS")
    if not (report and report.failed and art and "kelmo" in request.fixturenames):
        return
    session = request.getfixturevalue("kelmo")
    h.screenshot(os.path.join(art, f"{request.node.name}.png"))
    with open(os.path.join(art, f"{request.node.name}-tree.txt"), "w") as f:
        h.dump(session.acc, file=f)


def _shot(name):
    art = os.environ.get("HARNESS_ARTIFACTS")
    if art:
        h.screenshot(os.path.join(art, name))


def focused(root):
    """The widget under root that has the keyboard focus, once there is one."""
    def probe():
        hits = h.find_all(root, pred=lambda a: a.getState().contains(h.pyatspi.STATE_FOCUSED))
        return hits[0] if hits else None
    return h.wait_for(probe, what=f"a focused widget in {h.describe(root)}")


def month_shown(main):
    label = h.find(main, "label", MONTH_TITLE)
    year, month = map(int, MONTH_TITLE.match(label.name).groups())
    return year, month


def day_cell(main, month, day):
    return h.find(main, "push button",
                  pred=lambda a: (lambda m: m and (int(m.group(1)), int(m.group(2))) ==
                                  (month, day))(DAY_CELL.match(a.name or "")))


def cell_day(acc):
    m = DAY_CELL.match(acc.name or "")
    assert m, acc.name
    return int(m.group(1)), int(m.group(2))


def visible_windows(kelmo):
    pid = kelmo.main.get_process_id()
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=30)
    return set(found.stdout.split())


def geometry(window_id):
    """Left, top, width, height of an X window on the screen."""
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                         timeout=30).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def viewable(window_id):
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                         timeout=30).stdout
    return "IsViewable" in out


def in_calendar(kelmo):
    kelmo.focus_main()
    h.click(h.find(kelmo.main, "push button", "日历"))
    h.find(kelmo.main, "label", MONTH_TITLE)


# ---------------------------------------------------------------- the editor's keys
def test_return_on_a_focused_cancel_or_close_button_discards_the_draft(kelmo):
    for button in ("取消", "取消编辑"):
        kelmo.focus_main()
        h.key("ctrl+n")
        sheet = kelmo.sheet()
        title = kelmo.sheet_field(sheet)
        h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
                   what="focus in the title field")
        h.type_text("不要保存")
        h.wait_text(title, "不要保存")
        h.focus(h.find(sheet, "push button", button))
        h.key("Return")
        h.wait_gone(sheet)
        assert not kelmo.data_file.exists(), button


def test_return_in_the_title_and_ctrl_return_in_the_note_save(kelmo):
    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("回车保存")
    h.wait_text(title, "回车保存")
    h.key("Return")
    h.wait_gone(sheet)
    kelmo.wait_items(lambda items: [i["title"] for i in items] == ["回车保存"], "the task")

    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("带备注")
    h.wait_text(title, "带备注")
    h.click(h.find(sheet, "check box", "更多"))
    note = h.find(sheet, "text", "备注")
    h.focus(note)
    h.type_text("第一行")
    h.key("Return")  # a new line in the note, not a save
    h.type_text("第二行")
    h.wait_text(note, "第一行\n第二行")
    assert h.is_showing(sheet)
    h.key("ctrl+Return")
    h.wait_gone(sheet)
    items = kelmo.wait_items(lambda items: len(items) == 2, "the second task")
    assert next(i for i in items if i["title"] == "带备注")["note"] == "第一行\n第二行"


# ---------------------------------------------------------------- Return and Space alike
@pytest.mark.parametrize("key", ["Return", "space"])
def test_buttons_of_the_window_take_return_and_space(kelmo, key):
    in_calendar(kelmo)
    main = kelmo.main
    start = month_shown(main)

    h.focus(h.find(main, "push button", "下个月"))
    h.key(key)
    h.wait_for(lambda: month_shown(main) != start, what="the next month")
    h.focus(h.find(main, "push button", "上个月"))
    h.key(key)
    h.wait_for(lambda: month_shown(main) == start, what="the month before")
    h.focus(h.find(main, "push button", "下个月"))
    h.key(key)
    h.wait_for(lambda: month_shown(main) != start, what="the next month again")
    h.focus(h.find(main, "push button", "今天"))
    h.key(key)
    h.wait_for(lambda: month_shown(main) == start, what="today's month")

    h.focus(h.find(main, "push button", "小事"))
    h.key(key)
    h.wait_for(lambda: h.find_all(main, "label", re.compile(r" 件待办$")),
               what="the tasks section")

    h.focus(h.find(main, "push button", "新建", unique=False))
    h.key(key)
    sheet = kelmo.sheet()
    h.key("Escape")
    h.wait_gone(sheet)


# ---------------------------------------------------------------- the month grid
def test_month_grid_keys_cross_months_and_open_days(kelmo):
    in_calendar(kelmo)
    main = kelmo.main
    year, month = month_shown(main)

    # The first day of the shown month; Left goes to the last day of the month before.
    h.focus(day_cell(main, month, 1))
    h.key("Left")
    before = datetime.date(year, month, 1) - datetime.timedelta(days=1)
    h.wait_for(lambda: month_shown(main) == (before.year, before.month),
               what="the month before")
    assert cell_day(focused(main)) == (before.month, before.day)
    # The agenda shows the day the keys went to.
    h.find(main, "label", f"{before.month}月{before.day}日")
    h.key("Right")
    h.wait_for(lambda: month_shown(main) == (year, month), what="back to the month")
    assert cell_day(focused(main)) == (month, 1)

    # Down by a week, then Home and End: the week's first and last days within the month.
    h.key("Down")
    h.wait_for(lambda: cell_day(focused(main)) == (month, 8), what="a week on")
    monday = datetime.date(year, month, 8)
    monday -= datetime.timedelta(days=monday.weekday())
    h.key("Home")
    h.wait_for(lambda: cell_day(focused(main)) == (month, monday.day), what="the week's start")
    h.key("End")
    h.wait_for(lambda: cell_day(focused(main)) == (month, monday.day + 6), what="the week's end")

    # PageDown and PageUp turn the month, keeping the day.
    h.key("Home", "Next")
    after = (year + month // 12, month % 12 + 1)
    h.wait_for(lambda: month_shown(main) == after, what="the next month by PageDown")
    assert cell_day(focused(main)) == (after[1], monday.day)
    h.key("Prior")
    h.wait_for(lambda: month_shown(main) == (year, month), what="the month by PageUp")
    assert cell_day(focused(main)) == (month, monday.day)

    # Return opens the day: its agenda.
    h.key("Right", "Return")
    shown = monday + datetime.timedelta(days=1)
    h.find(main, "label", f"{shown.month}月{shown.day}日")
    _shot("keys-month-grid.png")

    # A double click on a day starts an item on that day.
    cell = day_cell(main, month, 20)
    x, y = h.center(cell)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2",
                    "--delay", "80", "1"], check=True, timeout=30)
    sheet = kelmo.sheet()
    h.find(sheet, "label", "记下一件事")
    date = h.find(sheet, "spin button", "日期")
    h.wait_text(date, f"{year}年{month}月20日")
    h.key("Escape")
    h.wait_gone(sheet)


# ---------------------------------------------------------------- search
def test_ctrl_f_and_escape_in_the_search_field(kelmo):
    kelmo.focus_main()
    kelmo.in_section("小事")
    main = kelmo.main
    field = h.find(main, "text", "搜索日程")
    assert not field.getState().contains(h.pyatspi.STATE_FOCUSED)
    h.key("ctrl+f")
    h.wait_for(lambda: field.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="the focus in the search field")
    h.type_text("回车")
    h.wait_text(field, "回车")
    h.find(main, "push button", "回车保存")
    assert not h.find_all(main, "push button", "带备注")
    # The clear button shows with text, at the field's right end, and clears it.
    x, y, width, height = field.queryComponent().getExtents(h.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width - 8), str(y + height // 2),
                    "click", "1"], check=True, timeout=30)
    h.wait_text(field, "")
    h.find(main, "push button", "带备注")

    h.type_text("xyz")
    h.wait_text(field, "xyz")
    h.key("Escape")  # clears, keeps the field
    h.wait_text(field, "")
    h.find(main, "push button", "带备注")
    assert field.getState().contains(h.pyatspi.STATE_FOCUSED)
    h.key("Escape")  # leaves it
    h.wait_for(lambda: not field.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="the field to lose the focus")


# ---------------------------------------------------------------- menus
def test_f10_and_alt_letters_open_the_menus(kelmo):
    kelmo.focus_main()
    main = kelmo.main
    assert h.find_all(main, "menu item", "文件(F)", showing=False)
    assert h.find_all(main, "menu item", "日程(R)", showing=False)
    for keys in (("F10",), ("alt+f",), ("alt+r",)):
        windows_before = visible_windows(kelmo)
        h.key(*keys)
        h.wait_for(lambda: visible_windows(kelmo) - windows_before, what=f"a menu from {keys}")
        h.key("Escape", "Escape")
        h.wait_for(lambda: not (visible_windows(kelmo) - windows_before),
                   what=f"the menu from {keys} to close")


def test_row_menu_opens_inside_the_window_and_on_right_click(kelmo):
    kelmo.focus_main()
    kelmo.in_section("小事")
    main = kelmo.main
    button = h.find(main, "push button", "回车保存的更多操作")
    assert button.description == "更多操作"
    main_window = geometry(kelmo_x_window(kelmo))

    windows_before = visible_windows(kelmo)
    h.mouse_click(button)
    menu = h.wait_for(lambda: next(iter(visible_windows(kelmo) - windows_before), None),
                      what="the row's menu")
    left, top, width, height = geometry(menu)
    assert main_window[0] <= left and left + width <= main_window[0] + main_window[2], \
        (main_window, (left, top, width, height))
    _shot("keys-row-menu.png")
    h.key("Escape")
    h.wait_for(lambda: not viewable(menu), what="the menu to close")

    # The same entries on a right click on the row: the first is 编辑.
    windows_before = visible_windows(kelmo)
    h.mouse_click(h.find(main, "push button", "回车保存"), button=3)
    h.wait_for(lambda: visible_windows(kelmo) - windows_before, what="the context menu")
    h.key("Down", "Return")
    sheet = kelmo.sheet()
    h.find(sheet, "label", "编辑记录")
    h.wait_text(kelmo.sheet_field(sheet), "回车保存")
    h.key("Escape")
    h.wait_gone(sheet)


def kelmo_x_window(kelmo):
    pid = kelmo.main.get_process_id()
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "^栖页$"], capture_output=True, text=True,
                         timeout=30).stdout.split()
    assert len(out) == 1, out
    return out[0]


# ---------------------------------------------------------------- where Tab goes
def test_tab_reaches_only_named_controls(kelmo):
    in_calendar(kelmo)
    main = kelmo.main
    # The calendar's scrolling column is no Tab stop of its own.
    for pane in h.find_all(main, "scroll pane"):
        assert not pane.getState().contains(h.pyatspi.STATE_FOCUSABLE) or pane.name, \
            h.describe(pane)
    h.focus(h.find(main, "push button", "日历"))
    seen = []
    for _ in range(30):
        h.key("Tab")
        h.wait_for(lambda: focused(main) is not None, what="a focused widget")
        now = focused(main)
        seen.append((now.getRoleName(), now.name))
        assert now.name, seen
        assert now.getRoleName() not in ("scroll pane", "filler", "panel"), seen
    # Past the month's controls into the grid.
    assert any(DAY_CELL.match(name or "") for _, name in seen), seen


# ---------------------------------------------------------------- names
def test_settings_window_and_its_controls_are_named(kelmo):
    kelmo.focus_main()
    h.click(h.find(kelmo.main, "push button", "设置"))
    settings = h.window(kelmo.acc, "设置", role="dialog")
    appearance = h.find(settings, "combo box", "外观")
    assert appearance.getState().contains(h.pyatspi.STATE_FOCUSABLE)
    h.find(settings, "push button", "开启系统通知")
    h.find(settings, "check box", "显示农历")
    _shot("names-settings.png")
    h.activate(settings)
    h.key("ctrl+w")
    h.wait_gone(settings)


def test_sheet_and_lunar_pickers_are_named(kelmo):
    kelmo.focus_main()
    h.click(h.find(kelmo.main, "menu item", "新建生日", showing=False))
    sheet = h.window(kelmo.acc, "记下一件事", role="dialog")
    assert SHEET_TITLE.match(sheet.name)
    # The date field's calendar pop-up, opened by its arrow, is read within the sheet.
    date = h.find(sheet, "spin button", "出生日期")
    x, y, width, height = date.queryComponent().getExtents(h.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width - 8), str(y + height // 2),
                    "click", "1"], check=True, timeout=30)
    h.wait_for(lambda: h.find_all(sheet, "table"), what="the calendar pop-up in the sheet")
    _shot("names-date-popup.png")
    h.key("Escape")
    h.wait_for(lambda: not h.find_all(sheet, "table"), what="the pop-up to close")
    assert h.is_showing(sheet)

    h.click(h.find(sheet, "check box", "农历"))
    h.find(sheet, "combo box", "农历月")
    h.find(sheet, "combo box", "农历日")
    h.find(sheet, "spin button", "农历年")
    h.key("Escape")
    h.wait_gone(sheet)


def test_turning_notifications_on_is_said_and_moves_no_window(kelmo):
    kelmo.focus_main()
    h.key("ctrl+comma")
    settings = h.window(kelmo.acc, "设置", role="dialog")
    pid = kelmo.main.get_process_id()
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "^设置$"], capture_output=True, text=True,
                         timeout=30).stdout.split()
    assert len(out) == 1, out
    settings_window = out[0]
    subprocess.run(["xdotool", "windowminimize", "--sync", settings_window], check=True,
                   timeout=30)
    h.wait_for(lambda: not viewable(settings_window), what="the settings window minimised")

    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("提醒我")
    h.wait_text(title, "提醒我")
    h.click(h.find(sheet, "check box", "设置日期"))
    h.click(h.find(sheet, "check box", "更多"))
    h.click(h.find(sheet, "check box", "当天 09:00 提醒"))
    h.focus(title)
    h.click(h.find(sheet, "push button", "开启系统通知"))
    said = "通知已开启；栖页将在登录后于后台运行，以便按时提醒（可在“设置”中关闭）"
    h.wait_for(lambda: h.find_all(kelmo.main, "notification", said, showing=False) or
               any(h.find_all(kelmo.acc.getChildAtIndex(i), "notification", said,
                              showing=False) for i in range(kelmo.acc.childCount)),
               what="the toast, a notification named by what it says")
    _shot("names-notifications-on.png")
    # The settings window stays minimised and the sheet keeps the keys.
    assert not viewable(settings_window)
    assert sheet.getState().contains(h.pyatspi.STATE_ACTIVE)
    assert title.getState().contains(h.pyatspi.STATE_FOCUSED)
    h.key("Escape")
    h.wait_gone(sheet)


# ---------------------------------------------------------------- last: Ctrl+W
def test_ctrl_w_closes_the_main_window(kelmo):
    kelmo.focus_main()
    h.key("ctrl+w")
    h.wait_gone(kelmo.main)
