#pragma once

#include <QString>
#include <functional>

class QWidget;
class QMessageBox;

namespace kelmo::ui {

// Asks, window-modally over `anchor`'s window, whether the item titled `title` should be
// deleted. `onDelete` runs only when "删除" is chosen; `onClose` runs however the question
// closes (either button, Escape). Returns the open question.
QMessageBox* confirmDeletion(QWidget* anchor, const QString& title, std::function<void()> onDelete,
                             std::function<void()> onClose);

// "删除“title”？"
QString deleteQuestion(const QString& title);

} // namespace kelmo::ui
