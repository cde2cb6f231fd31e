#pragma once

class QMessageBox;
class QWidget;

namespace kelmo::ui::DialogLook {

// Sheets, alerts and confirmations belong to the main window: the window manager may move and
// close them, but offers no minimise or maximise button of their own. Call after setting the
// modality, which may change the kind of window.
void useDialogFrame(QWidget* dialog);

// The width a message reads well at: a short Chinese sentence stays on one line instead of
// breaking mid-word, and the title has room. Call once the texts are set.
inline constexpr int readableWidth = 360;
void useReadableWidth(QMessageBox* box);

// What an alert or a confirmation is, shown by its picture: a warning for what went wrong, a
// question for what asks before it acts. Also sets the main sentence in bold above the
// smaller explanation. Call once the texts are set.
enum class Kind { warning, question };
void useKind(QMessageBox* box, Kind kind);

} // namespace kelmo::ui::DialogLook
