/*
 * Runs LocalNotificationService against a fake notification server, over a temporary folder and a
 * clock fixed at noon on 1 May 2025 in Shanghai. The service answers through callbacks, so small
 * helpers wait for each callback and return what it gave. Tests then check that answer, the
 * service's in-memory lists and the JSON file it keeps in the folder. init starts the server and
 * cleanup stops it and empties the folder, so each test begins with no file and a running server
 * unless it stops the server itself. Several tests destroy a service and build another over the
 * same folder to see what was persisted.
 */
#include "state/notifications/LocalNotificationService.h"
#include "support/FakeNotificationServer.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelmo;
using kelmo::test::FakeNotificationServer;

namespace {

// Used both for the fixed instant and as the clock's own zone, so local times in the tests read as
// Shanghai wall-clock times.
const QTimeZone shanghai("Asia/Shanghai");

// The item id doubles as the request identifier and as the itemID in userInfo; the request uses
// the default sound and does not repeat.
NotificationRequest reminder(const QString& id, const QString& title = QStringLiteral("日程提醒")) {
    // Far ahead of the fixed clock below, so that nothing is delivered during a test.
    return {id,
            title,
            QStringLiteral("交房租"),
            true,
            {{QStringLiteral("itemID"), id}},
            TriggerComponents{2030, 1, 2, 9, 0},
            false};
}

// Each call makes a new clock at the same instant, so every service built in one test sees the
// same now.
std::shared_ptr<Clock> fixedClock() {
    return std::make_shared<test::FixedClock>(QDateTime(QDate(2025, 5, 1), QTime(12, 0), shanghai),
                                              shanghai);
}

// Waits for one answer of the service; fails the test when none comes.
template <typename... Values> struct Answer {
    // Stays empty until the callback runs; then holds the arguments of the latest call.
    std::optional<std::tuple<Values...>> values;
    auto callback() {
        // Captures this, so the Answer must live until the service answers; each helper keeps it
        // on its stack and waits for it before returning.
        return [this](Values... given) {
            values = std::tuple<Values...>(given...);
        };
    }
};

AuthorizationStatus settings(LocalNotificationService& service) {
    std::optional<AuthorizationStatus> status;
    service.getNotificationSettings([&](AuthorizationStatus given) { status = given; });
    // QTRY_VERIFY returns from the function it is in when it fails, which only compiles in a void
    // function; the lambda gives it one, so the helper can still return a value afterwards.
    [&] {
        QTRY_VERIFY(status.has_value());
    }();
    // Reached after a failed wait too; the test is already marked failed and denied is only a
    // filler.
    return status.value_or(AuthorizationStatus::denied);
}

std::pair<bool, std::optional<QString>> authorize(LocalNotificationService& service) {
    Answer<bool, std::optional<QString>> answer;
    service.requestAuthorization(alertOption | soundOption, answer.callback());
    [&] {
        QTRY_VERIFY(answer.values.has_value());
    }();
    // With no answer, (false, nullopt) is returned so callers never dereference an empty optional.
    return answer.values ? std::pair(std::get<0>(*answer.values), std::get<1>(*answer.values))
                         : std::pair(false, std::optional<QString>());
}

std::optional<QString> add(LocalNotificationService& service, const NotificationRequest& request) {
    Answer<std::optional<QString>> answer;
    service.addNotificationRequest(request, answer.callback());
    [&] {
        QTRY_VERIFY(answer.values.has_value());
    }();
    // A missing answer becomes a failure text, so it can never compare equal to the nullopt of a
    // successful add.
    return answer.values ? std::get<0>(*answer.values) : QStringLiteral("no answer");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // The open result is not checked: a missing file reads as an empty array, which fromJson turns
    // into an empty object.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class NotificationServiceTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object; cleanup empties it between tests instead of making a
    // new one.
    QTemporaryDir m_directory;
    FakeNotificationServer m_server;

    // An empty argument picks the shared temporary folder; a test passes its own path only to
    // point the service somewhere unwritable.
    std::unique_ptr<LocalNotificationService> makeService(const QString& directory = {}) {
        return std::make_unique<LocalNotificationService>(
            directory.isEmpty() ? m_directory.path() : directory, fixedClock(),
            QDBusConnection::sessionBus());
    }
    QString filePath() const { return QDir(m_directory.path()).filePath("notifications.json"); }

private Q_SLOTS:
    void init() {
        QVERIFY(m_directory.isValid());
        // Every test starts with a running server; tests that need none stop it themselves.
        QVERIFY(m_server.start());
    }
    void cleanup() {
        m_server.stop();
        QDir(m_directory.path()).removeRecursively();
        // removeRecursively deletes the folder itself, so it is made again for the next test's
        // services.
        QDir().mkpath(m_directory.path());
    }

    void startsUndeterminedWithoutWritingAnything() {
        auto service = makeService();
        QCOMPARE(settings(*service), AuthorizationStatus::notDetermined);
        QVERIFY(service->pendingRequests().isEmpty());
        // Lets outstanding bus traffic finish, so a late write would show up before the file is
        // checked.
        FakeNotificationServer::settle();
        QVERIFY(!QFile::exists(filePath()));
    }

    // The inner scope destroys the service before the file is read, so the test sees exactly what
    // the service left behind.
    void permissionIsGrantedWhenAServerIsThereAndKept() {
        {
            auto service = makeService();
            QCOMPARE(authorize(*service), std::pair(true, std::optional<QString>()));
            QCOMPARE(settings(*service), AuthorizationStatus::authorized);
        }
        const auto stored = QJsonDocument::fromJson(readAll(filePath())).object();
        QCOMPARE(stored.value("authorization").toString(), QStringLiteral("authorized"));
        QCOMPARE(stored.value("schema").toInt(), 1);
        auto again = makeService();
        QCOMPARE(settings(*again), AuthorizationStatus::authorized);
    }

    // Without a server, authorization fails with a Chinese message, the status stays
    // notDetermined, and additions are refused because nothing was granted.
    void permissionFailsInChineseWithoutAServer() {
        m_server.stop();
        auto service = makeService();
        QCOMPARE(
            authorize(*service),
            std::pair(false, std::optional(QStringLiteral("未找到桌面通知服务，无法开启通知。"))));
        QCOMPARE(settings(*service), AuthorizationStatus::notDetermined);
        QCOMPARE(add(*service, reminder("A")),
                 std::optional(QStringLiteral("通知尚未开启，无法安排提醒。")));
        QVERIFY(service->pendingRequests().isEmpty());
    }

    // The silent server never replies, so only the service's own timeout can produce the answer.
    void permissionFailsWhenTheServerDoesNotAnswer() {
        using namespace std::chrono_literals;
        m_server.setSilent(true);
        // Less patience than the real service has, so that the test need not wait it out.
        LocalNotificationService service(m_directory.path(), fixedClock(),
                                         QDBusConnection::sessionBus(), 100ms);
        std::optional<std::pair<bool, std::optional<QString>>> answer;
        // The options are passed as a plain number here, while the helpers build them from
        // alertOption | soundOption.
        service.requestAuthorization(6, [&](bool granted, std::optional<QString> failure) {
            answer.emplace(granted, failure);
        });
        QTRY_VERIFY(answer.has_value());
        // The server is made to answer again before the comparisons, so a failing comparison does
        // not leave it silent.
        m_server.setSilent(false);
        QCOMPARE(*answer,
                 std::pair(false,
                           std::optional(QStringLiteral("桌面通知服务没有响应，无法开启通知。"))));
        QCOMPARE(settings(service), AuthorizationStatus::notDetermined);
    }

    // Once granted, a later failed request does not lower the stored status back.
    void aServerGoneLaterDoesNotTakeBackThePermission() {
        auto service = makeService();
        QVERIFY(authorize(*service).first);
        m_server.stop();
        QVERIFY(!authorize(*service).first);
        QCOMPARE(settings(*service), AuthorizationStatus::authorized);
    }

    // Every callback must be queued and not run inside the call; the empty identifier checks that
    // even a refusal arrives later.
    void answersNeverComeInsideTheCall() {
        auto service = makeService();
        bool answered = false;
        service->getNotificationSettings([&](AuthorizationStatus) { answered = true; });
        QVERIFY(!answered);
        QTRY_VERIFY(answered);

        answered = false;
        service->requestAuthorization(6, [&](bool, std::optional<QString>) { answered = true; });
        QVERIFY(!answered);
        QTRY_VERIFY(answered);

        for (const auto& request : {reminder("A"), reminder("")}) {
            answered = false;
            service->addNotificationRequest(request,
                                            [&](std::optional<QString>) { answered = true; });
            QVERIFY(!answered);
            QTRY_VERIFY(answered);
        }
    }

    void pendingRequestsOutliveTheService() {
        // Shares the identifier B with an earlier request but has another title, so adding it must
        // replace that request.
        NotificationRequest replaced = reminder("B", QStringLiteral("今天有人过生日"));
        replaced.userInfo.insert("itemID", "B");
        {
            auto service = makeService();
            QVERIFY(authorize(*service).first);
            QCOMPARE(add(*service, reminder("A")), std::nullopt);
            QCOMPARE(add(*service, reminder("B")), std::nullopt);
            QCOMPARE(add(*service, reminder("C")), std::nullopt);
            QCOMPARE(add(*service, replaced), std::nullopt);
            service->removePendingNotificationRequests({"A"});
        }
        auto again = makeService();
        QCOMPARE(settings(*again), AuthorizationStatus::authorized);
        // Expected order: A withdrawn, the replaced B kept in the place of the first B, then C.
        QCOMPARE(again->pendingRequests(), (QList{replaced, reminder("C")}));

        // Withdrawn as the service goes away, before any answer could flush it.
        again->removeAllPendingNotificationRequests();
        again.reset();
        QVERIFY(makeService()->pendingRequests().isEmpty());
        // All triggers are in 2030, so nothing may have reached the server.
        QVERIFY(m_server.shown().isEmpty());
    }

    // Each row pairs a request the service must refuse with the exact Chinese failure it must
    // give.
    void requestsThatCannotBeKeptAreRefused_data() {
        QTest::addColumn<NotificationRequest>("request");
        QTest::addColumn<QString>("failure");
        NotificationRequest invalidDay = reminder("A");
        invalidDay.trigger.day = 31;
        invalidDay.trigger.month = 4;
        NotificationRequest repeating = reminder("A");
        repeating.repeats = true;
        // An empty identifier is refused with the same message as an invalid date.
        QTest::newRow("no identifier") << reminder("") << "提醒的日期或时间无效，无法安排提醒。";
        // April has 30 days, so the 31st is no valid date.
        QTest::newRow("31 April") << invalidDay << "提醒的日期或时间无效，无法安排提醒。";
        QTest::newRow("repeating") << repeating << "不支持重复的提醒。";
    }
    void requestsThatCannotBeKeptAreRefused() {
        QFETCH(NotificationRequest, request);
        QFETCH(QString, failure);
        auto service = makeService();
        QVERIFY(authorize(*service).first);
        QCOMPARE(add(*service, request), std::optional(failure));
        QVERIFY(service->pendingRequests().isEmpty());
    }

    void aFileThatCannotBeWrittenFailsTheAddition() {
        // A file where the state folder should be: no write can succeed, not even as root.
        QFile blocker(QDir(m_directory.path()).filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Creating the state folder under a plain file must fail, which makes the first write fail
        // too.
        auto service = makeService(blocker.fileName() + "/state");
        QVERIFY(authorize(*service).first);
        const auto failure = add(*service, reminder("A"));
        QVERIFY(failure.has_value());
        // Checks only the start of the message and the folder clause, as the path inside the
        // quotes differs between runs.
        QVERIFY2(failure->startsWith("提醒记录无法写入“"), qPrintable(*failure));
        QVERIFY2(failure->contains("：无法创建所在的文件夹，"), qPrintable(*failure));
    }

    // Each row is a file the service must reject as a whole; most are the good fixture with one
    // replacement, so they depend on that file's exact text such as "schema" : 1 with spaces
    // around the colon.
    void aDamagedFileIsSetAsideAndTheServiceStartsEmpty_data() {
        QTest::addColumn<QByteArray>("contents");
        const QByteArray good = readAll(KELMO_TEST_DATA "/notifications-missed.json");
        QTest::newRow("not JSON") << QByteArray("{\"schema\": 1, \"pending\": [");
        QTest::newRow("empty") << QByteArray();
        // The length is given explicitly because the literal starts with a NUL byte.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("newer schema")
            << QByteArray(good).replace("\"schema\" : 1", "\"schema\" : 2");
        QTest::newRow("unknown permission")
            << QByteArray(good).replace("\"authorized\"", "\"yes\"");
        QTest::newRow("request without a title")
            << QByteArray(good).replace("\"title\" : \"今天有人过生日\",", "");
        QTest::newRow("trigger month 13")
            << QByteArray(good).replace("\"month\" : 5", "\"month\" : 13");
        QTest::newRow("fractional hour")
            << QByteArray(good).replace("\"hour\" : 9", "\"hour\" : 9.5");
    }
    // The damaged file must be renamed to the original path plus ".damaged-" and a suffix, byte
    // for byte unchanged, and the original path left free.
    void aDamagedFileIsSetAsideAndTheServiceStartsEmpty() {
        QFETCH(QByteArray, contents);
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
        file.close();

        auto service = makeService();
        QCOMPARE(settings(*service), AuthorizationStatus::notDetermined);
        QVERIFY(service->pendingRequests().isEmpty());
        QVERIFY(service->undeliveredRequests().isEmpty());
        QVERIFY(service->setAsidePath().has_value());
        QVERIFY(service->setAsidePath()->startsWith(filePath() + ".damaged-"));
        QCOMPARE(readAll(*service->setAsidePath()), contents);
        QVERIFY(!QFile::exists(filePath()));

        // And it works on: a new file beside the one set aside.
        QVERIFY(authorize(*service).first);
        QCOMPARE(add(*service, reminder("A")), std::nullopt);
        // The file may be written after the add has answered, so the test waits for it to appear.
        QTRY_VERIFY(QFile::exists(filePath()));
        // A fresh service over the same folder must read back the new file with just request A.
        QCOMPARE(makeService()->pendingRequests(), QList{reminder("A")});
        // Writing the new file must not touch the copy set aside.
        QVERIFY(QFile::exists(*service->setAsidePath()));
    }

    // A folder at the file's path is set aside just like a damaged file, and the service still
    // accepts additions.
    void aFolderInPlaceOfTheFileIsSetAside() {
        QVERIFY(QDir().mkpath(filePath()));
        auto service = makeService();
        QVERIFY(service->setAsidePath().has_value());
        QVERIFY(QFileInfo(*service->setAsidePath()).isDir());
        QVERIFY(authorize(*service).first);
        QCOMPARE(add(*service, reminder("A")), std::nullopt);
    }

    // Keys are written in alphabetical order (authorization, delivering, pending, schema) with
    // four-space indentation.
    void theFileIsSortedAndIndented() {
        {
            auto service = makeService();
            QVERIFY(authorize(*service).first);
            QCOMPARE(add(*service, reminder("A")), std::nullopt);
        }
        const QByteArray text = readAll(filePath());
        QVERIFY(text.startsWith("{\n    \"authorization\": \"authorized\",\n"));
        QVERIFY(text.indexOf("\"delivering\"") < text.indexOf("\"pending\""));
        QVERIFY(text.indexOf("\"pending\"") < text.indexOf("\"schema\""));
    }
};

QTEST_GUILESS_MAIN(NotificationServiceTest)
#include "tst_dbus_notification_service.moc"
