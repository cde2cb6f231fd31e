#pragma once

namespace kelmo::ui {

// Loads the toolkit's own texts in Simplified Chinese (the context menu of text fields,
// standard dialog buttons, the date field's calendar) whatever the user's language, since the
// whole interface is Chinese. Call once after the application object exists. Returns false
// when the translation is not installed; those texts then stay English.
bool installToolkitTexts();

} // namespace kelmo::ui
