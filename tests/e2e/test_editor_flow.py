"""The item editor in the running application: create, edit, complete and delete items through
the window, as a user would (keyboard and pointer, Chinese text included), and check
"data.json" after each step. Also: the reminder reaches the notification service once
notifications are on, and a data file that stops loading keeps the open sheet and its text.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_editor_flow.py
"""
import datetime
import os
import re
import shutil
import subprocess

import pytest

import atspi_helpers as h
from kelmo_session import APP_ID, Kelmo, private_environment, private_folders

DATE_TEXT = re.compile(r"^(\d+)年(\d+)月(\d+)日$")


@pytest.fixture(scope="module")
def kelmo(tmp_path_factory, notification_server):
    folders = private_folders(tmp_path_factory.mktemp("kelmo"))
    with h.App(env=private_environment(folders)) as app:
        session = Kelmo(app, folders)
        session.focus_main()
        yield session


@pytest.fixture(autouse=True)
def evidence_on_failure(request):
    """A screenshot and the application's accessibility tree when a step fails, taken before
    the application is stopped."""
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


def visible_windows(kelmo):
    """The application's X windows that are on screen now."""
    pid = kelmo.main.get_process_id()
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=30)
    return set(found.stdout.split())


# ---------------------------------------------------------------- the steps
def test_new_task_from_ctrl_n_validates_then_saves_with_return(kelmo):
    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    h.find(sheet, "label", "记下一件事")
    title = kelmo.sheet_field(sheet)
    # The title field has the keyboard as soon as the sheet is on screen.
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")

    h.key("Return")  # empty title: the sheet stays and says why
    h.find(sheet, "label", "标题不能为空")
    assert h.is_showing(sheet)
    assert not kelmo.data_file.exists()

    h.type_text("买牛奶和面包")
    h.wait_text(title, "买牛奶和面包")
    _shot("editor-new-task.png")
    h.key("Return")
    h.wait_gone(sheet)

    items = kelmo.wait_items(lambda items: len(items) == 1, "one item")
    task = items[0]
    assert task["title"] == "买牛奶和面包"
    assert task["kind"] == "task"
    assert "day" not in task and task["remind"] is False and task["important"] is False

    kelmo.in_section("小事")
    h.find(kelmo.main, "push button", "完成买牛奶和面包")


def test_escape_discards_the_draft(kelmo):
    kelmo.focus_main()
    before = kelmo.items()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    h.wait_text(kelmo.sheet_field(sheet), "")
    h.type_text("不要了")
    h.wait_text(kelmo.sheet_field(sheet), "不要了")
    h.key("Escape")
    h.wait_gone(sheet)
    assert kelmo.items() == before


def test_birthday_with_reminder_is_pending_once_notifications_are_on(kelmo):
    kelmo.focus_main()
    h.click(h.find(kelmo.main, "menu item", "新建生日", showing=False))
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("外婆")
    h.wait_text(title, "外婆")

    # Move the birthday off today, so that its next 09:00 lies ahead whatever the hour:
    # Tab into the date field (year), Tab to the month, Tab to the day, then one day back
    # (a year ahead) or, on the first of a month, one day on.
    date_field = h.find(sheet, "spin button", "出生日期")
    start = DATE_TEXT.match(h.read_text(date_field))
    assert start, h.read_text(date_field)
    h.key("Tab", "Tab", "Tab", "Down" if int(start.group(3)) > 1 else "Up")
    h.wait_for(lambda: h.read_text(date_field) != start.group(0), what="the date to change")
    y, m, d = map(int, DATE_TEXT.match(h.read_text(date_field)).groups())

    h.click(h.find(sheet, "check box", "更多"))
    h.click(h.find(sheet, "check box", "当天 09:00 提醒"))
    # Reminded three days ahead as well: the pop-up beside the box, named 提前提醒, opened
    # with the pointer, two entries down.
    ahead = h.find(sheet, "combo box", "提前提醒")
    h.mouse_click(ahead)
    # The pop-up's list shows only while it is up.
    h.wait_for(lambda: h.find_all(ahead, "list"), what="the pop-up of 提醒时间 to open")
    h.key("Down", "Down", "Return")
    h.wait_for(lambda: not h.find_all(ahead, "list"), what="the pop-up of 提醒时间 to close")
    permission = h.find(sheet, "push button", "开启系统通知")
    _shot("editor-birthday-more.png")
    h.click(permission)
    h.wait_for(lambda: not h.find_all(sheet, "push button", "开启系统通知"),
               what="the permission button to go once notifications are on")
    h.click(h.find(sheet, "push button", "保存"))
    h.wait_gone(sheet)

    items = kelmo.wait_items(lambda items: any(i["title"] == "外婆" for i in items),
                             "the birthday")
    birthday = next(i for i in items if i["title"] == "外婆")
    assert birthday["kind"] == "birthday"
    assert birthday["day"] == {"year": y, "month": m, "day": d}
    assert birthday["remind"] is True
    assert birthday["remindAhead"] == 3

    def pending(identifier):
        def probe():
            for request in kelmo.pending_reminders():
                if request.get("identifier") == identifier:
                    return request
            return None
        return probe
    request = h.wait_for(pending(birthday["id"]),
                         what="the reminder among the pending requests")
    assert request["title"] == "今天有人过生日"
    assert request["body"] == "外婆"
    assert request["trigger"]["hour"] == 9 and request["trigger"]["minute"] == 0
    assert (request["trigger"]["month"], request["trigger"]["day"]) == (m, d)

    ahead_request = h.wait_for(pending(birthday["id"] + "#ahead-3"),
                               what="the reminder three days ahead")
    assert ahead_request["title"] == "3 天后：生日"
    assert ahead_request["body"] == "外婆"
    assert ahead_request["userInfo"] == {"itemID": birthday["id"]}
    trigger = ahead_request["trigger"]
    assert (trigger["hour"], trigger["minute"]) == (9, 0)
    # Three days before an occurrence of the birthday.
    counted = datetime.date(trigger["year"], trigger["month"], trigger["day"]) \
        + datetime.timedelta(days=3)
    assert (counted.month, counted.day) == (m, d)


def test_edit_changes_the_stored_item_in_place(kelmo):
    kelmo.focus_main()
    before = {i["id"]: i for i in kelmo.items()}
    task_id = next(i["id"] for i in before.values() if i["title"] == "买牛奶和面包")
    kelmo.in_section("小事")
    h.click(h.find(kelmo.main, "push button", "买牛奶和面包"))

    sheet = kelmo.sheet()
    h.find(sheet, "label", "编辑记录")
    title = kelmo.sheet_field(sheet)
    h.wait_text(title, "买牛奶和面包")
    h.focus(title)
    h.key("ctrl+a")
    h.type_text("周末买菜")
    h.wait_text(title, "周末买菜")
    h.click(h.find(sheet, "check box", "重要"))
    h.key("Return")
    h.wait_gone(sheet)

    items = kelmo.wait_items(
        lambda items: any(i["id"] == task_id and i["title"] == "周末买菜" for i in items),
        "the renamed task")
    assert [i["id"] for i in items] == list(before)  # same items, same order
    task = next(i for i in items if i["id"] == task_id)
    assert task["important"] is True
    assert task["createdAt"] == before[task_id]["createdAt"]
    assert task["updatedAt"] >= before[task_id]["updatedAt"]


def test_complete_then_delete_through_the_row(kelmo):
    kelmo.focus_main()
    kelmo.in_section("小事")
    task_id = next(i["id"] for i in kelmo.items() if i["title"] == "周末买菜")
    h.click(h.find(kelmo.main, "push button", "完成周末买菜"))
    kelmo.wait_items(
        lambda items: any(i["id"] == task_id and "completedAt" in i for i in items),
        "the task completed")

    kelmo.in_section("已完成")
    windows_before = visible_windows(kelmo)
    h.click(h.find(kelmo.main, "push button", "周末买菜的更多操作"))
    # Qt 6.4 does not expose an open pop-up menu over AT-SPI, but the menu is a window of its
    # own; once it shows, walk it with the keyboard as a user would: Up from no selection lands
    # on the last entry, "删除".
    h.wait_for(lambda: visible_windows(kelmo) - windows_before, what="the row's menu to open")
    h.key("Up", "Return")
    confirmation = h.wait_for(lambda: kelmo.other_window_with("push button", "删除"),
                              what="the delete confirmation")
    h.find(confirmation, "label", "删除“周末买菜”？")
    h.click(h.find(confirmation, "push button", "删除"))
    items = kelmo.wait_items(lambda items: all(i["id"] != task_id for i in items),
                             "the task removed")
    assert [i["title"] for i in items] == ["外婆"]


def test_data_file_that_stops_loading_keeps_the_sheet_and_its_text(kelmo):
    kelmo.focus_main()
    before = kelmo.data_file.read_bytes()
    kelmo.in_section("小事")
    # The top bar's button (the empty list below offers one too; breadth-first, it comes first).
    h.click(h.find(kelmo.main, "push button", "新建", unique=False))
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("先写下来")
    h.wait_text(title, "先写下来")

    # A folder where the data file belongs: the file no longer loads, so nothing is written
    # until it does; the sheet and its text stay.
    kelmo.data_file.unlink()
    kelmo.data_file.mkdir()
    try:
        alert = h.window(kelmo.acc, "未能完成操作")
        text = " ".join(a.name for a in h.find_all(alert, "label"))
        assert "本地数据未能读取，原文件已保留。" in text, text
        _shot("editor-data-file-unreadable.png")
        h.click(h.find(alert, "push button", "知道了"))
        h.wait_gone(alert)
        assert h.is_showing(sheet)
        h.wait_text(kelmo.sheet_field(sheet), "先写下来")
        save = h.find(sheet, "push button", "保存")
        h.wait_for(lambda: not save.getState().contains(h.pyatspi.STATE_ENABLED),
                   what="saving disabled")
    finally:
        shutil.rmtree(kelmo.data_file)
        kelmo.data_file.write_bytes(before)

    # Back in place: saving works again, and the text goes into the file.
    h.wait_for(lambda: save.getState().contains(h.pyatspi.STATE_ENABLED),
               what="saving enabled again")
    h.focus(kelmo.sheet_field(sheet))
    h.key("Return")
    h.wait_gone(sheet)
    kelmo.wait_items(lambda items: any(i["title"] == "先写下来" for i in items),
                     "the draft saved")


def test_settings_window_follows_the_state_and_stores_the_appearance(kelmo):
    kelmo.focus_main()
    h.click(h.find(kelmo.main, "push button", "设置"))
    settings = h.wait_for(lambda: kelmo.other_window_with("label", "外观"),
                          what="the settings window")
    # Notifications were turned on from the editor earlier: no button, the text instead.
    h.find(settings, "label", "已开启")
    assert not h.find_all(settings, "push button", "开启系统通知")

    # Granting notifications also turned on the start at login: a valid entry that starts
    # this very binary in the background. The switch takes it away and puts it back.
    entry = kelmo.folders["config"] / "autostart" / f"{APP_ID}.desktop"
    at_login = h.find(settings, "check box", "登录后在后台运行")
    assert at_login.getState().contains(h.pyatspi.STATE_CHECKED)
    assert entry.exists()
    assert oct(entry.stat().st_mode & 0o777) == "0o600"
    subprocess.run(["desktop-file-validate", str(entry)], check=True)
    text = entry.read_text(encoding="utf-8")
    binary = os.path.realpath(kelmo.app.binary)
    assert f'\nExec="{binary}" --background\n' in text, text
    h.click(at_login)
    h.wait_for(lambda: not entry.exists(), what="the autostart entry removed")
    h.click(at_login)
    h.wait_for(entry.exists, what="the autostart entry back")
    h.find(settings, "push button", "打开本地目录")
    h.find(settings, "label", "栖页 1.0.0 · 数据仅保存在这台电脑")

    # The pop-up is named by its label; its option is its value.
    choice = h.find(settings, "combo box", "外观")
    h.activate(settings)
    h.focus(choice)
    h.key("End")  # the last option, "深色"

    def stored_dark():
        for conf in kelmo.folders["config"].rglob("*.conf"):
            if "appearance=dark" in conf.read_text(encoding="utf-8", errors="replace"):
                return True
        return False
    h.wait_for(stored_dark, what="appearance=dark in the preferences store")
    _shot("settings-dark.png")

    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    h.type_text("深色里的一件事")
    h.wait_text(kelmo.sheet_field(sheet), "深色里的一件事")
    _shot("editor-dark.png")
    h.key("Escape")
    h.wait_gone(sheet)


def test_return_in_the_note_breaks_the_line_and_ctrl_return_saves(kelmo):
    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("两行备注")
    h.wait_text(title, "两行备注")
    h.click(h.find(sheet, "check box", "更多"))
    note = h.find(sheet, "text", "备注")
    h.focus(note)
    h.type_text("一")
    h.key("Return")
    h.type_text("二")
    h.wait_text(note, "一\n二")
    assert h.is_showing(sheet)
    h.key("ctrl+Return")
    h.wait_gone(sheet)
    items = kelmo.wait_items(lambda items: any(i["title"] == "两行备注" for i in items),
                             "the task with its note")
    assert next(i for i in items if i["title"] == "两行备注")["note"] == "一\n二"
