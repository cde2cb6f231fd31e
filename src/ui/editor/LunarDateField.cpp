/*
 * A date picker for the Chinese calendar, built from a year spin box and month and day combo
 * boxes. show() rebuilds the month and day lists for one lunar date with the three fields' signals
 * blocked, and stores that date with its Gregorian day. setDate converts a Gregorian day before
 * calling show(). A user edit runs takeFields, which reads the three fields, corrects the leap
 * flag and the day, calls show() and then emits dateEdited.
 */
#include "ui/editor/LunarDateField.h"

#include "model/lunar/LunarTexts.h"
#include "ui/style/ComboBoxName.h"
#include "ui/style/Typography.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

namespace kelmo::ui {

namespace {
// A month in the month list: its number twice, plus one for a leap month.
int monthCode(int month, bool leap) {
    // For example, the sixth month is 12 and 闰六月 is 13; takeFields gets the month back as code / 2
    // and the leap flag as code % 2.
    return month * 2 + (leap ? 1 : 0);
}

QDate qdate(const Day& day) {
    return QDate(int(day.year), int(day.month), int(day.day));
}
} // namespace

LunarDateField::LunarDateField(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    const auto first = ChineseCalendar::fromGregorian(ChineseCalendar::firstDay());
    const auto last = ChineseCalendar::fromGregorian(ChineseCalendar::lastDay());
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("lunarYear"));
    m_year->setAccessibleName(QStringLiteral("农历年"));
    // The year range is the lunar years of the calendar table's first and last days.
    m_year->setRange(first->year, last->year);
    m_year->setSuffix(QStringLiteral("年"));
    m_year->setFont(Type::system(13));

    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("lunarMonth"));
    nameComboBox(m_month, QStringLiteral("农历月"));
    m_month->setFont(Type::system(13));
    m_month->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    m_day = new QComboBox(this);
    m_day->setObjectName(QStringLiteral("lunarDay"));
    nameComboBox(m_day, QStringLiteral("农历日"));
    m_day->setFont(Type::system(13));
    m_day->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    row->addWidget(m_year);
    row->addWidget(m_month);
    row->addWidget(m_day);

    connect(m_year, &QSpinBox::valueChanged, this, [this] { takeFields(); });
    // activated fires only on user choices, and show() blocks the spin box, so rebuilding the
    // lists never calls takeFields again.
    connect(m_month, &QComboBox::activated, this, [this] { takeFields(); });
    connect(m_day, &QComboBox::activated, this, [this] { takeFields(); });

    // Starting on the table's first day gives m_lunar and m_date usable values before any setDate.
    setDate(qdate(ChineseCalendar::firstDay()));
}

void LunarDateField::setDate(QDate date) {
    if (!date.isValid())
        return;
    const std::optional<LunarDate> lunar =
        ChineseCalendar::fromGregorian(Day(date.year(), date.month(), date.day()));
    if (!lunar)
        return;
    show(*lunar);
}

void LunarDateField::show(const LunarDate& lunar) {
    m_lunar = lunar;
    // Both callers pass only convertible dates: setDate gets its date from fromGregorian, and
    // takeFields checks first.
    m_date = qdate(*ChineseCalendar::toGregorian(lunar));

    const QSignalBlocker blockYear(m_year);
    const QSignalBlocker blockMonth(m_month);
    const QSignalBlocker blockDay(m_day);
    m_year->setValue(lunar.year);

    m_month->clear();
    const int leapMonth = ChineseCalendar::leapMonth(lunar.year);
    for (int month = 1; month <= 12; ++month) {
        m_month->addItem(LunarTexts::monthName(month, false), monthCode(month, false));
        if (month == leapMonth)
            m_month->addItem(LunarTexts::monthName(month, true), monthCode(month, true));
    }
    m_month->setCurrentIndex(m_month->findData(monthCode(lunar.month, lunar.leap)));

    m_day->clear();
    const int length = ChineseCalendar::monthLength(lunar.year, lunar.month, lunar.leap);
    for (int day = 1; day <= length; ++day)
        m_day->addItem(LunarTexts::dayName(day), day);
    // Days run from 1 with no gaps, so day n sits at index n - 1.
    m_day->setCurrentIndex(lunar.day - 1);
}

void LunarDateField::takeFields() {
    LunarDate lunar;
    lunar.year = m_year->value();
    const int code = m_month->currentData().toInt();
    lunar.month = code / 2;
    // A leap month that the newly chosen year lacks gives way to the ordinary month.
    lunar.leap = code % 2 == 1 && ChineseCalendar::leapMonth(lunar.year) == lunar.month;
    const int length = ChineseCalendar::monthLength(lunar.year, lunar.month, lunar.leap);
    // For example, day 30 in a month that now has 29 days becomes 29.
    lunar.day = std::clamp(m_day->currentData().toInt(), 1, length);
    // A date the table cannot convert is dropped: m_lunar and m_date stay as they were and no
    // signal goes out.
    if (!ChineseCalendar::toGregorian(lunar))
        return;
    show(lunar);
    Q_EMIT dateEdited(m_date);
}

} // namespace kelmo::ui
