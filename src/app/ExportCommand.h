#pragma once

namespace kelmo {

// `kelmo --export-ics FILE`: writes every item of the data folder to FILE as an iCalendar file,
// without a window, and returns the exit status: 0 on success; otherwise a Chinese message on
// standard error. It only reads the data file, so it needs no running instance's consent.
bool isExportCommand(int argc, char* argv[]);
int runExportCommand(int argc, char* argv[]);

} // namespace kelmo
