#pragma once

#include <QObject>

namespace kelmo::ui {

// Return and Enter press the focused push button as Space does, as on the Linux desktops: a
// focused "取消" cancels rather than letting the key reach the form's default action. Check
// boxes and switches keep leaving Return to their form.
class ButtonKeys : public QObject {
    Q_OBJECT
public:
    // Installs one filter on the application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace kelmo::ui
