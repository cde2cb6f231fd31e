#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kelmo::ui {

// A multi-line text field in a rounded border that grows with its text from `minimumLines`
// to `maximumLines` visual lines and scrolls beyond that.
class NoteField : public QWidget {
    Q_OBJECT
public:
    NoteField(int minimumLines, int maximumLines, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    // The visual lines the text takes at the current width (wrapped lines count), at least 1.
    int lineCount() const;
    int visibleLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QPlainTextEdit* m_editor;
    int m_minimumLines;
    int m_maximumLines;
};

} // namespace kelmo::ui
