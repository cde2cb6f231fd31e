#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <functional>

namespace kelmo::ui {

// A plain button drawn as a symbol followed by its text, optionally on a rounded fill. Colours
// are functions, read at paint time, so the button follows the appearance.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        std::function<QColor()> foreground;
        std::function<QColor()> fill; // none: no fill
        QMargins padding;
        qreal cornerRadius = 0;
        int spacing = 6;
    };

    SymbolButton(const QString& symbol, const QString& text, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolPixels() const;

    QString m_symbol;
    Look m_look;
};

} // namespace kelmo::ui
