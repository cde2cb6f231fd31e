#pragma once

namespace kelmo {

// `kelmo --import-ics FILE [--yes]`: reads FILE as the window's import does and prints what it
// would add, what it changes to fit and what it leaves out and why. Only with --yes does it add
// the items to the data file, as the window's import with duplicates left out; never while
// another 栖页 holds the data folder. Exit status 0 on success, 1 with a Chinese message on
// standard error otherwise, 2 for wrong arguments.
bool isImportCommand(int argc, char* argv[]);
int runImportCommand(int argc, char* argv[]);

} // namespace kelmo
