#include "storage/ItemFormat.h"

#include "storage/MemberTable.h"
#include "storage/ValueFormats.h"

namespace kelmo {

// The members of a day object. No range applies when reading: a month of 13 reads as 13.
constexpr std::array dayMembers{
    required<&Day::day>("day"),
    required<&Day::month>("month"),
    required<&Day::year>("year"),
};
static_assert(inWrittenOrder(dayMembers));

template <> struct ValueFormat<Day> {
    static void write(JsonWriter& out, const Day& day) { writeObject(out, dayMembers, day); }
    static bool read(JsonReader& in, Day& day, std::string_view name, QString& error) {
        std::optional<QString> problem;
        if (in.peek() != JsonReader::Type::object) {
            in.skipValue();
            problem = QStringLiteral("不是 JSON 对象");
        } else {
            problem = readObject(in, dayMembers, day);
        }
        if (!problem)
            return !in.failed();
        error = quotedName(name) + QStringLiteral("：日期") + *problem;
        return false;
    }
};

template <> struct ValueFormat<RepeatUnit> {
    static void write(JsonWriter& out, RepeatUnit unit) { out.value(rawValue(unit)); }
    static bool read(JsonReader& in, RepeatUnit& unit, std::string_view name, QString& error) {
        QString text;
        if (!ValueFormat<QString>::read(in, text, name, error))
            return false;
        const std::optional<RepeatUnit> known = repeatUnitFromRawValue(text);
        if (!known) {
            error = quotedName(name) + QStringLiteral("不是已知的重复单位：") + text;
            return false;
        }
        unit = *known;
        return true;
    }
};

// The days of the week as an array of 1 (Monday) to 7, ascending; written only when the rule
// names its own.
constexpr Member<RepeatRule> weekdaysMember{
    .name = "weekdays",
    .required = false,
    .written = [](const RepeatRule& rule) { return rule.weekdays != 0; },
    .write =
        [](JsonWriter& out, const RepeatRule& rule) {
            out.beginArray();
            for (int weekday = 1; weekday <= 7; ++weekday) {
                if (rule.weekdays & weekdayBit(weekday))
                    out.value(qint64(weekday));
            }
            out.endArray();
        },
    .read =
        [](JsonReader& in, RepeatRule& rule, std::string_view name, QString& error) {
            if (in.peek() != JsonReader::Type::array) {
                in.skipValue();
                error = notA(name, "数组");
                return false;
            }
            quint8 weekdays = 0;
            bool fine = true;
            in.enterArray();
            while (in.nextElement()) {
                qint64 weekday = 0;
                if (!ValueFormat<qint64>::read(in, weekday, name, error)) {
                    if (in.failed())
                        return false;
                    fine = false;
                } else if (weekday < 1 || weekday > 7) {
                    fine = false;
                } else {
                    weekdays |= weekdayBit(int(weekday));
                }
            }
            if (in.failed())
                return false;
            if (!fine || weekdays == 0) {
                error = quotedName(name) + QStringLiteral("只能是 1 到 7 的星期");
                return false;
            }
            rule.weekdays = weekdays;
            return true;
        },
    .clear = [](RepeatRule& rule) { rule.weekdays = 0; },
};

constexpr std::array repeatMembers{
    required<&RepeatRule::every>("every"),
    required<&RepeatRule::start>("start"),
    required<&RepeatRule::unit>("unit"),
    optional<&RepeatRule::until>("until"),
    weekdaysMember,
    defaulted<&RepeatRule::workdays, false>("workdays"),
};
static_assert(inWrittenOrder(repeatMembers));

// A rule whose parts cannot be read refuses the item; one whose values are out of range is
// read and refused by validation, with the same words.
template <> struct ValueFormat<RepeatRule> {
    static void write(JsonWriter& out, const RepeatRule& rule) {
        writeObject(out, repeatMembers, rule);
    }
    static bool read(JsonReader& in, RepeatRule& rule, std::string_view name, QString& error) {
        std::optional<QString> problem;
        if (in.peek() != JsonReader::Type::object) {
            in.skipValue();
            problem = QStringLiteral("不是 JSON 对象");
        } else {
            problem = readObject(in, repeatMembers, rule);
        }
        if (!problem)
            return !in.failed();
        error =
            quotedName(name) + QStringLiteral("：重复设置无效（") + *problem + QStringLiteral("）");
        return false;
    }
};

// Days ahead of each occurrence: 1, 3 or 7, any other value is a shape error. Written only where
// it counts (a birthday or an anniversary with its reminder on, see effectiveRemindAhead), so
// that other files keep their bytes.
constexpr Member<DayItem> remindAheadMember{
    .name = "remindAhead",
    .required = false,
    .written = [](const DayItem& item) { return effectiveRemindAhead(item) != 0; },
    .write = [](JsonWriter& out,
                const DayItem& item) { ValueFormat<qint64>::write(out, item.remindAhead); },
    .read =
        [](JsonReader& in, DayItem& item, std::string_view name, QString& error) {
            qint64 days = 0;
            if (!ValueFormat<qint64>::read(in, days, name, error))
                return false;
            if (!isRemindAheadChoice(days)) {
                error = quotedName(name) + QStringLiteral("只能是 1、3 或 7");
                return false;
            }
            item.remindAhead = int(days);
            return true;
        },
    .clear = [](DayItem& item) { item.remindAhead = 0; },
};

// The members of an item object: one row per member, in the order they are written (ascending
// names). Reading and writing both follow this table; a new member is one row here and its
// field in DayItem. An optional or defaulted member is written only when used, so files that
// do not use it keep their bytes.
constexpr std::array itemMembers{
    defaulted<&DayItem::calendar, CalendarSystem::gregorian>("calendar"),
    optional<&DayItem::completedAt>("completedAt"),
    required<&DayItem::createdAt>("createdAt"),
    optional<&DayItem::day>("day"),
    required<&DayItem::id>("id"),
    required<&DayItem::important>("important"),
    required<&DayItem::kind>("kind"),
    required<&DayItem::note>("note"),
    required<&DayItem::remind>("remind"),
    remindAheadMember,
    optional<&DayItem::repeat>("repeat"),
    required<&DayItem::title>("title"),
    required<&DayItem::updatedAt>("updatedAt"),
};
static_assert(inWrittenOrder(itemMembers));

namespace ItemFormat {

void write(JsonWriter& out, const DayItem& item) {
    writeObject(out, itemMembers, item);
}

std::expected<DayItem, QString> read(JsonReader& reader) {
    if (reader.peek() != JsonReader::Type::object) {
        reader.skipValue();
        return std::unexpected(QStringLiteral("条目不是 JSON 对象"));
    }
    // Every required field is read or the reading fails: the defaults of a new item (a random
    // id, the clock) would be wasted work for every item of the file.
    static const DayItem blank = [] {
        DayItem item;
        item.id = QUuid();
        item.createdAt = item.updatedAt = 0;
        return item;
    }();
    DayItem item = blank;
    const std::optional<QString> problem = readObject(reader, itemMembers, item);
    if (reader.failed())
        return std::unexpected(reader.error());
    if (problem)
        return std::unexpected(*problem);
    // A lead time where it does not count (no reminder, or a task) is not kept, so that the
    // loaded item equals what the next save writes.
    item.remindAhead = effectiveRemindAhead(item);
    return item;
}

} // namespace ItemFormat

} // namespace kelmo
