#!/usr/bin/python3
"""Runs `kelmo --import-ics FILE [--yes]` as a user would, without a display: what it prints,
what it stores, the data-folder lock; and round trips of the items through calendar files, also
through a second iCalendar implementation (python3-icalendar), lunar items included."""

import argparse
import fcntl
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import icalendar

BINARY = ""

ITEMS = [
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01", "kind": "birthday", "title": "小明生日",
     "day": {"year": 2000, "month": 2, "day": 29}, "important": True, "remind": True,
     "remindAhead": 3, "note": "喜欢吃蛋糕，\n记得买花; 逗号, 分号"},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A02", "kind": "anniversary", "title": "结婚纪念日",
     "day": {"year": 2015, "month": 10, "day": 1}, "important": False, "remind": False,
     "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A03", "kind": "task", "title": "交房租",
     "day": {"year": 2024, "month": 3, "day": 10}, "important": False, "remind": True,
     "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A04", "kind": "task", "title": "取快递",
     "completedAt": 725788800.0, "important": False, "remind": False, "note": ""},
    # 八月十五 of 1950, and 闰二月初一 of 2023: lunar items, one of them in a leap month.
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A05", "kind": "birthday", "title": "奶奶生日",
     "day": {"year": 1950, "month": 9, "day": 26}, "calendar": "chinese", "important": False,
     "remind": True, "remindAhead": 7, "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A06", "kind": "anniversary", "title": "闰月纪念",
     "day": {"year": 2023, "month": 3, "day": 22}, "calendar": "chinese", "important": False,
     "remind": False, "note": "闰二月初一"},
]

# What must come back of an item; the times of creation and change are the import's own.
KEPT = ("id", "kind", "title", "day", "important", "remind", "remindAhead", "note", "calendar",
        "completedAt")


def data_file(items) -> bytes:
    stored = [dict(item, createdAt=700000000.0, updatedAt=700000100.0) for item in items]
    return json.dumps({"items": stored, "schema": 1}, ensure_ascii=False, indent=2).encode()


def run(data_dir: Path, *arguments: str) -> subprocess.CompletedProcess:
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["KELMO_DATA_DIR"] = str(data_dir)
    return subprocess.run([BINARY, *arguments], env=env, capture_output=True, timeout=120)


def kept(item):
    item = {key: item[key] for key in KEPT if key in item}
    item.setdefault("calendar", "gregorian")
    item.setdefault("remindAhead", 0)
    if item["kind"] == "task" or not item["remind"]:
        item["remindAhead"] = 0
    return item


def stored_items(data_dir: Path):
    return json.loads((data_dir / "data.json").read_text())["items"]


class ImportCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        self.source = self.root / "source"
        self.source.mkdir()
        (self.source / "data.json").write_bytes(data_file(ITEMS))
        self.target = self.root / "target"
        self.target.mkdir()
        self.file = self.root / "栖页.ics"

    def tearDown(self):
        self.folder.cleanup()

    def export(self, *options):
        result = run(self.source, "--export-ics", str(self.file), *options)
        self.assertEqual(result.returncode, 0, result.stderr.decode())

    def import_into_target(self, path: Path):
        result = run(self.target, "--import-ics", str(path), "--yes")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stdout.decode()

    def assert_same_items(self):
        came_back = sorted((kept(item) for item in stored_items(self.target)),
                           key=lambda item: item["id"])
        self.assertEqual(came_back, sorted((kept(item) for item in ITEMS),
                                           key=lambda item: item["id"]))

    def test_preview_imports_nothing_without_yes(self):
        self.export()
        result = run(self.target, "--import-ics", str(self.file))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout.decode().splitlines(),
                         ["将导入 6 项", "  小事：2 项", "  生日：2 项", "  纪念日：2 项",
                          "没有导入任何内容；确认导入请加上 --yes。"])
        self.assertFalse((self.target / "data.json").exists())

    def test_round_trip(self):
        for options in ((), ("--lunar-dates",)):
            with self.subTest(options=options):
                self.export(*options)
                (self.target / "data.json").unlink(missing_ok=True)
                self.assertTrue(self.import_into_target(self.file).endswith("已导入 6 项\n"))
                self.assert_same_items()
                # A second import finds every item already there.
                again = run(self.target, "--import-ics", str(self.file), "--yes")
                self.assertEqual(again.returncode, 0)
                self.assertIn("跳过重复的 6 项", again.stdout.decode())
                self.assertEqual(len(stored_items(self.target)), 6)

    def test_round_trip_through_another_reader(self):
        # This reader parses a lunar rule (RSCALE, test_lunar_birthday_is_one_event_with_its_
        # lunar_rule in check_export_command.py) but cannot write one back (its rule parts have
        # no writer for RSCALE and SKIP), so the file it writes is the one with the coming days.
        for options in (("--lunar-dates",),):
            with self.subTest(options=options):
                self.export(*options)
                calendar = icalendar.Calendar.from_ical(self.file.read_bytes())
                rewritten = self.root / "rewritten.ics"
                rewritten.write_bytes(calendar.to_ical())
                (self.target / "data.json").unlink(missing_ok=True)
                self.import_into_target(rewritten)
                self.assert_same_items()

    def test_reasons_are_printed(self):
        self.file.write_bytes(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
            "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:春节假期\r\nDTSTART;VALUE=DATE:20270206\r\n"
            "DTEND;VALUE=DATE:20270215\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:周会\r\nDTSTART:20270105T020000Z\r\n"
            "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
            "BEGIN:VJOURNAL\r\nUID:c\r\nSUMMARY:日记\r\nEND:VJOURNAL\r\n"
            "END:VCALENDAR\r\n".encode("gb18030"))
        result = run(self.target, "--import-ics", str(self.file))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout.decode().splitlines(),
                         ["将导入 1 项", "  小事：1 项", "  生日：0 项", "  纪念日：0 项",
                          "文件不是 UTF-8 编码，已按 GB18030 编码读取。",
                          "1 项跨越 9 天，导入为 9 天中的第一天。",
                          "另有 2 项无法导入，已略过：",
                          "  · 按周重复且不结束的日程 1 项",
                          "  · 日志（VJOURNAL） 1 项",
                          "没有导入任何内容；确认导入请加上 --yes。"])

    def test_a_folder_held_by_another_instance_is_not_written(self):
        self.export()
        (self.target / "data.json").write_bytes(data_file(ITEMS[:1]))
        before = (self.target / "data.json").read_bytes()
        # As a running 栖页 holds its data folder.
        held = os.open(self.target / ".kelmo.lock", os.O_RDWR | os.O_CREAT, 0o600)
        try:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            result = run(self.target, "--import-ics", str(self.file), "--yes")
        finally:
            os.close(held)
        self.assertEqual(result.returncode, 1)
        self.assertIn("另一个栖页正在使用这个数据文件夹", result.stderr.decode())
        self.assertEqual((self.target / "data.json").read_bytes(), before)
        # A preview only reads.
        self.assertEqual(run(self.target, "--import-ics", str(self.file)).returncode, 0)

    def test_failures_say_why_in_chinese(self):
        self.file.write_bytes(b"BEGIN:VCALENDAR\r\n" + b"BEGIN:X-A\r\n" * 300000)
        cases = [
            ("missing file", str(self.root / "missing.ics"), "文件或文件夹不存在"),
            ("nested too deep", str(self.file), "嵌套超过 16 层"),
        ]
        (self.target / "data.json").write_bytes(data_file(ITEMS[:1]))
        before = (self.target / "data.json").read_bytes()
        for name, path, reason in cases:
            with self.subTest(name):
                result = run(self.target, "--import-ics", path, "--yes")
                self.assertEqual(result.returncode, 1)
                message = result.stderr.decode()
                self.assertTrue(message.startswith("日历文件未能导入，原记录没有改动。\n"), message)
                self.assertIn(reason, message)
                self.assertEqual((self.target / "data.json").read_bytes(), before)

    def test_usage(self):
        for arguments in ([], ["--yes"], ["a.ics", "b.ics"], [""], ["a.ics", "--yes", "--yes"]):
            with self.subTest(arguments=arguments):
                result = run(self.target, "--import-ics", *arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("用法：kelmo --import-ics", result.stderr.decode())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args, rest = parser.parse_known_args()
    BINARY = args.binary
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
