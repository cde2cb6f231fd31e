/*
 * Reports whether any X11 screen has a compositing manager by asking the X server who owns each
 * screen's compositing selection. Without an X11 connection it answers true at once. Each call
 * asks the server again; nothing is kept.
 */
#include "ui/main/DesktopCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace kelmo::ui {

namespace {
// A compositing manager owns the selection _NET_WM_CM_S<n> of the screen it composites.
bool screenIsComposited(xcb_connection_t* connection, int screen) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The reply blocks until the server answers; a null reply counts as not composited.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    // Both replies are allocated by xcb and freed with free, which does nothing on a null owner.
    std::free(owner);
    std::free(atom);
    return owned;
}
} // namespace

bool desktopBlendsTranslucentWindows() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    // One composited screen among the connection's roots is enough.
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen)
        if (screenIsComposited(connection, screen))
            return true;
    return false;
}

} // namespace kelmo::ui
