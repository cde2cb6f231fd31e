#pragma once

#include "model/Day.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// What the official arrangement makes of a day: an ordinary day (a weekday is worked, a weekend
// is not), a day off of a public holiday (休), or a weekend day that is worked instead (班).
enum class HolidayStatus { ordinary, dayOff, workday };

struct HolidayDay {
    Day day;
    HolidayStatus status = HolidayStatus::ordinary;
    // The holiday the day belongs to ("春节", "国庆节、中秋节"); a worked day names the holiday
    // it was moved for.
    QString name;

    friend bool operator==(const HolidayDay&, const HolidayDay&) = default;
};

// The State Council's yearly arrangements of public holidays: which days are off and which
// weekend days are worked. A year's notice may reach into the year before (元旦 from 30 December),
// so a day is looked up in its own year's arrangement first and then in the next year's.
//
// For "every working day" and the like: ask `isWorkingDay(day)`. It answers only for a year whose
// arrangement is known; for any other year fall back to Monday to Friday. `status` and `find`
// answer for every day, with `ordinary` where nothing is known.
//
// A value type, cheap to copy (the days are shared), immutable and safe to read on any thread.
class HolidayArrangement {
public:
    // No year at all.
    HolidayArrangement();

    // The arrangements published for 2008 to 2027, built into the program.
    static const HolidayArrangement& builtIn();

    HolidayStatus status(const Day& day) const;
    // The day's entry, or nothing for an ordinary day.
    std::optional<HolidayDay> find(const Day& day) const;

    // Whether the arrangement of `year` is known, so that a day of it without an entry is
    // ordinary for certain.
    bool knowsYear(int year) const;
    // Whether people work on `day` (a 班 day, or a weekday that is no 休 day), or nothing when
    // the arrangement of the day's year is unknown.
    std::optional<bool> isWorkingDay(const Day& day) const;

    // The years known, in order, and the entries of one of them, in the order of their days.
    QList<int> years() const;
    QList<HolidayDay> daysOfYear(int year) const;

    // This arrangement with `year` replaced by `days` (an arrangement read from a file).
    HolidayArrangement withYear(int year, QList<HolidayDay> days) const;

    friend bool operator==(const HolidayArrangement& a, const HolidayArrangement& b) {
        return a.data_ == b.data_ || a.data_->byYear == b.data_->byYear;
    }

private:
    struct Data {
        QMap<int, QList<HolidayDay>> byYear;
    };
    explicit HolidayArrangement(std::shared_ptr<const Data> data);
    std::optional<HolidayDay> findInYear(int year, const Day& day) const;

    std::shared_ptr<const Data> data_;
};

} // namespace kelmo
