"""Another program changes data.json while the application runs: the window shows the change and
says so, a change made in the window keeps what the other program wrote, a removed file leaves
the window as it was until the next change recreates it, and a file that no longer loads is
never written over.

Run under the end-to-end driver:
    ../shared/e2e/run-harness.sh BUILD/src/app/kelmo tests/e2e/test_outside_changes.py
"""
import json
import os
import time
import uuid

import pytest

import atspi_helpers as h
from kelmo_session import Kelmo, private_environment, private_folders


def task(title):
    return {"createdAt": 700000000, "id": str(uuid.uuid4()).upper(), "important": False,
            "kind": "task", "note": "", "remind": False, "title": title,
            "updatedAt": 700000000}


def write_elsewhere(path, items):
    """Saves as careful programs do: a whole new file renamed over the old one."""
    temporary = path.with_name(path.name + ".other")
    temporary.write_text(json.dumps({"items": items, "schema": 1}, ensure_ascii=False,
                                    indent=2), encoding="utf-8")
    os.replace(temporary, path)


@pytest.fixture(scope="module")
def kelmo(tmp_path_factory):
    folders = private_folders(tmp_path_factory.mktemp("kelmo"))
    write_elsewhere(folders["data"] / "data.json", [task("交房租"), task("买菜")])
    with h.App(env=private_environment(folders)) as app:
        session = Kelmo(app, folders)
        session.focus_main()
        session.in_section("小事")
        h.find(session.main, "push button", "完成交房租")
        yield session


def toast(kelmo, text):
    """Waits for the feedback toast to say `text`: a notification named by its message."""
    return h.wait_for(lambda: h.find_all(kelmo.main, "notification", text),
                      what=f"the toast saying {text}")[0]


def shot(name, toast_shown=None):
    art = os.environ.get("HARNESS_ARTIFACTS")
    if art:
        if toast_shown is not None:
            # The toast slides in; the picture waits until it rests.
            seen = []

            def resting():
                seen.append(toast_shown.queryComponent().getExtents(h.pyatspi.DESKTOP_COORDS))
                return len(seen) > 1 and seen[-1] == seen[-2]
            h.wait_for(resting, what="the toast to rest")
        h.screenshot(os.path.join(art, name))


def test_change_elsewhere_shows_and_is_said(kelmo):
    items = kelmo.items()
    items[0]["title"] = "交房租和水电"
    items.append(task("取快递"))
    write_elsewhere(kelmo.data_file, items)

    shown = toast(kelmo, "已载入在别处所做的更改")
    shot("outside-change-loaded.png", shown)
    h.find(kelmo.main, "push button", "完成交房租和水电")
    h.find(kelmo.main, "push button", "完成取快递")
    assert not h.find_all(kelmo.main, "push button", "完成交房租")


def test_new_item_keeps_what_was_written_elsewhere(kelmo):
    kelmo.focus_main()
    h.key("ctrl+n")
    sheet = kelmo.sheet()
    title = kelmo.sheet_field(sheet)
    h.wait_for(lambda: title.getState().contains(h.pyatspi.STATE_FOCUSED),
               what="focus in the title field")
    h.type_text("周末爬山")
    h.wait_text(title, "周末爬山")

    # Changed elsewhere just before the save: the save goes onto what the file holds now.
    items = kelmo.items()
    items[1]["title"] = "买菜和水果"
    items.append(task("还书"))
    write_elsewhere(kelmo.data_file, items)
    h.key("Return")
    h.wait_gone(sheet)

    stored = kelmo.wait_items(lambda items: len(items) == 5, "five items")
    assert [i["title"] for i in stored] == ["交房租和水电", "买菜和水果", "取快递", "还书",
                                            "周末爬山"]
    h.find(kelmo.main, "push button", "完成买菜和水果")
    h.find(kelmo.main, "push button", "完成还书")


def test_removed_file_keeps_the_list_until_the_next_change(kelmo):
    before = [i["title"] for i in kelmo.items()]
    kelmo.data_file.unlink()

    shown = toast(kelmo, "数据文件已在别处删除，下次更改时会重新创建")
    shot("outside-removal.png", shown)
    h.find(kelmo.main, "push button", "完成还书")
    time.sleep(1)  # nothing to wait for: the file must simply not come back on its own
    assert not kelmo.data_file.exists()

    kelmo.focus_main()
    h.click(h.find(kelmo.main, "push button", "完成还书"))
    toast(kelmo, "已重新创建数据文件")
    stored = kelmo.wait_items(lambda items: any("completedAt" in i for i in items),
                              "the file recreated with the completed task")
    assert [i["title"] for i in stored] == before


def test_file_that_no_longer_loads_is_left_alone_until_repaired(kelmo):
    good = kelmo.data_file.read_bytes()
    half = good[: len(good) // 2]
    temporary = kelmo.data_file.with_name("data.json.other")
    temporary.write_bytes(half)
    os.replace(temporary, kelmo.data_file)

    alert = h.window(kelmo.acc, "未能完成操作")
    text = " ".join(a.name for a in h.find_all(alert, "label"))
    assert "本地数据未能读取，原文件已保留。" in text, text
    shot("outside-unreadable-alert.png")
    h.click(h.find(alert, "push button", "知道了"))
    h.wait_gone(alert)
    new_button = h.find(kelmo.main, "push button", "新建", unique=False)
    assert not new_button.getState().contains(h.pyatspi.STATE_ENABLED)
    h.find(kelmo.main, "push button", "完成买菜和水果")  # still shown
    assert kelmo.data_file.read_bytes() == half

    temporary.write_bytes(good)
    os.replace(temporary, kelmo.data_file)
    shown = toast(kelmo, "数据文件已恢复，可以继续编辑")
    shot("outside-readable-again.png", shown)
    h.wait_for(lambda: new_button.getState().contains(h.pyatspi.STATE_ENABLED),
               what="the new-item button enabled again")


def test_alert_of_a_half_written_file_goes_once_it_is_whole(kelmo):
    good = kelmo.data_file.read_bytes()
    # A long write in place, read while half done.
    kelmo.data_file.write_bytes(good[: len(good) // 2])
    alert = h.window(kelmo.acc, "未能完成操作")
    text = " ".join(a.name for a in h.find_all(alert, "label"))
    assert "本地数据未能读取，原文件已保留。" in text, text

    kelmo.data_file.write_bytes(good)
    toast(kelmo, "数据文件已恢复，可以继续编辑")
    h.wait_gone(alert)


def open_editor_on(kelmo, title):
    kelmo.focus_main()
    kelmo.in_section("小事")
    h.click(h.find(kelmo.main, "push button", title))
    sheet = kelmo.sheet()
    h.find(sheet, "label", "编辑记录")
    h.wait_text(kelmo.sheet_field(sheet), title)
    return sheet


def test_open_editor_keeps_what_was_changed_elsewhere(kelmo):
    sheet = open_editor_on(kelmo, "周末爬山")
    title = kelmo.sheet_field(sheet)
    h.focus(title)
    h.key("End")
    h.type_text("和野餐")
    h.wait_text(title, "周末爬山和野餐")

    # Elsewhere, meanwhile: a note, the mark and a date; the fields the user has not touched
    # show them at once.
    items = kelmo.items()
    hike = next(i for i in items if i["title"] == "周末爬山")
    hike.update(note="带上水", important=True, day={"year": 2031, "month": 5, "day": 17})
    write_elsewhere(kelmo.data_file, items)
    h.wait_text(h.find(sheet, "text", "备注"), "带上水")
    shot("outside-change-in-open-editor.png")

    h.focus(title)
    h.key("Return")
    h.wait_gone(sheet)
    stored = kelmo.wait_items(
        lambda items: any(i["title"] == "周末爬山和野餐" for i in items), "the user's title")
    hike = next(i for i in stored if i["id"] == hike["id"])
    assert hike["note"] == "带上水"
    assert hike["important"] is True
    assert hike["day"] == {"year": 2031, "month": 5, "day": 17}


def test_open_editor_says_the_item_was_removed_elsewhere(kelmo):
    sheet = open_editor_on(kelmo, "买菜和水果")
    items = [i for i in kelmo.items() if i["title"] != "买菜和水果"]
    write_elsewhere(kelmo.data_file, items)
    h.find(sheet, "label", "这一项已在别处删除。保存会把它重新加入。")
    shot("outside-removal-in-open-editor.png")

    h.focus(kelmo.sheet_field(sheet))
    h.key("Return")
    h.wait_gone(sheet)
    toast(kelmo, "已保存；这一项曾在别处删除，现已重新加入")
    stored = kelmo.wait_items(lambda items: any(i["title"] == "买菜和水果" for i in items),
                              "the item stored again")
    assert [i["title"] for i in stored] == [i["title"] for i in items] + ["买菜和水果"]
