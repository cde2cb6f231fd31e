/*
 * Maps item kinds to and from the category words of a calendar file, spots birthdays in titles,
 * and cuts text down to the characters an iCalendar TEXT value can hold.
 */
#include "storage/ical/IcalVocabulary.h"

namespace kelmo::ical {

QString categoryOf(ItemKind kind) {
    return title(kind);
}

std::optional<ItemKind> kindOfCategory(QStringView category) {
    const QStringView word = category.trimmed();
    for (ItemKind kind : allItemKinds) {
        // A trimmed category matches a kind by its title exactly or by its raw value in any case;
        // the first kind in allItemKinds that matches wins.
        if (word == title(kind) || word.compare(rawValue(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    if (word.compare(u"birthdays", Qt::CaseInsensitive) == 0)
        return ItemKind::birthday;
    if (word.compare(u"anniversaries", Qt::CaseInsensitive) == 0)
        return ItemKind::anniversary;
    if (word.compare(u"todo", Qt::CaseInsensitive) == 0 || word == u"待办")
        return ItemKind::task;
    return std::nullopt;
}

bool namesBirthday(QStringView title) {
    return title.contains(u"生日") || title.contains(u"birthday", Qt::CaseInsensitive);
}

QString plainText(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Of "\r\n" only the "\n" is kept, appended on the next pass; a lone "\r" becomes
            // "\n", so "a\r\nb\rc" gives "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            clean.append(u'\n');
        } else if ((c.unicode() >= 0x20 && c.unicode() != 0x7f) || c == u'\t' || c == u'\n') {
            clean.append(c);
        }
    }
    return clean;
}

} // namespace kelmo::ical
