#pragma once

#include <QString>

class QWidget;

namespace kelmo::ui {

// What a calendar file chooser is asked: its title, the folder it opens in and, to save, the
// name it suggests.
struct FileRequest {
    QString title;
    QString folder;
    QString suggestedName; // only to save
};

// The desktop's own file chooser through the freedesktop portal where the session has one;
// otherwise the toolkit's dialog, wholly in Chinese (texts, types, sizes, dates) and wide
// enough for its columns. Gives the chosen path, or empty text when the user cancelled.
QString chooseCalendarFileToOpen(QWidget* parent, const FileRequest& request);
QString chooseCalendarFileToSave(QWidget* parent, const FileRequest& request);

} // namespace kelmo::ui
