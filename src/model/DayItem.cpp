/*
 * Checks reminder lead times against the offered choices, and writes a UUID as text digit by digit
 * from its fields.
 */
#include "model/DayItem.h"

#include <algorithm>

namespace kelmo {

bool isRemindAheadChoice(qint64 days) {
    return std::find(remindAheadChoices.begin(), remindAheadChoices.end(), days) !=
           remindAheadChoices.end();
}

int effectiveRemindAhead(const DayItem& item) {
    // A task, an item without a reminder and a stored lead time outside 1, 3 and 7 all count as no
    // lead time, so a stored 2 plans none.
    if (item.kind == ItemKind::task || !item.remind || !isRemindAheadChoice(item.remindAhead))
        return 0;
    return item.remindAhead;
}

void writeUuidText(const QUuid& id, char* out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto digits = [&out](quint64 value, int count) {
        for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
            *out++ = hex[(value >> shift) & 0xF];
    };
    digits(id.data1, 8);
    *out++ = '-';
    digits(id.data2, 4);
    *out++ = '-';
    digits(id.data3, 4);
    *out++ = '-';
    digits(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | id.data4[i];
    digits(node, 12);
}

QString uuidText(const QUuid& id) {
    char text[uuidTextLength];
    writeUuidText(id, text);
    // Latin-1 is enough: every character is a hexadecimal digit or a hyphen.
    return QString::fromLatin1(text, uuidTextLength);
}

} // namespace kelmo
