#pragma once

namespace kelmo {

// `kelmo --export-ics FILE [--lunar-dates]`: writes every item of the data folder to FILE as an
// iCalendar file, without a window (with --lunar-dates, lunar items list their coming days for
// calendars that do not read lunar rules), and returns the exit status: 0 on success; otherwise a
// Chinese message on standard error. It only reads the data file, so it needs no running instance's
// consent.
bool isExportCommand(int argc, char* argv[]);
int runExportCommand(int argc, char* argv[]);

} // namespace kelmo
