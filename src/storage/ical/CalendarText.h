#pragma once

#include "storage/ical/ImportFindings.h"

#include <QByteArray>
#include <QString>
#include <expected>

// The checks a calendar's text passes before libical parses it.
namespace kelmo::CalendarText {

struct Prepared {
    // UTF-8, without a byte order mark.
    QByteArray text;
    CalendarImport::Encoding encoding = CalendarImport::Encoding::utf8;
};

// Components nest this deep at most: a calendar, an event, its alarm, and room for wrappers of
// other programs. libical frees a tree by recursion, so that a deeper file could end the
// process; none is parsed.
inline constexpr int maxNesting = 16;

// The text as UTF-8: UTF-8 as it is, otherwise GB18030 where every byte decodes to a
// character (as Chinese Windows programs write), else a description for the user. A text with
// a NUL byte or components nested deeper than maxNesting is refused too.
std::expected<Prepared, QString> prepare(QByteArray bytes);

// How deep the components of `text` nest, as BEGIN and END lines say, folded lines unfolded;
// counting stops once it passes `limit`.
int nestingDepth(const QByteArray& text, int limit);

} // namespace kelmo::CalendarText
