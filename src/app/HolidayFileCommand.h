#pragma once

#include "ui/interchange/HolidayPreviewDialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace kelmo {

class AppState;

// 文件 → 导入节假日安排…: reads a year's arrangement in the shared JSON form, shows what it
// holds, and on "使用" keeps it beside the data file in place of that year's arrangement. A file
// that is no arrangement is refused in the state's `error`, and nothing changes.
class HolidayFileCommand : public QObject {
    Q_OBJECT
public:
    HolidayFileCommand(AppState& state, QWidget* window);

    void importWithDialog();
    // Opens the preview of the file at `path` window-modally; false, with the reason in
    // `error`, when the file cannot be read or is refused.
    bool previewImport(const QString& path);
    ui::HolidayPreviewDialog* preview() const { return m_preview; }

private:
    AppState& m_state;
    QWidget* m_window;
    QPointer<ui::HolidayPreviewDialog> m_preview;
};

} // namespace kelmo
