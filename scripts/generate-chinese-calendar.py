#!/usr/bin/python3
"""Computes the Chinese calendar for the lunar years 1900 to 2100 from an ephemeris.

Writes src/model/lunar/ChineseCalendarTable.inc: for each lunar year the Gregorian date of
正月初一, its leap month and the lengths of its months, and for each Gregorian year 1900 to 2100
the days of the 24 solar terms. `--check` compares instead of writing and exits 1 on a
difference.

The rules are those of the official calendar (GB/T 33661-2017):
- days run from midnight to midnight in China Standard Time (UTC+8); before 1929 the calendar was
  reckoned in the local mean time of Beijing (116°25' E, UTC+7:45:40), as it was published then;
- a month begins on the day of the new moon;
- the month that holds the winter solstice (冬至) is the eleventh;
- in a span from one eleventh month to the next that holds thirteen months, the first month
  without a principal term (中气, the sun's longitude a multiple of 30°) is the leap month and
  takes the number of the month before it;
- a solar term falls on the day on which the sun's apparent longitude reaches its multiple of 15°.

Needs PyEphem (Debian package python3-ephem). Its positions are good to a few seconds of time
over these two centuries; where a new moon or term lies within a minute of midnight the day is
still the one the ephemeris gives, which is also the one the Hong Kong Observatory publishes.
"""

import argparse
import datetime
import math
import pathlib
import sys

import ephem

FIRST_YEAR = 1900
LAST_YEAR = 2100
STANDARD_TIME = 8 / 24
BEIJING_MEAN_TIME = (7 + 45 / 60 + 40 / 3600) / 24
STANDARD_TIME_FROM = ephem.Date(datetime.datetime(1928, 12, 31, 16, 0))

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "src/model/lunar/ChineseCalendarTable.inc"


def civil_date(moment):
    offset = STANDARD_TIME if moment >= STANDARD_TIME_FROM else BEIJING_MEAN_TIME
    return ephem.Date(moment + offset).datetime().date()


def apparent_solar_longitude(moment):
    sun = ephem.Sun(moment)
    equatorial = ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=moment)
    return math.degrees(float(ephem.Ecliptic(equatorial, epoch=moment).lon))


def moment_of_longitude(degrees, near):
    """The moment near `near` (within ten days) at which the sun's longitude is `degrees`."""

    def behind(moment):
        return (apparent_solar_longitude(moment) - degrees + 180) % 360 - 180

    low, high = near - 10, near + 10
    low_sign = behind(low) < 0
    for _ in range(50):
        middle = (low + high) / 2
        if (behind(middle) < 0) == low_sign:
            low = middle
        else:
            high = middle
    return ephem.Date((low + high) / 2)


def solar_terms(year):
    """The 24 terms of a Gregorian year in calendar order, 小寒 (285°) first, as dates."""
    days = []
    for index in range(24):
        degrees = (285 + 15 * index) % 360
        # 小寒 falls about 5 January; each term follows about 15.2 days later.
        near = ephem.Date(datetime.datetime(year, 1, 6)) + index * 365.2422 / 24
        days.append(civil_date(moment_of_longitude(degrees, near)))
    return days


def new_moons(start, end):
    moons = []
    moment = ephem.Date(start)
    while True:
        moment = ephem.next_new_moon(moment)
        if moment > ephem.Date(end):
            return moons
        moons.append(civil_date(moment))
        moment = ephem.Date(moment + 1)


def compute():
    terms = {year: solar_terms(year) for year in range(FIRST_YEAR - 1, LAST_YEAR + 2)}
    principal = sorted(day for days in terms.values() for day in days[1::2])
    solstices = [terms[year][23] for year in range(FIRST_YEAR - 1, LAST_YEAR + 2)]
    moons = new_moons(datetime.datetime(FIRST_YEAR - 1, 10, 1), datetime.datetime(LAST_YEAR + 2, 4, 1))

    def month_holding(day):
        return max(index for index, start in enumerate(moons) if start <= day)

    def has_principal_term(index):
        return any(moons[index] <= day < moons[index + 1] for day in principal)

    # Every month from the eleventh month before FIRST_YEAR on, labelled with its lunar year,
    # number and leap flag. A span runs from the eleventh month that holds the solstice of
    # Gregorian year g to the next one; its months 11 and 12 end lunar year g, the rest begin
    # lunar year g + 1.
    labelled = []
    for gregorian_year, (solstice, next_solstice) in enumerate(zip(solstices, solstices[1:]),
                                                               start=FIRST_YEAR - 1):
        eleventh = month_holding(solstice)
        next_eleventh = month_holding(next_solstice)
        leap_index = None
        if next_eleventh - eleventh == 13:
            leap_index = next(i for i in range(eleventh + 1, next_eleventh)
                              if not has_principal_term(i))
        number = 11
        for index in range(eleventh, next_eleventh):
            leap = index == leap_index
            if index != eleventh and not leap:
                number = number % 12 + 1
            year = gregorian_year if number >= 11 else gregorian_year + 1
            labelled.append((index, year, number, leap))

    lunar_years = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        months = [entry for entry in labelled if entry[1] == year]
        leap = next((number for _, _, number, is_leap in months if is_leap), 0)
        lengths = [(moons[index + 1] - moons[index]).days for index, _, _, _ in months]
        assert months[0][2] == 1 and not months[0][3], year
        assert [number for _, _, number, is_leap in months if not is_leap] == list(range(1, 13))
        assert len(months) == (13 if leap else 12), year
        assert all(length in (29, 30) for length in lengths), year
        lunar_years.append((moons[months[0][0]], leap, lengths))
    return lunar_years, {year: terms[year] for year in range(FIRST_YEAR, LAST_YEAR + 1)}


def render(lunar_years, terms):
    lines = [
        "// Generated by scripts/generate-chinese-calendar.py from the PyEphem ephemeris; do not",
        "// edit. Each lunar year: the Gregorian date of 正月初一, the leap month (0: none) and the",
        "// lengths of its months in order, bit i set when the i-th month has 30 days.",
        f"inline constexpr int firstLunarYear = {FIRST_YEAR};",
        f"inline constexpr int lastLunarYear = {LAST_YEAR};",
        "inline constexpr LunarYearRecord lunarYears[] = {",
    ]
    for new_year, leap, lengths in lunar_years:
        bits = sum(1 << i for i, length in enumerate(lengths) if length == 30)
        lines.append(f"    {{{new_year.month}, {new_year.day}, {leap}, 0x{bits:04x}}}, // {new_year.year}")
    lines += [
        "};",
        "",
        "// The day of the month of each solar term in a Gregorian year, 小寒 first; the term of",
        "// index i falls in month i / 2 + 1.",
        "inline constexpr SolarTermDays solarTermDays[] = {",
    ]
    for year, days in terms.items():
        for index, day in enumerate(days):
            assert day.year == year and day.month == index // 2 + 1, (year, index, day)
        lines.append("    {" + ", ".join(str(day.day) for day in days) + f"}}, // {year}")
    lines += ["};", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the file, write nothing")
    arguments = parser.parse_args()
    text = render(*compute())
    if arguments.check:
        if OUTPUT.read_text(encoding="utf-8") != text:
            print(f"{OUTPUT} differs from what the ephemeris gives", file=sys.stderr)
            return 1
        return 0
    OUTPUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
