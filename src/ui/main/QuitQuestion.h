#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace kelmo::ui {

// Asks, before quitting, what to do with changes that could not be written: "重试" writes them
// again, "仍然退出" quits (they are kept in a recovery copy), "取消" (and Escape) goes back to
// the window. Window-modal over `anchor`'s window, or on its own when there is no window.
// `what` names the changes, `reason` says why the last write failed.
QMessageBox* askBeforeQuitting(QWidget* anchor, const QString& what, const QString& reason,
                               std::function<void()> retry, std::function<void()> quitAnyway);

} // namespace kelmo::ui
