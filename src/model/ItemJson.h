#pragma once

#include "model/Day.h"
#include "model/DayItem.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <expected>

namespace kelmo {

// JSON forms of Day, ItemKind and DayItem. Reading fails with a description of what is wrong;
// absent optional members are left out when writing.
QJsonObject dayToJson(const Day& day);
std::expected<Day, QString> dayFromJson(const QJsonValue& value);

QJsonObject itemToJson(const DayItem& item);
std::expected<DayItem, QString> itemFromJson(const QJsonValue& value);

class JsonReader;

// The same forms read straight from JSON text, for whole files. A syntax error leaves
// `reader.failed()` set. A shape error (a missing member, a wrong type, an unknown kind) is
// returned after the whole value has been read, so that the reader can go on past it.
std::expected<Day, QString> readDay(JsonReader& reader);
std::expected<DayItem, QString> readItem(JsonReader& reader);

} // namespace kelmo
