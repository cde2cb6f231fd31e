#pragma once

#include <QCheckBox>

namespace kelmo::ui {

// A check box drawn with the form's own colours (an accent fill when ticked), so that its box
// stays visible on the dark page as well as the light one. An optional symbol sits between
// the box and the text.
class FormCheckBox : public QCheckBox {
    Q_OBJECT
public:
    FormCheckBox(const QString& text, QWidget* parent = nullptr);

    // The symbol name drawn before the text, in the text's colour; empty for none.
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolWidth() const;

    QString m_symbol;
};

} // namespace kelmo::ui
