/*
 * Answers questions about the holiday arrangement from a shared, read-only map from notice year to
 * that year's days, with each list sorted by day. A lookup tries the day's own year and then the
 * next year, using a binary search. isWorkingDay adds the weekday rule only for years the map
 * holds. withYear copies the map instead of changing shared data.
 */
#include "model/holidays/HolidayArrangement.h"

#include "model/holidays/BuiltInHolidays.h"

#include <QDate>
#include <algorithm>

namespace kelmo {

// An empty Data keeps data_ non-null, so every lookup works on a default value.
HolidayArrangement::HolidayArrangement() : data_(std::make_shared<const Data>()) {}

HolidayArrangement::HolidayArrangement(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

const HolidayArrangement& HolidayArrangement::builtIn() {
    // Built once, on the first call; C++ initializes a function-local static exactly once, even
    // with concurrent callers.
    static const HolidayArrangement arrangement = [] {
        auto data = std::make_shared<Data>();
        for (const auto& [year, entry] : builtInHolidayDays())
            data->byYear[year].append(entry);
        for (QList<HolidayDay>& days : data->byYear)
            std::ranges::sort(days, {}, &HolidayDay::day);
        return HolidayArrangement(std::move(data));
    }();
    return arrangement;
}

std::optional<HolidayDay> HolidayArrangement::findInYear(int year, const Day& day) const {
    const auto it = data_->byYear.constFind(year);
    if (it == data_->byYear.cend())
        return std::nullopt;
    const auto found = std::ranges::lower_bound(*it, day, {}, &HolidayDay::day);
    if (found == it->cend() || found->day != day)
        return std::nullopt;
    return *found;
}

std::optional<HolidayDay> HolidayArrangement::find(const Day& day) const {
    // The range check keeps both the conversion to int and the year + 1 below within bounds.
    if (day.year < 1 || day.year > 9998)
        return std::nullopt;
    if (auto own = findInYear(int(day.year), day))
        return own;
    return findInYear(int(day.year) + 1, day);
}

HolidayStatus HolidayArrangement::status(const Day& day) const {
    const auto entry = find(day);
    return entry ? entry->status : HolidayStatus::ordinary;
}

bool HolidayArrangement::knowsYear(int year) const {
    return data_->byYear.contains(year);
}

std::optional<bool> HolidayArrangement::isWorkingDay(const Day& day) const {
    const auto date = day.gregorianDate();
    if (!date || !knowsYear(date->year()))
        return std::nullopt;
    switch (status(day)) {
    case HolidayStatus::dayOff:
        return false;
    case HolidayStatus::workday:
        return true;
    case HolidayStatus::ordinary:
        break;
    }
    // Qt numbers Monday 1 to Sunday 7, so 1 to 5 are the weekdays worked on an ordinary day.
    return date->dayOfWeek() <= 5;
}

QList<int> HolidayArrangement::years() const {
    return data_->byYear.keys();
}

QList<HolidayDay> HolidayArrangement::daysOfYear(int year) const {
    return data_->byYear.value(year);
}

HolidayArrangement HolidayArrangement::withYear(int year, QList<HolidayDay> days) const {
    // A copy of the map, so this arrangement and every other holder of the old data stay
    // unchanged.
    auto data = std::make_shared<Data>(*data_);
    std::ranges::sort(days, {}, &HolidayDay::day);
    data->byYear.insert(year, std::move(days));
    return HolidayArrangement(std::move(data));
}

} // namespace kelmo
