// What importing a calendar file does with its bytes: parse, then plan against the stored items.
// Whatever is imported must be storable, and must export and import again as the same items.
#include "model/DayLogic.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"

#include <QByteArray>
#include <QTimeZone>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

namespace {

// Decoding uses UTC and a fixed instant and day, so each input gives the same result on any
// machine.
const Calendar utcCalendar(QTimeZone::utc());
constexpr Timestamp now = 800000000.0;
constexpr Day today(2025, 3, 10);

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Compares items field by field; the export and import round trip must reproduce each of these
// fields.
bool sameItem(const DayItem& a, const DayItem& b) {
    return a.id == b.id && a.kind == b.kind && a.day == b.day && a.calendar == b.calendar &&
           a.title == b.title && a.note == b.note && a.completedAt == b.completedAt &&
           a.important == b.important && a.remind == b.remind && a.createdAt == b.createdAt &&
           a.remindAhead == b.remindAhead;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto read = CalendarImport::decode(bytes, utcCalendar, now);
    // A refused file must still carry a reason for the user.
    if (!read) {
        if (read.error().isEmpty())
            fail("a refused file gives no reason");
        return 0;
    }
    // Planned against an empty store, so no imported entry meets a stored item.
    const ImportPlan plan({}, *read);
    const QList<DayItem> items = plan.items(true);
    for (const DayItem& item : items) {
        if (!DayLogic::validate(item, utcCalendar))
            fail("an imported item does not validate");
    }

    // Both lunar-date export modes must bring back exactly the same items. Entries are compared by
    // position, so export must keep the order and re-import must skip nothing.
    for (const auto dates :
         {CalendarExport::LunarDates::ruleOnly, CalendarExport::LunarDates::comingDays}) {
        const auto again =
            CalendarImport::decode(CalendarExport::encode(items, today, dates), utcCalendar, now);
        if (!again || again->skipped() != 0 || again->entries.size() != items.size())
            fail("the imported items do not export and import again");
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!sameItem(again->entries[i].item, items[i]))
                fail("an imported item comes back changed from export and import");
        }
    }
    return 0;
}
