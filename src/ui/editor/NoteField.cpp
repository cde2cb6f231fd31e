/*
 * Wraps a plain-text editor in a padded widget that draws its own rounded border and sizes itself
 * to its text. Each content change, each font change on the editor and each resize (one event-loop
 * turn later) runs fitHeight. fitHeight counts the wrapped lines, clamps the count between the
 * minimum and maximum, and fixes the widget's height to match. Past the maximum the editor scrolls
 * instead of growing. The event filter on the editor also repaints the border when focus enters or
 * leaves, so the accent outline follows focus.
 */
#include "ui/editor/NoteField.h"

#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 4;
constexpr qreal radius = 6;

// Pasted and dropped text comes in tamed (see DisplayText): a letter with a million marks
// would take seconds to lay out on every change.
class TamingTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Only the text of a paste or drop is inserted, never its formatting. A source with no text
    // inserts nothing.
    void insertFromMimeData(const QMimeData* source) override {
        if (source && source->hasText())
            insertPlainText(DisplayText::tamed(source->text()));
    }
};
} // namespace

NoteField::NoteField(int minimumLines, int maximumLines, QWidget* parent)
    : QWidget(parent), m_editor(new TamingTextEdit(this)), m_minimumLines(minimumLines),
      m_maximumLines(maximumLines) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    box->addWidget(m_editor);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setTabChangesFocus(true);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    // The filter lets this widget see the editor's focus and font events, which it would not
    // receive on its own.
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    // The height is vertically fixed because only fitHeight decides it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &NoteField::fitHeight);
    // Run once here so the height is right before the first edit.
    fitHeight();
}

int NoteField::lineCount() const {
    int lines = 0;
    // A block with no layout yet, or with zero lines, counts as one line. Three blocks where one
    // wraps into two lines give 4.
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        lines +=
            block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::max(lines, 1);
}

int NoteField::visibleLines() const {
    // With minimum 2 and maximum 5, eight lines show as 5 and one line shows as 2.
    return std::clamp(lineCount(), m_minimumLines, m_maximumLines);
}

void NoteField::fitHeight() {
    const int lineHeight = m_editor->fontMetrics().lineSpacing();
    const int documentMargin = int(m_editor->document()->documentMargin());
    // For example, line spacing 17 and document margin 4 with three visible lines give 51 + 8 + 8
    // = 67.
    const int height = visibleLines() * lineHeight + 2 * documentMargin + 2 * verticalPadding;
    // The height is reset only when it differs, so an unchanged height causes no extra relayout.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

bool NoteField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == m_editor && event->type() == QEvent::FontChange)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

void NoteField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = effectiveAppearance() == Appearance::dark;
    painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor(Qt::white));
    if (m_editor->hasFocus())
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.8), 1.5));
    else
        painter.setPen(QPen(Ink::withOpacity(Ink::primary(), 0.18), 1));
    // The rectangle is inset by 0.75 so that half of the 1.5-pixel focus pen stays inside the
    // widget and is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
}

void NoteField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Wrapping changes with the width; the layout settles after this event.
    QMetaObject::invokeMethod(this, &NoteField::fitHeight, Qt::QueuedConnection);
}

} // namespace kelmo::ui
