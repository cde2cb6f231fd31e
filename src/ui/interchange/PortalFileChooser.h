#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kelmo::ui {

struct FileRequest;

// The desktop's file chooser through the freedesktop portal (org.freedesktop.portal.FileChooser
// on the session bus).
namespace PortalFileChooser {

// Whether the session offers the portal's file chooser.
bool available();

enum class Mode { open, save };
// The chosen path: empty text when the user cancelled, nothing when the portal failed (so that
// the caller can fall back to its own dialog).
std::optional<QString> choose(QWidget* parent, const FileRequest& request, Mode mode);

} // namespace PortalFileChooser

} // namespace kelmo::ui
