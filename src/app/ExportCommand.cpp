/*
 * Exports stored items to an iCalendar file from the command line, with no window. It parses the
 * arguments, finds the data folder from the process environment and refuses a target among the
 * application's own files. Only then does it load the stored document and encode its items against
 * today's day. It writes the bytes to the file and reports the item count and path. Wrong
 * arguments return 2 before anything is touched. Every later failure prints one message on
 * standard error and returns 1.
 */
#include "app/ExportCommand.h"

#include "state/AppServices.h"
#include "state/ApplicationFiles.h"
#include "state/DataDirectory.h"
#include "state/StateMessages.h"
#include "storage/LocalRepository.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarFile.h"
#include "storage/ical/InterchangeMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace kelmo {

namespace {

constexpr const char* option = "--export-ics";
// For calendars that do not read lunar rules: the coming years' days instead.
constexpr const char* lunarDatesOption = "--lunar-dates";

// Adds a newline, writes the text as UTF-8 and flushes straight away, so the message is out even
// if the process ends right after.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

bool isExportCommand(int argc, char* argv[]) {
    return argc > 1 && std::strcmp(argv[1], option) == 0;
}

int runExportCommand(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QString path;
    auto dates = CalendarExport::LunarDates::ruleOnly;
    // argv[1] is the option itself, so three or four arguments mean a path plus an optional
    // --lunar-dates. A second path or an empty argument sets `usage`. For example, "a.ics b.ics"
    // takes a.ics as the path, then b.ics ends the loop as usage.
    bool usage = argc < 3 || argc > 4;
    for (int i = 2; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], lunarDatesOption) == 0 &&
            dates == CalendarExport::LunarDates::ruleOnly)
            dates = CalendarExport::LunarDates::comingDays;
        else if (path.isEmpty() && argv[i][0] != '\0')
            path = QFile::decodeName(argv[i]);
        else
            usage = true;
    }
    // Also catches "kelmo --export-ics --lunar-dates", where the only argument after the option
    // was --lunar-dates and no path was given.
    if (usage || path.isEmpty()) {
        print(stderr, QStringLiteral("用法：kelmo --export-ics 文件名.ics [--lunar-dates]"));
        return 2;
    }

    const std::shared_ptr<Environment> environment = processEnvironment();
    const QString directory = resolveDataDirectory(*environment, defaultDataDirectory());
    // Checked before anything is read, so that nothing of the application's own is touched.
    if (const auto refusal = ApplicationFiles::of(directory, *environment).refusalToWrite(path)) {
        print(stderr, StateMessages::withReason(InterchangeMessages::exportFailed(), *refusal));
        return 1;
    }
    const LocalRepository repository(directory);
    const auto document = repository.load();
    if (!document) {
        print(stderr, StateMessages::withReason(InterchangeMessages::exportUnreadableData(),
                                                document.error().errorDescription()));
        return 1;
    }
    // Today, taken from the clock's instant in the clock's own calendar, is the day the encoding
    // starts from, which matters for the coming days listed with --lunar-dates.
    const std::shared_ptr<Clock> clock = systemClock();
    const QByteArray bytes = CalendarExport::encode(
        document->items, Day::fromInstant(clock->now(), clock->calendar()), dates);
    if (const auto written = CalendarFile::write(path, bytes); !written) {
        print(stderr,
              StateMessages::withReason(InterchangeMessages::exportFailed(), written.error()));
        return 1;
    }
    // Success goes to standard output: the count of exported items, then the path after a
    // full-width colon.
    print(stdout,
          InterchangeMessages::exported(document->items.size()) + QStringLiteral("：") + path);
    return 0;
}

} // namespace kelmo
