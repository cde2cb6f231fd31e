#pragma once

#include "model/CalendarSystem.h"
#include "model/ItemKind.h"
#include "storage/MemberTable.h"

#include <QString>
#include <QUuid>

namespace kelmo {

// The JSON forms of the field types that items are made of.

template <> struct ValueFormat<QString> {
    static void write(JsonWriter& out, const QString& text) { out.value(text); }
    static bool read(JsonReader& in, QString& text, std::string_view name, QString& error);
};

template <> struct ValueFormat<bool> {
    static void write(JsonWriter& out, bool flag) { out.value(flag); }
    static bool read(JsonReader& in, bool& flag, std::string_view name, QString& error);
};

// Any number, such as a timestamp.
template <> struct ValueFormat<double> {
    static void write(JsonWriter& out, double number) { out.value(number); }
    static bool read(JsonReader& in, double& number, std::string_view name, QString& error);
};

// A number that is an exact integer within 64 bits; 3.0 and 3e0 count as 3.
template <> struct ValueFormat<qint64> {
    static void write(JsonWriter& out, qint64 integer) { out.value(integer); }
    static bool read(JsonReader& in, qint64& integer, std::string_view name, QString& error);
};

// The stored kind text; any other text is a shape error.
template <> struct ValueFormat<ItemKind> {
    static void write(JsonWriter& out, ItemKind kind) { out.value(rawValue(kind)); }
    static bool read(JsonReader& in, ItemKind& kind, std::string_view name, QString& error);
};

// "chinese"; any other text is a shape error (the Gregorian calendar is the absent member).
template <> struct ValueFormat<CalendarSystem> {
    static void write(JsonWriter& out, CalendarSystem calendar) { out.value(rawValue(calendar)); }
    static bool read(JsonReader& in, CalendarSystem& calendar, std::string_view name,
                     QString& error);
};

// The 36-character hyphenated form: upper-case when written, either case when read; braces
// and other spellings are refused.
template <> struct ValueFormat<QUuid> {
    static void write(JsonWriter& out, const QUuid& id);
    static bool read(JsonReader& in, QUuid& id, std::string_view name, QString& error);
};

} // namespace kelmo
