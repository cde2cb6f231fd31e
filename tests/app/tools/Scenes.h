#pragma once

namespace kelmo::test {

class Camera;

// The real main window at its default size: a start with data, a read-only start with its
// alert, a toast, the tasks section, the import preview, the file menu, the 农历 months and a
// lunar birthday in the day agenda, the delete confirmation of a long title, the file dialogs.
void shootMainWindow(Camera& camera);
// The calendar and list sections alone, filled and empty, and a search that finds nothing.
void shootSections(Camera& camera);
// The editor in its main states, and the toolkit's pop-ups inside it.
void shootEditor(Camera& camera);
// The settings view with notifications off and on.
void shootPreferences(Camera& camera);

} // namespace kelmo::test
