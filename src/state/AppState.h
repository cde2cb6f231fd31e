#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "model/holidays/HolidayArrangement.h"
#include "model/lunar/LunarTexts.h"
#include "state/AppSection.h"
#include "state/AppServices.h"
#include "state/AppearanceChoice.h"
#include "state/ApplicationFiles.h"
#include "state/CalendarFileWork.h"
#include "state/ItemChangeLog.h"
#include "state/ItemMerge.h"
#include "state/OrderPreparation.h"
#include "state/SectionOrders.h"
#include "state/store/IndexedDocument.h"
#include "storage/DayDocument.h"
#include "storage/LocalRepository.h"
#include "storage/holidays/HolidayFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace kelmo {

class DocumentStore;
class ImportPlan;
struct DocumentEdit;
struct StoreNews;

// The one observable state of the application. Every write of an observable property first
// emits aboutToChange() and then stores the value, with no equality test; views re-read the
// state after the signal. Lives on the UI thread.
//
// A change shows at once; the data file is written behind it on a thread of the store's, and
// what becomes of the write (or of the file, when someone else changes it) comes back here.
// A write that fails sets `error` and brings back what the file holds.
class AppState : public QObject {
    Q_OBJECT

public:
    explicit AppState(AppServices services, QObject* parent = nullptr);
    ~AppState() override;

    // Observable properties.
    const DayDocument& document() const { return m_document.document(); }
    const std::optional<QString>& error() const { return m_error; }
    void setError(std::optional<QString> error);
    const std::optional<QString>& feedback() const { return m_feedback; }
    const std::optional<DayItem>& editing() const { return m_editing; }
    // The item being edited as the file held it when the editor took it, or nothing for an
    // item that was not stored: what tells the user's changes from changes made elsewhere.
    // Written with `editing`.
    const std::optional<DayItem>& editingBase() const { return m_editingBase; }
    bool showingEditor() const { return m_showingEditor; }
    void setShowingEditor(bool showing);
    Day selectedDay() const { return m_selectedDay; }
    void setSelectedDay(Day day);
    Day month() const { return m_month; }
    AppSection section() const { return m_section; }
    void setSection(AppSection section);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // Nothing can be changed while a long file is still being read: the change would have
    // nowhere to go.
    bool canWrite() const { return m_canWrite && !m_loading; }
    // A long file is still being read: the items shown are not yet the file's, so nothing may
    // say there are none.
    bool isLoading() const { return m_loading; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    AppearanceChoice appearance() const { return m_appearance; }
    // Stores the choice under "appearance" and announces it with appearanceChosen(), also when
    // it is unchanged.
    void setAppearance(AppearanceChoice appearance);
    // Whether the calendar shows the 农历 (lunar days, festivals, solar terms); stored under
    // "lunarCalendar" beside the appearance.
    bool showsLunarCalendar() const { return m_showsLunarCalendar; }
    void setShowsLunarCalendar(bool shows);
    // Whether the calendar marks the days off and the worked weekend days of the official
    // holiday arrangement (休/班); stored under "holidays" beside "lunarCalendar".
    bool showsHolidays() const { return m_showsHolidays; }
    void setShowsHolidays(bool shows);
    // Which day of 腊月 the calendar calls 小年; stored under "smallNewYear" ("north", "south").
    LunarTexts::SmallNewYear smallNewYear() const { return m_smallNewYear; }
    void setSmallNewYear(LunarTexts::SmallNewYear smallNewYear);
    // The official holiday arrangements: the built-in years, with each year imported into the
    // data folder in place of its built-in one. Observable.
    const HolidayArrangement& holidays() const { return m_holidays; }
    // Keeps a year read from an arrangement file (its `bytes`, as read) in the data folder and
    // uses it from now on; says so as the feedback, or why not in `error`.
    bool keepHolidayYear(const HolidayYear& year, const QByteArray& bytes);
    // Whether the application starts in the background at login (its autostart entry is on).
    bool startsAtLogin() const { return m_startsAtLogin; }
    // Writes or removes the autostart entry; a failure is reported in `error`.
    void setStartsAtLogin(bool on);

    // Derived: document().items in stored order.
    const QList<DayItem>& items() const { return m_document.document().items; }
    // The stored item with this id, or nullptr; valid until `document` is next written.
    const DayItem* storedItem(const QUuid& id) const;
    // Derived: how many tasks are not completed.
    qsizetype openTaskCount() const { return m_openTasks; }
    // Goes up by one with every write of `document`, so that a view can tell in constant time
    // whether the items may differ from those it last showed. Not observable.
    quint64 documentRevision() const { return m_documentRevision; }
    // What the latest revisions of `document` did to its items, for a view that keeps
    // something per item. Not observable.
    const ItemChangeLog& itemChanges() const { return m_itemChanges; }

    // Not observable.
    const QString& directory() const { return m_directory; }
    const std::optional<LocalRepository>& repository() const { return m_repository; }
    // The application's own files, which no export may replace.
    ApplicationFiles applicationFiles() const;
    NotificationCenter& notificationCenter() const { return *m_services.notificationCenter; }

    // The clock and calendar every date in the views comes from.
    QDateTime now() const;
    Calendar calendar() const;
    Day currentDay() const;

    // Editing.
    void newItem(ItemKind kind, std::optional<Day> date = std::nullopt);
    void edit(const DayItem& item);
    // True when the item is valid and taken: it shows at once and is written behind.
    bool save(const DayItem& item);
    // Saves the editor's version of a stored item that it took from the file as `base`: the
    // fields the user changed are taken, every other field stays as the file holds it when
    // written. Says which of the user's fields replaced a change made elsewhere meanwhile, or
    // that an item removed elsewhere was stored again.
    bool saveEdited(const DayItem& item, const DayItem& base);
    void remove(const DayItem& item);
    void toggleImportant(const DayItem& item);
    void toggleCompleted(const DayItem& item);
    void notify(const QString& message);
    // Stores new items (an import) with one write, as `save` stores one: every item is trimmed,
    // stamped and validated, and nothing is taken unless all of them pass. Shows how many
    // were added. An item whose id is already taken fails the whole batch.
    bool addItems(const QList<DayItem>& items);

    // Calendar files. The work runs on a thread of its own over the items as they are when it
    // starts, one file at a time; meanwhile everything else goes on. Nothing starts (false)
    // while a file is under way or nothing can be written.
    //
    // Writes every item to `path`; shows how many as the feedback, or the failure in `error`.
    bool exportCalendarFile(const QString& path);
    // Reads `path` and plans its import against the items as they are now, then hands the plan
    // to `preview`, on this thread; or sets `error` when the file cannot be read.
    bool readCalendarFile(const QString& path, std::function<void(ImportPlan)> preview);
    // Observable: a calendar file is being written or read.
    bool calendarFileBusy() const { return m_calendarFiles.busy(); }
    // Blocks until the calendar file under way is done and takes its outcome now. For tests
    // and benchmarks.
    void finishCalendarFile() { m_calendarFiles.finish(); }

    // Browsing.
    void moveMonth(int months);
    void today();
    void refreshDay();
    QList<DayItem> sorted(QList<DayItem> items) const;
    bool occurs(const DayItem& item, const Day& day) const;
    QList<DayItem> visibleItems() const;
    // What visibleItems() lists, as positions in items(), in the same order: for a view of a
    // long list, which needs only the items it shows. Valid until `document` is next written.
    std::vector<qsizetype> visiblePositions() const;

    // Reminders.
    void requestNotifications();
    void scheduleNotifications();
    // The user opened a delivered reminder: its item's occurrence becomes the selected day of
    // the calendar and the item goes to the editor (unless the editor is already open, which
    // keeps its draft); then reminderOpened() asks the shell to bring the window forward.
    void openReminder(const NotificationRequest& request);

    // Blocks until every change made so far is written (or has failed) and its outcome has
    // reached the state. For quitting, and for tests that read the file.
    void waitForWrites();

    // Changes the user made that could not be written (the write failed, or the file no
    // longer loaded): what quitting must not lose. A later change or removal of the same
    // items takes their place. Not observable.
    bool hasUnwrittenChanges() const { return !m_unwritten.isEmpty(); }
    // Which items they concern, by title, in a few words; and why the last write failed.
    QString unwrittenChangesSummary() const;
    const QString& unwrittenReason() const { return m_unwrittenReason; }
    // Hands them to the store again; their outcome comes back as any change's does.
    void retryUnwrittenChanges();
    // Waits for the writes under way, then keeps what could not be written in a recovery copy
    // in the state folder, applied to the document as it is, and forgets it; gives the copy's
    // path (empty when there was nothing to keep), or why it could not be kept. Runs when the
    // application quits, whatever ends it.
    std::expected<QString, QString> keepUnwrittenChanges();
    // Blocks until the list orders being made away from this thread for the latest document
    // or day are made; each is taken (or dropped, if it no longer holds) when this thread's
    // events are next processed. For tests and benchmarks.
    void waitForPreparedOrders();

Q_SIGNALS:
    // Sent before every write of an observable property, and by refreshDay().
    void aboutToChange();
    // A reminder was opened; the main window should come forward, as on a reopen request.
    void reminderOpened();
    // The user chose an appearance (sent after it is stored); the shell realises it. The choice
    // read from the preferences at construction is not sent: the shell applies it at launch.
    void appearanceChosen(AppearanceChoice appearance);

private:
    void announce();
    DocumentPreload::Result readFile(DocumentPreload* preload) const;
    // Takes what reading the data file gave: the document, or read-only mode and its alert.
    void open(DocumentPreload::Result loaded);
    void setDocument(IndexedDocument document);
    // Starts making the list orders for the document and day as they are now.
    void prepareOrders();
    void takePreparedOrder(AppSection section, SectionOrders::Order order);
    // Applies a validated edit to what is shown and hands it to the store.
    qint64 submit(DocumentEdit edit);
    // How many of the items that `edit` concerns are open tasks now.
    qsizetype openTasksAmong(const DocumentEdit& edit) const;
    // The copy of `item` that save() stores: title trimmed, `updatedAt` now; or nothing, with
    // the failure in `error`, when it is not valid.
    std::optional<DayItem> prepared(const DayItem& item, bool trimTitle = true);
    void takeNews(const StoreNews& news);
    // The edits of a batch that was not written, kept for quitting.
    void rememberUnwritten(const QList<DocumentEdit>& edits, const QString& reason);
    // What an earlier run kept in a recovery copy, said once.
    void tellOfRecoveryCopies();
    void withdrawFeedbackOf(const QList<DocumentEdit>& edits);
    void bringBackEditorOf(const QList<DocumentEdit>& edits);
    static QString failureSentence(const QList<DocumentEdit>& edits);
    void setFeedback(std::optional<QString> feedback);
    void setEditing(std::optional<DayItem> item);
    void openEditor(const DayItem& item, std::optional<DayItem> base);
    // Stores a prepared copy of what the editor holds; `fields` as in DocumentEdit.
    qint64 submitFromEditor(DayItem item, std::optional<ItemFields> fields,
                            std::optional<DayItem> base);
    void setMonth(Day month);
    void setCanWrite(bool canWrite);
    void setNotificationsEnabled(bool enabled);
    bool writable() const { return m_canWrite && m_repository.has_value(); }
    Timestamp nowTimestamp() const;

    AppServices m_services;

    IndexedDocument m_document;
    quint64 m_documentRevision = 0;
    ItemChangeLog m_itemChanges;
    qsizetype m_openTasks = 0;
    // What the list sections show, kept between looks.
    mutable SectionOrders m_sectionOrders;
    OrderPreparation m_orderPreparation;
    // The day and calendar the orders were last prepared for.
    Day m_preparedDay;
    std::optional<Calendar> m_preparedCalendar;
    std::optional<QString> m_error;
    // The alert that the data file does not load, as it was set; it goes when the file loads
    // again, unless another message has replaced it by then.
    std::optional<QString> m_unreadableAlert;
    std::optional<QString> m_feedback;
    std::optional<DayItem> m_editing;
    std::optional<DayItem> m_editingBase;
    bool m_showingEditor = false;
    Day m_selectedDay;
    Day m_month;
    AppSection m_section = AppSection::calendar;
    QString m_query;
    bool m_canWrite = true;
    bool m_notificationsEnabled = false;
    AppearanceChoice m_appearance = AppearanceChoice::followDesktop;
    bool m_showsLunarCalendar = true;
    bool m_showsHolidays = true;
    LunarTexts::SmallNewYear m_smallNewYear = LunarTexts::SmallNewYear::north;
    HolidayArrangement m_holidays;
    bool m_startsAtLogin = false;

    QTimer* m_feedbackTask = nullptr;
    // The edit whose outcome the feedback text announces, if it does.
    qint64 m_feedbackEdit = 0;
    std::optional<LocalRepository> m_repository;
    QString m_directory;
    // Made when the data file has been read.
    std::unique_ptr<DocumentStore> m_store;
    // The data file is still being read (the store and the repository are not there yet).
    bool m_loading = false;
    std::optional<NotificationRequest> m_openedWhileLoading;
    QList<DocumentEdit> m_unwritten;
    QString m_unwrittenReason;
    // Last, so that it is made after the services it reads and goes first: its end waits for
    // a file being written before anything else of the state goes.
    CalendarFileWork m_calendarFiles;
};

} // namespace kelmo
