#pragma once

#include "storage/JsonReader.h"
#include "storage/JsonWriter.h"

#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace kelmo {

// How a value of type T is written and read. Every type that appears in a member table has a
// specialisation (storage/ValueFormats.h) with
//   static void write(JsonWriter&, const T&);
//   static bool read(JsonReader&, T&, std::string_view name, QString& error);
// `read` leaves the reader after the value. When the value has the wrong shape it returns false
// with `error` set (using `name` to say which member) and skips the value; after a syntax error
// it returns false with the reader failed.
template <typename T> struct ValueFormat;

// One member of an object in the file: its name, whether it must be there, and how the field
// behind it is written and read. Build rows with `required`, `optional` and `defaulted` below.
template <typename Object> struct Member {
    std::string_view name;
    bool required;
    bool (*written)(const Object&);
    void (*write)(JsonWriter&, const Object&);
    bool (*read)(JsonReader&, Object&, std::string_view name, QString& error);
    // Gives the field its value for "absent": a missing optional member or one that is null.
    void (*clear)(Object&);
};

namespace detail {

template <typename> struct FieldOf;
template <typename O, typename T> struct FieldOf<T O::*> {
    using Object = O;
    using Type = T;
};

// Member names are short: comparing them in place is quicker than a call of memcmp.
constexpr bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

template <typename> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

} // namespace detail

// A member that is always written and must be present when read; null counts as missing.
template <auto Field> constexpr auto required(std::string_view name) {
    using Object = typename detail::FieldOf<decltype(Field)>::Object;
    using T = typename detail::FieldOf<decltype(Field)>::Type;
    return Member<Object>{
        .name = name,
        .required = true,
        .written = [](const Object&) { return true; },
        .write = [](JsonWriter& out,
                    const Object& object) { ValueFormat<T>::write(out, object.*Field); },
        .read = [](JsonReader& in, Object& object, std::string_view name,
                   QString& error) { return ValueFormat<T>::read(in, object.*Field, name, error); },
        .clear = [](Object&) {},
    };
}

// A member behind a std::optional field: written only when the field holds a value; missing or
// null reads as no value.
template <auto Field> constexpr auto optional(std::string_view name) {
    using Object = typename detail::FieldOf<decltype(Field)>::Object;
    using T = typename detail::FieldOf<decltype(Field)>::Type;
    static_assert(detail::IsOptional<T>::value, "optional() needs a std::optional field");
    using Value = typename T::value_type;
    return Member<Object>{
        .name = name,
        .required = false,
        .written = [](const Object& object) { return (object.*Field).has_value(); },
        .write = [](JsonWriter& out,
                    const Object& object) { ValueFormat<Value>::write(out, *(object.*Field)); },
        .read =
            [](JsonReader& in, Object& object, std::string_view name, QString& error) {
                Value value{};
                if (!ValueFormat<Value>::read(in, value, name, error))
                    return false;
                object.*Field = std::move(value);
                return true;
            },
        .clear = [](Object& object) { (object.*Field).reset(); },
    };
}

// A member behind a plain field with a usual value `Default`: written only when the field holds
// another value, so that files which never use it stay as they were; missing or null reads as
// `Default`.
template <auto Field, auto Default> constexpr auto defaulted(std::string_view name) {
    using Object = typename detail::FieldOf<decltype(Field)>::Object;
    using T = typename detail::FieldOf<decltype(Field)>::Type;
    return Member<Object>{
        .name = name,
        .required = false,
        .written = [](const Object& object) { return !(object.*Field == T(Default)); },
        .write = [](JsonWriter& out,
                    const Object& object) { ValueFormat<T>::write(out, object.*Field); },
        .read = [](JsonReader& in, Object& object, std::string_view name,
                   QString& error) { return ValueFormat<T>::read(in, object.*Field, name, error); },
        .clear = [](Object& object) { object.*Field = T(Default); },
    };
}

// Whether the rows are in ascending order of their names, the order in which they are written.
template <typename Object, size_t N>
constexpr bool inWrittenOrder(const std::array<Member<Object>, N>& members) {
    return std::ranges::is_sorted(members, {}, &Member<Object>::name) &&
           std::ranges::adjacent_find(members, {}, &Member<Object>::name) == members.end();
}

QString quotedName(std::string_view name);
// "缺少“name”".
QString missingMember(std::string_view name);
// "“name”不是<what>".
QString notA(std::string_view name, const char* what);

// Writes the members of `object` that are to be written, in table order.
template <typename Object, size_t N>
void writeObject(JsonWriter& out, const std::array<Member<Object>, N>& members,
                 const Object& object) {
    out.beginObject();
    for (const Member<Object>& member : members) {
        if (member.written(object)) {
            out.name(member.name);
            member.write(out, object);
        }
    }
    out.endObject();
}

// Reads the object at the reader into `object`, member by member; an optional member that is
// missing gives its field the value for "absent". Members with other names are skipped; a later
// member of the same name replaces an earlier one. Reading goes on past a shape error to the end of
// the object, so that the reader can continue after it. Returns the first shape error in the order
// of the file, else the first required member that is missing in table order; nothing when all is
// well or when the reader failed (see `reader.failed()`).
template <typename Object, size_t N>
std::optional<QString> readObject(JsonReader& reader, const std::array<Member<Object>, N>& members,
                                  Object& object) {
    std::array<bool, N> present{};
    std::optional<QString> error;
    QString memberError;
    // Files written here have their members in table order: look at the row after the last one
    // first.
    size_t next = 0;
    std::string_view name;
    reader.enterObject();
    while (reader.nextMember(name)) {
        size_t index = N;
        for (size_t tried = 0; tried < N; ++tried) {
            const size_t candidate = (next + tried) % N;
            if (detail::sameName(members[candidate].name, name)) {
                index = candidate;
                break;
            }
        }
        if (index == N) {
            reader.skipValue();
            continue;
        }
        next = index + 1;
        const Member<Object>& member = members[index];
        if (reader.peek() == JsonReader::Type::null) {
            reader.readNull();
            member.clear(object);
            present[index] = false;
            continue;
        }
        present[index] = member.read(reader, object, member.name, memberError);
        if (!present[index] && !reader.failed() && !error)
            error = std::move(memberError);
    }
    if (reader.failed())
        return std::nullopt;
    if (error)
        return error;
    for (size_t i = 0; i < N; ++i) {
        if (present[i])
            continue;
        if (members[i].required)
            return missingMember(members[i].name);
        members[i].clear(object);
    }
    return std::nullopt;
}

} // namespace kelmo
