#!/usr/bin/python3
"""Runs `kelmo --export-ics FILE` as a user would, without a display, and reads the file with a
second, independent iCalendar implementation (python3-icalendar, with dateutil for the
recurrence rules), as the calendars people import into would read it."""

import argparse
import datetime
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import icalendar
from dateutil.rrule import rrulestr

BINARY = ""

ITEMS = [
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01", "kind": "birthday", "title": "小明生日",
     "day": {"year": 2000, "month": 2, "day": 29}, "important": True, "remind": True,
     "remindAhead": 3, "note": "喜欢吃蛋糕，\n记得买花; 逗号, 分号"},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A02", "kind": "anniversary", "title": "结婚纪念日",
     "day": {"year": 2015, "month": 10, "day": 1}, "important": False, "remind": False,
     "remindAhead": 1, "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A03", "kind": "task", "title": "交房租",
     "day": {"year": 2024, "month": 3, "day": 10}, "important": False, "remind": True,
     "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A04", "kind": "task", "title": "取快递",
     "completedAt": 725788800.5, "important": False, "remind": False, "note": ""},
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A05", "kind": "task", "title": "长" * 200,
     "important": False, "remind": False, "note": ""},
    # Born on 八月十五 (the Mid-Autumn festival of 1950), celebrated by the lunar calendar.
    {"id": "0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A06", "kind": "birthday", "title": "奶奶生日",
     "day": {"year": 1950, "month": 9, "day": 26}, "calendar": "chinese", "important": False,
     "remind": True, "remindAhead": 7, "note": ""},
]


def data_file(items) -> bytes:
    stored = []
    for item in items:
        stored.append(dict(item, createdAt=700000000.0, updatedAt=700000100.0))
    return json.dumps({"items": stored, "schema": 1}, ensure_ascii=False, indent=2).encode()


def export(data_dir: Path, *arguments: str, env=None) -> subprocess.CompletedProcess:
    # No display at all: the command must not need one.
    extra = env or {}
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["KELMO_DATA_DIR"] = str(data_dir)
    env.update(extra)
    return subprocess.run([BINARY, "--export-ics", *arguments], env=env, capture_output=True,
                          timeout=60)


class ExportCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        self.data = self.root / "data"
        self.data.mkdir()
        (self.data / "data.json").write_bytes(data_file(ITEMS))
        self.target = self.root / "栖页.ics"

    def tearDown(self):
        self.folder.cleanup()

    def exported(self) -> bytes:
        before = (self.data / "data.json").read_bytes()
        result = export(self.data, str(self.target))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout.decode().strip(), f"已导出 6 项：{self.target}")
        self.assertEqual((self.data / "data.json").read_bytes(), before)
        return self.target.read_bytes()

    def test_lines_follow_the_format(self):
        text = self.exported()
        lines = text.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        for line in lines[:-1]:
            self.assertNotIn(b"\n", line)
            self.assertLessEqual(len(line), 75, line)
            line.decode("utf-8")  # folded between characters, never inside one

    def test_a_second_reader_sees_every_item(self):
        calendar = icalendar.Calendar.from_ical(self.exported())
        self.assertEqual(str(calendar["VERSION"]), "2.0")
        self.assertIn("PRODID", calendar)
        components = [c for c in calendar.subcomponents if c.name in ("VEVENT", "VTODO")]
        lunar = [c for c in components if "X-KELMO-CALENDAR" in c]
        components = [c for c in components if "X-KELMO-CALENDAR" not in c]
        self.assertEqual([c.name for c in components],
                         ["VEVENT", "VEVENT", "VTODO", "VTODO", "VTODO"])
        by_uid = {str(c["UID"]): c for c in components}
        self.assertEqual(sorted(by_uid), sorted(item["id"] for item in ITEMS[:5]))
        self.assertEqual(len(lunar), 1)

        birthday = by_uid[ITEMS[0]["id"]]
        self.assertEqual(str(birthday["SUMMARY"]), "小明生日")
        self.assertEqual(str(birthday["DESCRIPTION"]), ITEMS[0]["note"])
        self.assertEqual(birthday.decoded("DTSTART"), datetime.date(2000, 2, 29))
        self.assertEqual([str(c) for c in birthday["CATEGORIES"].cats], ["生日"])
        self.assertEqual(int(birthday["PRIORITY"]), 1)
        alarm, ahead = birthday.walk("VALARM")
        self.assertEqual(str(alarm["ACTION"]), "DISPLAY")
        self.assertEqual(alarm.decoded("TRIGGER"), datetime.timedelta(hours=9))
        # Three days ahead: 09:00 on 26 February 2000.
        self.assertEqual(str(ahead["ACTION"]), "DISPLAY")
        self.assertEqual(str(ahead["DESCRIPTION"]), "小明生日")
        self.assertNotIn("RELATED", ahead["TRIGGER"].params)
        self.assertEqual(datetime.datetime(2000, 2, 29) + ahead.decoded("TRIGGER"),
                         datetime.datetime(2000, 2, 26, 9))

        anniversary = by_uid[ITEMS[1]["id"]]
        self.assertEqual(anniversary["RRULE"].to_ical(), b"FREQ=YEARLY")
        self.assertEqual([str(c) for c in anniversary["CATEGORIES"].cats], ["纪念日"])
        self.assertEqual(anniversary.walk("VALARM"), [])

        rent = by_uid[ITEMS[2]["id"]]
        self.assertEqual(rent.decoded("DUE"), datetime.date(2024, 3, 10))
        self.assertEqual(str(rent["STATUS"]), "NEEDS-ACTION")
        trigger = rent.walk("VALARM")[0]["TRIGGER"]
        self.assertEqual(trigger.params.get("RELATED"), "END")

        done = by_uid[ITEMS[3]["id"]]
        self.assertNotIn("DUE", done)
        self.assertEqual(str(done["STATUS"]), "COMPLETED")
        self.assertEqual(done.decoded("COMPLETED"),
                         datetime.datetime(2024, 1, 1, 8, 0, tzinfo=datetime.timezone.utc))

        self.assertEqual(str(by_uid[ITEMS[4]["id"]]["SUMMARY"]), "长" * 200)

    def test_lunar_birthday_is_one_event_with_its_lunar_rule(self):
        calendar = icalendar.Calendar.from_ical(self.exported())
        events = [c for c in calendar.walk("VEVENT") if "X-KELMO-CALENDAR" in c]
        self.assertEqual(len(events), 1)
        event = events[0]
        self.assertEqual(str(event["UID"]), ITEMS[5]["id"])
        self.assertEqual(event.decoded("DTSTART"), datetime.date(1950, 9, 26))
        # RFC 7529 as a reader that knows it sees it: this one keeps the parts it has no type
        # for as text.
        rule = event["RRULE"]
        self.assertEqual(rule["FREQ"], ["YEARLY"])
        self.assertEqual(rule["RSCALE"], ["CHINESE"])
        self.assertEqual(rule["BYMONTH"], [8])
        self.assertEqual(rule["BYMONTHDAY"], [15])
        self.assertEqual(rule["SKIP"], ["BACKWARD"])
        self.assertNotIn("RDATE", event)
        self.assertEqual(str(event["X-KELMO-CALENDAR"]), "chinese")
        self.assertEqual([a.decoded("TRIGGER") for a in event.walk("VALARM")],
                         [datetime.timedelta(hours=9), datetime.timedelta(days=-7, hours=9)])

    def test_lunar_dates_for_calendars_without_lunar_rules(self):
        result = export(self.data, str(self.target), "--lunar-dates")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        calendar = icalendar.Calendar.from_ical(self.target.read_bytes())
        event = next(c for c in calendar.walk("VEVENT") if "X-KELMO-CALENDAR" in c)
        self.assertNotIn("RRULE", event)
        rdates = event["RDATE"] if isinstance(event["RDATE"], list) else [event["RDATE"]]
        days = [d.dt for r in rdates for d in r.dts]
        self.assertEqual(len(days), 20)
        self.assertGreaterEqual(days[0], datetime.date.today())
        # One a lunar year: 354 to 385 days apart.
        for earlier, later in zip(days, days[1:]):
            self.assertTrue(354 <= (later - earlier).days <= 385, (earlier, later))

    def test_birthday_on_29_february_recurs_every_year(self):
        calendar = icalendar.Calendar.from_ical(self.exported())
        birthday = next(c for c in calendar.walk("VEVENT") if str(c["UID"]) == ITEMS[0]["id"])
        rule = rrulestr(birthday["RRULE"].to_ical().decode(),
                        dtstart=datetime.datetime(2000, 2, 29))
        days = [d.date() for d in rule[:9]]
        self.assertEqual(days, [datetime.date(2000, 2, 29), datetime.date(2001, 2, 28),
                                datetime.date(2002, 2, 28), datetime.date(2003, 2, 28),
                                datetime.date(2004, 2, 29), datetime.date(2005, 2, 28),
                                datetime.date(2006, 2, 28), datetime.date(2007, 2, 28),
                                datetime.date(2008, 2, 29)])

    def test_empty_data_folder_gives_an_empty_calendar(self):
        (self.data / "data.json").unlink()
        result = export(self.data, str(self.target))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        calendar = icalendar.Calendar.from_ical(self.target.read_bytes())
        self.assertEqual(calendar.subcomponents, [])
        self.assertFalse((self.data / "data.json").exists())

    def test_failures_say_why_in_chinese(self):
        good = data_file(ITEMS)
        cases = [
            ("unreadable data file", b"{ broken", str(self.target),
             "本地数据未能读取，没有导出日历文件。\n"),
            ("folder that does not exist", good, str(self.root / "missing" / "a.ics"),
             "日历文件未能导出。\n"),
            ("a folder at the target", good, str(self.data), "日历文件未能导出。\n"),
        ]
        for name, data, target, message in cases:
            with self.subTest(name):
                (self.data / "data.json").write_bytes(data)
                result = export(self.data, target)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.decode().startswith(message), result.stderr.decode())
                self.assertEqual(result.stdout, b"")
                self.assertFalse(self.target.exists())
                # Only read, never written.
                self.assertEqual((self.data / "data.json").read_bytes(), data)

    def test_the_applications_own_files_are_refused(self):
        state = self.root / "state" / "org.kelmo.Kelmo"
        state.mkdir(parents=True)
        (state / "notifications.json").write_bytes(b"{}")
        config = self.root / "config" / "org.kelmo.Kelmo"
        config.mkdir(parents=True)
        (config / "kelmo.conf").write_bytes(b"[General]\n")
        (self.root / "link.ics").symlink_to(self.data / "data.json")
        os.link(self.data / "data.json", self.root / "hard.ics")
        (self.root / "to-state.ics").symlink_to(state / "notifications.json")
        env = {"XDG_STATE_HOME": str(self.root / "state"),
               "XDG_CONFIG_HOME": str(self.root / "config")}
        cases = [
            ("the data file", self.data / "data.json"),
            ("a symbolic link to it", self.root / "link.ics"),
            ("a hard link to it", self.root / "hard.ics"),
            ("a roundabout path", f"{self.data}/../data/./data.json"),
            ("a temporary file beside it", self.data / "data.json.AbCdEf"),
            ("the folder's lock", self.data / ".kelmo.lock"),
            ("a state file", state / "notifications.json"),
            ("a link to a state file", self.root / "to-state.ics"),
            ("a new file in the state folder", state / "new.ics"),
            ("the settings file", config / "kelmo.conf"),
        ]
        own = [self.data / "data.json", state / "notifications.json", config / "kelmo.conf"]
        before = [path.read_bytes() for path in own]
        for name, target in cases:
            with self.subTest(name):
                result = export(self.data, str(target), env=env)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.decode().startswith("日历文件未能导出。\n"),
                                result.stderr.decode())
                self.assertEqual(result.stdout, b"")
                self.assertEqual([path.read_bytes() for path in own], before)
                self.assertFalse((self.data / "data.json.AbCdEf").exists())
                self.assertFalse((self.data / ".kelmo.lock").exists())
                self.assertFalse((state / "new.ics").exists())
        # With no data file yet, its name in its folder is refused all the same.
        (self.data / "data.json").unlink()
        result = export(self.data, f"{self.data}/../data/./data.json", env=env)
        self.assertEqual(result.returncode, 1)
        self.assertFalse((self.data / "data.json").exists())

    def test_usage(self):
        for arguments in ([], ["a.ics", "b.ics"], [""], ["--lunar-dates"],
                          ["a.ics", "--lunar-dates", "--lunar-dates"]):
            with self.subTest(arguments=arguments):
                result = export(self.data, *arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("用法：kelmo --export-ics", result.stderr.decode())
                self.assertFalse((self.root / "a.ics").exists())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args, rest = parser.parse_known_args()
    BINARY = args.binary
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
