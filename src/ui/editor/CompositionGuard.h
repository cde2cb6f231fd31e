#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kelmo::ui {

// While an input method is composing in a text field (a non-empty preedit string), Return
// and Enter belong to the composition: they commit it and go no further, so the form's default
// button does not fire halfway through a word. Escape likewise discards the composition
// instead of closing the form.
class CompositionGuard : public QObject {
    Q_OBJECT
public:
    // Watches `field` for the rest of its life.
    static void install(QWidget* field);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CompositionGuard(QWidget* field);

    void commit();
    void discard();

    QWidget* m_field;
    QString m_preedit;
};

} // namespace kelmo::ui
