#include "app/ExportCommand.h"

#include "state/AppServices.h"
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
    if (argc != 3 || argv[2][0] == '\0') {
        print(stderr, QStringLiteral("用法：kelmo --export-ics 文件名.ics"));
        return 2;
    }
    const QString path = QFile::decodeName(argv[2]);

    const LocalRepository repository(
        resolveDataDirectory(*processEnvironment(), defaultDataDirectory()));
    const auto document = repository.load();
    if (!document) {
        print(stderr, StateMessages::withReason(InterchangeMessages::exportUnreadableData(),
                                                document.error().errorDescription()));
        return 1;
    }
    const std::shared_ptr<Clock> clock = systemClock();
    const QByteArray bytes =
        CalendarExport::encode(document->items, Day::fromInstant(clock->now(), clock->calendar()));
    if (const auto written = CalendarFile::write(path, bytes); !written) {
        print(stderr,
              StateMessages::withReason(InterchangeMessages::exportFailed(), written.error()));
        return 1;
    }
    print(stdout,
          InterchangeMessages::exported(document->items.size()) + QStringLiteral("：") + path);
    return 0;
}

} // namespace kelmo
