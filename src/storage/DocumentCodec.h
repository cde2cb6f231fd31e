#pragma once

#include "storage/DayDocument.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace kelmo::DocumentCodec {

// The file's text: pretty-printed, members sorted by name at every level. The same document
// always gives the same bytes.
QByteArray encode(const DayDocument& document);
// Parses the file's text; shape problems give a description. Validation is not done here.
std::expected<DayDocument, QString> decode(const QByteArray& bytes);

} // namespace kelmo::DocumentCodec
