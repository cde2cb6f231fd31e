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

} // namespace kelmo
