#pragma once

#include <QFileDialog>

namespace kelmo::ui {

// The toolkit's file dialog in Chinese whatever LANG says: its texts come from the toolkit's
// Chinese translation, and the columns the translation does not reach (the kind of a file, its
// size and its date) are written here the zh_CN way. Opens in the detail view, wide enough for
// every column.
class ChineseFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // `filter` as the toolkit writes one: "日历文件 (*.ics *.ical)".
    ChineseFileDialog(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter = calendarFilter());

    // The calendar files' filter.
    static QString calendarFilter();
};

} // namespace kelmo::ui
