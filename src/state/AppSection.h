#pragma once

#include <QString>
#include <array>

namespace kelmo {

enum class AppSection { calendar, tasks, anniversaries, completed };

inline constexpr std::array<AppSection, 4> allSections{
    AppSection::calendar, AppSection::tasks, AppSection::anniversaries, AppSection::completed};

// The text value, also the id and the display title: "日历", "小事", "纪念日", "已完成".
QString rawValue(AppSection section);
// The symbol name: "calendar", "checklist", "gift", "checkmark.circle".
QString symbol(AppSection section);

} // namespace kelmo
