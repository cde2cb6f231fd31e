#pragma once

#include "model/holidays/HolidayArrangement.h"
#include "storage/holidays/HolidayFile.h"

#include <QDialog>

namespace kelmo::ui {

// Shows, before anything is kept, what an arrangement file holds: its year, each holiday with
// its days off, the worked weekend days, and which arrangement of that year it replaces.
// "使用" accepts.
class HolidayPreviewDialog : public QDialog {
    Q_OBJECT
public:
    HolidayPreviewDialog(HolidayYear year, const HolidayArrangement& current,
                         const QString& fileName, QWidget* parent = nullptr);

    const HolidayYear& year() const { return m_year; }

    // "2月5日–2月13日" or "6月9日": the days of one run, as the preview lists them.
    static QString spanText(const Day& first, const Day& last);
    // The holidays of a year in order, each with its runs of days off ("春节", "2月5日–2月13日"),
    // then one line of the worked days ("调休上班", "1月31日、2月14日").
    static QList<std::pair<QString, QString>> lines(const QList<HolidayDay>& days);

private:
    HolidayYear m_year;
};

} // namespace kelmo::ui
