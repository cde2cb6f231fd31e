#pragma once

#include <QWidget>

class QLineEdit;

namespace kelmo::ui {

// The magnifying glass and a borderless text field on a faint rounded fill.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    // Shows `text` unless the field already holds it, so typing and an input-method
    // composition in progress are never disturbed by the state echoing the same text back.
    void setTextIfChanged(const QString& text);

Q_SIGNALS:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();

    QLineEdit* m_edit = nullptr;
};

} // namespace kelmo::ui
