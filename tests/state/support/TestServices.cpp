/*
 * Builds the fixture every state test starts from: one temporary folder holding the data, state
 * and fallback subfolders, a fixed clock set in the fixture's zone, and shared fake services.
 * services() hands out the same clock, environment, preferences and notification objects on every
 * call, so a later setLocalNow is seen by any AppState already built from them. store goes through
 * the real repository, while storeBytes and fileBytes plant and read raw bytes around it.
 */
#include "support/TestServices.h"

#include "storage/LocalRepository.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace kelmo::test {

namespace {
// 10 March 2025, 08:00 in the fixture's zone, unless a test says otherwise.
QDateTime defaultLocalNow() {
    return QDateTime(QDate(2025, 3, 10), QTime(8, 0));
}

// Keeps the date and time as read and sets the zone, so 08:00 stays 08:00 in the fixture's zone
// rather than being converted.
QDateTime inZone(const QDateTime& local, const QTimeZone& zone) {
    return QDateTime(local.date(), local.time(), zone);
}
} // namespace

StateFixture::StateFixture(const QDateTime& localNow, const QByteArray& zone)
    : dataDirectory(QDir(temporary.path()).filePath(QStringLiteral("data"))), timeZone(zone),
      clock(std::make_shared<FixedClock>(
          inZone(localNow.isValid() ? localNow : defaultLocalNow(), timeZone), timeZone)) {
    environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"), dataDirectory);
}

AppServices StateFixture::services() const {
    AppServices services;
    services.clock = clock;
    services.environment = environment;
    services.preferences = preferences;
    services.notificationCenter = center;
    services.defaultDataDirectory = QDir(temporary.path()).filePath(QStringLiteral("fallback"));
    services.stateDirectory = stateDirectory();
    return services;
}

QString StateFixture::stateDirectory() const {
    return QDir(temporary.path()).filePath(QStringLiteral("state"));
}

QString StateFixture::dataFile() const {
    return QDir(dataDirectory).filePath(QStringLiteral("data.json"));
}

void StateFixture::store(const DayDocument& document) const {
    // qFail marks the test failed but returns, so the caller runs on after a failed write.
    const auto saved = LocalRepository(dataDirectory).save(document);
    if (!saved)
        QTest::qFail(qPrintable(saved.error().errorDescription()), __FILE__, __LINE__);
}

void StateFixture::storeBytes(const QByteArray& bytes) const {
    QDir().mkpath(dataDirectory);
    QFile file(dataFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail("cannot write the data file", __FILE__, __LINE__);
}

QByteArray StateFixture::fileBytes() const {
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void StateFixture::setLocalNow(const QDateTime& localNow) {
    clock->moment = inZone(localNow, timeZone);
}

} // namespace kelmo::test
