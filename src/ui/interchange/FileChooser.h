#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kelmo::ui {

// What a file chooser is asked: its title, the folder it opens in, to save, the name it
// suggests, and the kind of file it lists (calendar files unless said otherwise).
struct FileRequest {
    QString title;
    QString folder;
    QString suggestedName; // only to save
    QString filterName = QStringLiteral("日历文件");
    QStringList globs = {QStringLiteral("*.ics"), QStringLiteral("*.ical"), QStringLiteral("*.ifb"),
                         QStringLiteral("*.icalendar")};
};

// The desktop's own file chooser through the freedesktop portal where the session has one;
// otherwise the toolkit's dialog, wholly in Chinese (texts, types, sizes, dates) and wide
// enough for its columns. Gives the chosen path, or empty text when the user cancelled.
QString chooseFileToOpen(QWidget* parent, const FileRequest& request);
QString chooseFileToSave(QWidget* parent, const FileRequest& request);

} // namespace kelmo::ui
