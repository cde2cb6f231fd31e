/*
 * Builds a fixed-width search box: a magnifying glass and a frameless line edit in a padded row,
 * over a painted rounded fill with a focus outline. Text leaves only through textEdited, which
 * fires for typing, for the clear button, and for Escape (emitted by hand). setTextIfChanged
 * pushes state in without echoing, because programmatic setText never emits textEdited. An event
 * filter on the inner edit catches Escape before the edit sees it. It also repaints on focus
 * changes, since paintEvent draws the outline from the edit's focus.
 */
#include "ui/main/SearchField.h"

#include "ui/style/Ink.h"
#include "ui/style/SymbolMark.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

namespace {
constexpr int fieldWidth = 170;
constexpr int padding = 9;
constexpr int spacing = 7;
constexpr qreal cornerRadius = 8;
constexpr int textPixels = 13;
} // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
    // The width is fixed at 170; the height follows the layout, which is 9 px of padding above and
    // below one text line.
    setFixedWidth(fieldWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);

    // The glass is drawn at 15 px, two more than the text. It lets mouse events through, so a
    // click on it reaches mousePressEvent and focuses the edit.
    auto* glass =
        new SymbolMark(QStringLiteral("magnifyingglass"), textPixels + 2, &Ink::secondary);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit;
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("搜索"));
    m_edit->setAccessibleName(QStringLiteral("搜索日程"));
    m_edit->setFont(Type::system(textPixels));
    // One line of text high, so the field and the new-item button share their height.
    m_edit->setFixedHeight(QFontMetrics(m_edit->font()).height());
    // No inner margins, so the text starts exactly one spacing (7 px) after the glass.
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setContentsMargins(0, 0, 0, 0);
    // The toolkit's clear button: it shows only while there is text, and clearing counts as an
    // edit (textEdited with empty text).
    m_edit->setClearButtonEnabled(true);
    // The clear button is a widget tied to an action that setClearButtonEnabled adds to the edit.
    // This search only finds it after that call.
    for (QAction* action : m_edit->actions())
        for (QObject* shown : action->associatedObjects())
            if (auto* button = qobject_cast<QWidget*>(shown)) {
                button->setAccessibleName(QStringLiteral("清除搜索"));
                button->setToolTip(QStringLiteral("清除搜索"));
            }
    row->addWidget(m_edit, 1);
    // Focusing the SearchField itself, for example by Tab or setFocus, passes focus on to the
    // edit.
    setFocusProxy(m_edit);
    // Installed after the edit is fully set up; eventFilter handles only events whose target is
    // m_edit.
    m_edit->installEventFilter(this);
    applyColors();

    // Signal-to-signal forwarding. Because programmatic changes don't emit, a value set through
    // setTextIfChanged never comes back out as an edit.
    connect(m_edit, &QLineEdit::textEdited, this, &SearchField::textEdited);
}

void SearchField::setTextIfChanged(const QString& text) {
    // Skipping an identical setText keeps the cursor position and any input-method composition
    // intact.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void SearchField::applyColors() {
    // Leaves the palette alone when all three roles already hold the wanted colours, so repeated
    // palette events don't trigger needless setPalette calls.
    if (m_edit->palette().color(QPalette::Base) == QColor(Qt::transparent) &&
        m_edit->palette().color(QPalette::Text) == Ink::primary() &&
        m_edit->palette().color(QPalette::PlaceholderText) == Ink::tertiary())
        return;
    QPalette p = m_edit->palette();
    // A transparent base lets the rounded fill painted by paintEvent show through the frameless
    // edit.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Ink::primary());
    p.setColor(QPalette::PlaceholderText, Ink::tertiary());
    m_edit->setPalette(p);
}

void SearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Palette changes may bring new colours. The Ink colours are read again and put back on the
    // edit.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        applyColors();
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    // Escape clears the search; on an empty field it leaves it.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Escape with no modifiers is handled; any other key combination goes through to the
        // edit unchanged.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (!m_edit->text().isEmpty()) {
                m_edit->clear();
                // clear() is programmatic and emits nothing, so the empty text is emitted by hand,
                // as the clear button would.
                Q_EMIT textEdited(QString());
            } else {
                m_edit->clearFocus();
            }
            // Both branches consume the key, so Escape never reaches the edit or any ancestor,
            // such as a dialog.
            return true;
        }
    }
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::mousePressEvent(QMouseEvent*) {
    // Presses on the padding or on the glass land here; the edit handles its own presses.
    m_edit->setFocus(Qt::MouseFocusReason);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The fill is the primary ink at 4% opacity, so it stays faint in both light and dark
    // appearances.
    painter.fillPath(path, Ink::withOpacity(Ink::primary(), 0.04));
    if (m_edit->hasFocus()) {
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.5), 1));
        painter.drawPath(path);
    }
}

} // namespace kelmo::ui
