/*
 * Shows an empty list's symbol, message and optional button in one centred column. The button's
 * callback is kept apart from the shown content, so replacing the callback never rebuilds the
 * widgets.
 */
#include "ui/lists/EmptyState.h"

#include "ui/lists/InkLabel.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/SymbolMark.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QVBoxLayout>

namespace kelmo::ui {

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 35, 0, 35);
    layout->setSpacing(13);

    m_symbol = new SymbolMark(
        QString(), 30, [] { return Ink::withOpacity(Ink::accent(), 0.7); }, this);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);

    m_title = new InkLabel(Type::system(13), &Ink::secondary, this);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_title);

    m_action = new PlainButton(this);
    m_action->setFont(Type::system(12, Type::Weight::medium));
    m_action->setColor(&Ink::accent);
    m_action->setPadding(QMargins(6, 2, 6, 2));
    // Widens the gap above the button by 2 px on top of the layout's 13 px spacing: 4 px less the
    // button's own 2 px of top padding.
    layout->addSpacing(4 - 2);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    // The callback is read at click time, so setContent can replace it without reconnecting; an
    // empty one does nothing.
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        if (m_run)
            m_run();
    });

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height follows the width, so a long title can wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EmptyState::setContent(const EmptyStateContent& content, std::function<void()> run) {
    // The callback is replaced on every call, even when the content is unchanged.
    m_run = std::move(run);
    // Equal content returns early only once the mark shows a symbol. While its symbol is empty, as
    // before the first call, the widgets are set anyway.
    if (content == m_content && !m_symbol->symbol().isEmpty())
        return;
    m_content = content;
    m_symbol->setSymbol(content.symbol);
    m_title->setText(content.title);
    m_action->setText(content.action.value_or(QString()));
    // The button takes no room when the content has no action.
    m_action->setVisible(content.action.has_value());
}

EmptyState* emptyState(const QString& title, const QString& symbol,
                       const std::optional<QString>& action, std::function<void()> run,
                       QWidget* parent) {
    auto* view = new EmptyState(parent);
    view->setContent({title, symbol, action}, std::move(run));
    return view;
}

} // namespace kelmo::ui
