/*
 * Implements the application state. The constructor reads the preferences and resolves the data
 * directory, then opens the data file either at once or, through a preload still reading, later on
 * this thread. Once the file is opened, a DocumentStore writes edits behind the view and reports
 * back through takeNews. Every observable setter calls announce() before storing, so views re-read
 * after aboutToChange(). Edits that could not be written gather in m_unwritten until they are
 * retried or kept in a recovery copy at quit. List orders are prepared away from this thread and
 * relayed back, where SectionOrders takes or drops them.
 */
#include "state/AppState.h"

#include "state/AnswerRelay.h"
#include "state/DataDirectory.h"
#include "state/RecoveryCopy.h"
#include "state/StateMessages.h"
#include "state/WhileAlive.h"
#include "state/notifications/LocalNotificationService.h"
#include "state/store/DocumentStore.h"
#include "storage/DocumentCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace kelmo {

namespace {
const QString appearanceKey = QStringLiteral("appearance");
// "on" or "off"; anything else, or nothing, shows the lunar calendar.
const QString lunarCalendarKey = QStringLiteral("lunarCalendar");
// "on" or "off", as above.
const QString holidaysKey = QStringLiteral("holidays");
// "north" or "south"; anything else, or nothing, is "north".
const QString smallNewYearKey = QStringLiteral("smallNewYear");
} // namespace

AppState::AppState(AppServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_calendarFiles([this] { announce(); }) {
    // The gate is set before any calendar-file work can start.
    m_calendarFiles.setGate(m_services.calendarFileGate);
    // Initial values.
    const Day today = currentDay();
    m_selectedDay = today;
    // The shown month is held as its first day: today on the 17th gives the 1st of the same month.
    m_month = Day(today.year, today.month, 1);
    m_appearance = appearanceChoiceOf(m_services.preferences->string(appearanceKey));
    m_showsLunarCalendar =
        m_services.preferences->string(lunarCalendarKey) != QStringLiteral("off");

    m_showsHolidays = m_services.preferences->string(holidaysKey) != QStringLiteral("off");
    m_smallNewYear = m_services.preferences->string(smallNewYearKey) == QStringLiteral("south")
                         ? LunarTexts::SmallNewYear::south
                         : LunarTexts::SmallNewYear::north;

    // Resolved before the holidays are read and before the preload is checked, as both depend on
    // this directory.
    m_directory = resolveDataDirectory(*m_services.environment, m_services.defaultDataDirectory);
    m_holidays = HolidayFile::readFolder(HolidayFile::folder(m_directory));

    // Quitting waits for the last changes to reach the disk, and keeps aside what cannot.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            // An empty path means nothing was unwritten and nothing is printed; a path or an error
            // is printed.
            if (const auto kept = keepUnwrittenChanges(); !kept || !kept->isEmpty()) {
                // For whoever ended the process; the next start says it in the window too.
                const QString said = kept ? StateMessages::recoveryCopyWritten(*kept)
                                          : StateMessages::withReason(
                                                StateMessages::recoveryCopyFailed(), kept.error());
                std::fprintf(stderr, "%s\n", qPrintable(said));
            }
        });

    // The preload is moved out of the services, so this state is its only user; one made for
    // another directory is dropped and the file is read here.
    std::shared_ptr<DocumentPreload> preload = std::move(m_services.preload);
    if (preload && preload->directory() != m_directory)
        preload.reset();
    if (preload && !preload->ready()) {
        // A long file is still being read: the window shows at once, empty and taking no
        // changes, and fills when the file is in; what the file holds then decides everything
        // as it would have before the window showed.
        m_loading = true;
        // The lambda captures the preload, keeping it alive until it is ready; relayTo runs open()
        // on this thread and only while the state still exists.
        preload->whenReady(relayTo<>(this, [this, preload] { open(readFile(preload.get())); }));
    } else {
        // No preload, or one already finished: the file is taken now and the window opens filled.
        open(readFile(preload.get()));
    }

    // The authorization answer sets notificationsEnabled, and reminders are scheduled once it is
    // known.
    m_services.notificationCenter->getNotificationSettings(
        whileAlive(this, [this](AuthorizationStatus status) {
            setNotificationsEnabled(status == AuthorizationStatus::authorized);
            scheduleNotifications();
        }));
    m_services.notificationCenter->setResponseHandler(
        whileAlive(this, [this](const NotificationRequest& request) { openReminder(request); }));

    if (m_services.autostart) {
        // Refreshed before isOn() is read, so the first value reflects the entry as it is now.
        m_services.autostart->refresh();
        m_startsAtLogin = m_services.autostart->isOn();
    }
}

AppState::~AppState() {
    // Without a store (the file is still being read) there are no writes to wait for.
    if (!m_store)
        return;
    // The store's end waits for the writes under way; their news has nowhere to go.
    m_store->disconnect(this);
    m_store.reset();
}

DocumentPreload::Result AppState::readFile(DocumentPreload* preload) const {
    // A preload serves one state: another reads the file itself.
    std::optional<DocumentPreload::Result> preloaded;
    if (preload)
        preloaded = preload->take();
    // When take() gives nothing, the repository loads the file here, blocking the calling thread.
    return preloaded ? std::move(*preloaded) : LocalRepository(m_directory).loadWithIdentity();
}

void AppState::open(DocumentPreload::Result loaded) {
    std::optional<DocumentWriter> writer;
    if (loaded) {
        m_repository = LocalRepository(m_directory);
        // The document is copied for the view before the result is moved into the writer, which
        // consumes it.
        setDocument(IndexedDocument(loaded->document));
        writer = DocumentWriter::readable(m_directory, std::move(*loaded));
    } else {
        // The file stays exactly as it is and nothing is written until it loads again, so
        // that whatever made it unreadable can still be repaired by hand.
        const QString reason = loaded.error().errorDescription();
        // Writing stops and the alert is remembered, so that a later successful load can withdraw
        // it if it is still the shown error.
        setCanWrite(false);
        m_unreadableAlert = StateMessages::withReason(StateMessages::loadFailed(), reason);
        setError(m_unreadableAlert);
        writer = DocumentWriter::unreadable(m_directory, reason);
    }
    // Also a child of the state, so that its watch can be found from the state (tests wait for
    // it); the state still ends it first, see the destructor.
    m_store = std::make_unique<DocumentStore>(m_directory, std::move(*writer), this);
    connect(m_store.get(), &DocumentStore::news, this, &AppState::takeNews);
    tellOfRecoveryCopies();

    // The preferences and the reminder record come second: one message at a time, and an
    // unreadable data file matters most.
    if (!m_error) {
        if (auto problem = m_services.preferences->problem())
            setError(std::move(problem));
        else if (auto trouble = m_services.notificationCenter->problem())
            setError(std::move(trouble));
    }

    // A direct open during construction ends here; a deferred open must still end the loading,
    // plan reminders and open a reminder that arrived meanwhile.
    if (!m_loading)
        return;
    // Announced before m_loading is cleared, because isLoading() and canWrite() are observable.
    announce();
    m_loading = false;
    // What waited for the items: the reminders planned from them, and a reminder opened
    // meanwhile.
    scheduleNotifications();
    // std::exchange clears the pending request, so it is opened once.
    if (std::optional<NotificationRequest> opened = std::exchange(m_openedWhileLoading, {}))
        openReminder(*opened);
}

void AppState::tellOfRecoveryCopies() {
    const QStringList copies = RecoveryCopy::takeUntold(m_services.stateDirectory);
    if (copies.isEmpty())
        return;
    QStringList paths;
    for (const QString& path : copies)
        paths << QDir::toNativeSeparators(path);
    const QString told = StateMessages::recoveryCopyKept(paths.join(QLatin1Char('\n')));
    // Appended after any existing error with a blank line between, so an unreadable-file alert
    // stays first.
    setError(m_error ? *m_error + QStringLiteral("\n\n") + told : told);
}

// Edits accumulate in order. An empty reason keeps the previous one, and only when none was ever
// given does it fall back to the text saying the data file cannot be read.
void AppState::rememberUnwritten(const QList<DocumentEdit>& edits, const QString& reason) {
    m_unwritten += edits;
    if (!reason.isEmpty())
        m_unwrittenReason = reason;
    else if (m_unwrittenReason.isEmpty())
        m_unwrittenReason = QStringLiteral("数据文件无法读取");
}

// Upserts give titles from their own items; other edits look the title up in the current document,
// and an id no longer there adds nothing. Duplicates keep their first position. Five distinct
// titles give the first three quoted and joined by 、 followed by 等 5 项; no titles at all give the
// edit count, as in 2 项更改.
QString AppState::unwrittenChangesSummary() const {
    QStringList titles;
    for (const DocumentEdit& edit : m_unwritten) {
        if (edit.kind == DocumentEdit::Kind::upsert) {
            for (const DayItem& item : edit.items) {
                if (!titles.contains(item.title))
                    titles << item.title;
            }
            continue;
        }
        const qsizetype at = m_document.position(edit.id);
        const QString title = at < 0 ? QString() : items()[at].title;
        if (!title.isEmpty() && !titles.contains(title))
            titles << title;
    }
    constexpr qsizetype named = 3;
    QStringList quoted;
    for (const QString& title : titles.first(std::min(named, titles.size())))
        quoted << QStringLiteral("“") + title + QStringLiteral("”");
    QString summary = quoted.join(QStringLiteral("、"));
    if (titles.size() > named)
        summary += QStringLiteral("等 %1 项").arg(titles.size());
    if (summary.isEmpty())
        summary = QStringLiteral("%1 项更改").arg(m_unwritten.size());
    return summary;
}

void AppState::retryUnwrittenChanges() {
    // writable() also needs a repository, so nothing is retried while the file does not load.
    if (!writable())
        return;
    // Taken out with std::exchange, so m_unwritten is empty while the edits are resubmitted.
    const QList<DocumentEdit> again = std::exchange(m_unwritten, {});
    for (DocumentEdit edit : again)
        submit(std::move(edit));
    scheduleNotifications();
}

std::expected<QString, QString> AppState::keepUnwrittenChanges() {
    // Waiting first lets the outcome of writes under way reach m_unwritten before it is checked.
    waitForWrites();
    if (m_unwritten.isEmpty())
        return QString();
    // The edits are applied to a copy, so the shown document stays as it is.
    IndexedDocument kept = m_document;
    for (const DocumentEdit& edit : std::as_const(m_unwritten))
        kept.apply(edit);
    auto copy = RecoveryCopy::keep(m_services.stateDirectory,
                                   DocumentCodec::encode(kept.document()), now());
    // Forgotten only when the copy was written; a failed keep leaves them for another attempt.
    if (copy)
        m_unwritten.clear();
    return copy;
}

ApplicationFiles AppState::applicationFiles() const {
    ApplicationFiles files = ApplicationFiles::of(m_directory, *m_services.environment);
    // A state directory from the services overrides the one derived from the environment.
    if (!m_services.stateDirectory.isEmpty())
        files.stateDirectory = m_services.stateDirectory;
    return files;
}

void AppState::waitForWrites() {
    if (m_store)
        m_store->waitForWrites();
}

void AppState::announce() {
    Q_EMIT aboutToChange();
}

void AppState::setDocument(IndexedDocument document) {
    announce();
    m_document = std::move(document);
    // The revision goes up before the change log restarts with it, so both name the new document.
    m_itemChanges.restart(++m_documentRevision);
    // Recounted over every item on each new document.
    m_openTasks = std::ranges::count_if(
        items(), [](const DayItem& item) { return listsItem(AppSection::tasks, item); });
    prepareOrders();
}

void AppState::prepareOrders() {
    const Calendar cal = calendar();
    // The day and calendar are recorded, so later code can tell whether the prepared orders still
    // match.
    m_preparedDay = Day::fromInstant(now(), cal);
    m_preparedCalendar = cal;
    m_orderPreparation.start(
        items(), m_documentRevision, m_preparedDay, cal,
        relayTo<AppSection, std::shared_ptr<SectionOrders::Order>>(
            this,
            [this](AppSection section, const std::shared_ptr<SectionOrders::Order>& order) {
                takePreparedOrder(section, std::move(*order));
            }),
        relayTo<QList<DayItem>>(this, [](const QList<DayItem>&) {}));
}

void AppState::takePreparedOrder(AppSection section, SectionOrders::Order order) {
    // Nothing shown changes: the order is the one a look would make.
    const Calendar cal = calendar();
    // The current revision, change log and day go along, so SectionOrders can drop an order that
    // no longer holds.
    m_sectionOrders.take(section, std::move(order), m_documentRevision, m_itemChanges,
                         Day::fromInstant(now(), cal), cal);
}

void AppState::waitForPreparedOrders() {
    m_orderPreparation.wait();
}

void AppState::setError(std::optional<QString> error) {
    announce();
    m_error = std::move(error);
}

void AppState::setFeedback(std::optional<QString> feedback) {
    announce();
    m_feedback = std::move(feedback);
}

void AppState::setEditing(std::optional<DayItem> item) {
    announce();
    m_editing = std::move(item);
}

void AppState::setShowingEditor(bool showing) {
    announce();
    m_showingEditor = showing;
}

void AppState::setSelectedDay(Day day) {
    announce();
    m_selectedDay = day;
}

void AppState::setMonth(Day month) {
    announce();
    m_month = month;
}

void AppState::setSection(AppSection section) {
    announce();
    m_section = section;
}

void AppState::setQuery(const QString& query) {
    announce();
    m_query = query;
}

void AppState::setCanWrite(bool canWrite) {
    announce();
    m_canWrite = canWrite;
}

void AppState::setNotificationsEnabled(bool enabled) {
    announce();
    m_notificationsEnabled = enabled;
}

void AppState::setAppearance(AppearanceChoice appearance) {
    announce();
    m_appearance = appearance;
    m_services.preferences->setString(appearanceKey, storedText(appearance));
    Q_EMIT appearanceChosen(appearance);
}

void AppState::setShowsLunarCalendar(bool shows) {
    announce();
    m_showsLunarCalendar = shows;
    m_services.preferences->setString(lunarCalendarKey,
                                      shows ? QStringLiteral("on") : QStringLiteral("off"));
}

void AppState::setShowsHolidays(bool shows) {
    announce();
    m_showsHolidays = shows;
    m_services.preferences->setString(holidaysKey,
                                      shows ? QStringLiteral("on") : QStringLiteral("off"));
}

void AppState::setSmallNewYear(LunarTexts::SmallNewYear smallNewYear) {
    announce();
    m_smallNewYear = smallNewYear;
    m_services.preferences->setString(
        smallNewYearKey, smallNewYear == LunarTexts::SmallNewYear::south ? QStringLiteral("south")
                                                                         : QStringLiteral("north"));
}

bool AppState::keepHolidayYear(const HolidayYear& year, const QByteArray& bytes) {
    // The year is written to the folder first; only on success is the arrangement in use replaced,
    // so a failed write changes nothing shown but the error.
    if (const auto kept = HolidayFile::keep(HolidayFile::folder(m_directory), year.year, bytes);
        !kept) {
        // The reason follows the sentence directly, with no separator added here.
        setError(StateMessages::holidaysNotKept(year.year) + kept.error());
        return false;
    }
    announce();
    m_holidays = m_holidays.withYear(year.year, year.days);
    notify(StateMessages::holidaysKept(year.year));
    return true;
}

void AppState::setStartsAtLogin(bool on) {
    if (!m_services.autostart)
        return;
    const AutostartEntry& entry = *m_services.autostart;
    if (const auto done = on ? entry.install() : entry.remove(); !done)
        setError((on ? StateMessages::loginStartOnFailed() : StateMessages::loginStartOffFailed()) +
                 done.error());
    announce();
    // Read back from the entry rather than set to `on`, so a failed install or removal shows the
    // real state.
    m_startsAtLogin = entry.isOn();
}

QDateTime AppState::now() const {
    // Every time comes from the services' clock, so tests can set it.
    return m_services.clock->now();
}

Calendar AppState::calendar() const {
    return m_services.clock->calendar();
}

Day AppState::currentDay() const {
    // The instant and the calendar both come from the same clock.
    return Day::fromInstant(now(), calendar());
}

} // namespace kelmo
