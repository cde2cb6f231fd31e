#pragma once

#include "ui/lists/ListEmptyState.h"

#include <QWidget>
#include <functional>

namespace kelmo::ui {

class InkLabel;
class PlainButton;
class SymbolMark;

// The view of an empty list: a large faint symbol, a short message and an optional text
// button, centred in the full width.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(QWidget* parent = nullptr);

    // Shows `content`; the button, present when `content.action` is, calls `run`.
    void setContent(const EmptyStateContent& content, std::function<void()> run = {});
    const EmptyStateContent& content() const { return m_content; }

    PlainButton* actionButton() const { return m_action; }
    InkLabel* titleLabel() const { return m_title; }

private:
    EmptyStateContent m_content;
    std::function<void()> m_run;
    SymbolMark* m_symbol;
    InkLabel* m_title;
    PlainButton* m_action;
};

// The shared empty-state view with its title, symbol, optional action and what it runs.
EmptyState* emptyState(const QString& title, const QString& symbol,
                       const std::optional<QString>& action, std::function<void()> run,
                       QWidget* parent = nullptr);

} // namespace kelmo::ui
