/*
 * Keeps the process-wide light or dark appearance and, when it is set, builds a matching Fusion
 * palette from the Ink colours and a few fixed greys, then applies it to the whole application.
 * Paint code asks effectiveAppearance() for the current appearance.
 */
#include "ui/style/Appearance.h"

#include "ui/style/Ink.h"

#include <QApplication>
#include <QPalette>

namespace kelmo::ui {

namespace {
// The appearance stays light until setEffectiveAppearance is first called.
Appearance g_appearance = Appearance::light;

QPalette paletteFor(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    QPalette p;
    const QColor window =
        dark ? Ink::variant(Ink::Role::page, true) : Ink::variant(Ink::Role::page, false);
    const QColor text = Ink::primaryFor(appearance);
    const QColor base = dark ? QColor(0x22, 0x26, 0x22) : QColor(0xff, 0xff, 0xff);
    const QColor button = dark ? QColor(0x2c, 0x31, 0x2c) : QColor(0xf3, 0xf1, 0xea);
    const QColor accent = Ink::variant(Ink::Role::accent, dark);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternate rows come out 15% lighter in dark and 3% darker in light, so striped rows stand
    // apart from the base colour either way.
    p.setColor(QPalette::AlternateBase, dark ? base.lighter(115) : base.darker(103));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, Ink::tertiaryFor(appearance));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? Qt::black : Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, accent);
    // Selected text takes the page colour, so it reads against the accent highlight.
    p.setColor(QPalette::HighlightedText, Ink::variant(Ink::Role::page, dark));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Light, dark ? button.lighter(130) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? button.lighter(115) : button.lighter(105));
    p.setColor(QPalette::Mid, dark ? button.darker(130) : button.darker(120));
    p.setColor(QPalette::Dark, dark ? button.darker(160) : button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor disabledText = Ink::tertiaryFor(appearance);
    // Disabled labels, fields and button captions share the tertiary ink.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}
} // namespace

Appearance effectiveAppearance() {
    return g_appearance;
}

void setEffectiveAppearance(Appearance appearance) {
    g_appearance = appearance;
    // Only a QApplication has an application palette; under a bare QCoreApplication or none at
    // all, only the stored value changes.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(paletteFor(appearance));
}

} // namespace kelmo::ui
