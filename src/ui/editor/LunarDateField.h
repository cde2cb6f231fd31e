#pragma once

#include "model/lunar/ChineseCalendar.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QSpinBox;

namespace kelmo::ui {

// A date entered by the Chinese calendar: the lunar year, its months (the leap month of that
// year among them, "闰六月") and the days of the chosen month (初一 … 廿九 or 三十). Says which
// Gregorian day that is.
class LunarDateField : public QWidget {
    Q_OBJECT
public:
    explicit LunarDateField(QWidget* parent = nullptr);

    // Shows the lunar date of `date`; a day outside the lunar table leaves the field as it was.
    void setDate(QDate date);
    // The Gregorian day of the lunar date shown.
    QDate date() const { return m_date; }
    LunarDate lunarDate() const { return m_lunar; }

    QSpinBox* yearField() const { return m_year; }
    QComboBox* monthField() const { return m_month; }
    QComboBox* dayField() const { return m_day; }

Q_SIGNALS:
    // The user chose another lunar date; `date` is its Gregorian day.
    void dateEdited(QDate date);

private:
    // Fills the month and day lists for `lunar` and selects it.
    void show(const LunarDate& lunar);
    // Takes the lunar date the three fields name now, keeping the day within its month.
    void takeFields();

    QSpinBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_day = nullptr;
    LunarDate m_lunar;
    QDate m_date;
};

} // namespace kelmo::ui
