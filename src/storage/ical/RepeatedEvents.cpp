#include "storage/ical/RepeatedEvents.h"

#include "storage/ical/IcalVocabulary.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace kelmo::ical {

namespace {

// One line of the text: it starts at `start`, its content ends before its CR LF (or LF) at `end`,
// and the next line starts at `next`.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

bool same(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The property or keyword a line starts with; nothing for the rest of a folded line.
QByteArrayView nameOf(QByteArrayView line) {
    if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
        return {};
    qsizetype i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':')
        ++i;
    return line.first(i);
}

bool isWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool isWord(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isWordCharacter);
}

class Scanner {
public:
    explicit Scanner(const QByteArray& text) : m_text(text) {}

    // False when the text is not nested cleanly enough to take anything out of it.
    bool run() {
        std::vector<QByteArrayView> open;
        qsizetype pos = 0;
        while (pos < m_text.size()) {
            const Line line = lineAt(pos);
            const QByteArrayView content = contentOf(line);
            const QByteArrayView name = nameOf(content);
            if (same(name, "BEGIN")) {
                const std::optional<QByteArrayView> component = boundary(line);
                if (!component)
                    return false;
                if (open.size() == 1 && same(open.front(), "VCALENDAR") &&
                    same(*component, "VEVENT")) {
                    const std::optional<qsizetype> after = event(line);
                    if (!after)
                        return false;
                    pos = *after;
                    continue;
                }
                open.push_back(*component);
            } else if (same(name, "END")) {
                const std::optional<QByteArrayView> component = boundary(line);
                if (!component || open.empty() || !same(open.back(), *component))
                    return false;
                open.pop_back();
            } else if (same(name, itemProperty) && !markOther(line)) {
                return false;
            }
            pos = line.next;
        }
        return open.empty();
    }

    WithoutCopies result() const {
        WithoutCopies result;
        qsizetype left = 0;
        for (const Drop& drop : m_drops) {
            if (!m_items[drop.item].other)
                left += drop.next - drop.start;
        }
        if (left == 0) {
            result.text = m_text;
            return result;
        }
        result.text.reserve(m_text.size() - left);
        qsizetype from = 0;
        for (const Drop& drop : m_drops) {
            const Item& item = m_items[drop.item];
            if (item.other)
                continue;
            result.text.append(m_text.constData() + from, drop.start - from);
            from = drop.next;
            ++result.copies[QString::fromLatin1(item.key)];
        }
        result.text.append(m_text.constData() + from, m_text.size() - from);
        return result;
    }

private:
    struct Item {
        QByteArrayView key;
        // The first event's text without its UID, DTSTART and DTEND lines; empty until it is
        // seen. It was cut there: where each of its parts ends.
        QByteArray model;
        std::vector<qsizetype> partEnds;
        // Another event or component names the same item.
        bool other = false;
    };
    struct Drop {
        qsizetype start;
        qsizetype next;
        qsizetype item;
    };

    Line lineAt(qsizetype pos) const {
        const char* text = m_text.constData();
        Line line;
        line.start = pos;
        const void* found = std::memchr(text + pos, '\n', size_t(m_text.size() - pos));
        line.next = found ? static_cast<const char*>(found) - text + 1 : m_text.size();
        line.end = found ? line.next - 1 : line.next;
        if (line.end > pos && text[line.end - 1] == '\r')
            --line.end;
        return line;
    }

    QByteArrayView contentOf(const Line& line) const {
        return QByteArrayView(m_text.constData() + line.start, line.end - line.start);
    }

    // Whether a folded line goes on at `pos`.
    bool continuesAt(qsizetype pos) const {
        return pos < m_text.size() && (m_text[pos] == ' ' || m_text[pos] == '\t');
    }

    // The component a BEGIN or END line names, when it says so in the one plain form.
    std::optional<QByteArrayView> boundary(const Line& line) const {
        const QByteArrayView content = contentOf(line);
        const qsizetype colon = content.indexOf(':');
        if (colon < 0 || nameOf(content).size() != colon || continuesAt(line.next))
            return std::nullopt;
        const QByteArrayView component = content.sliced(colon + 1);
        if (!isWord(component))
            return std::nullopt;
        return component;
    }

    // The item an X-KELMO-ITEM line names, when it is written as our export writes it.
    std::optional<QByteArrayView> itemOf(const Line& line) const {
        const QByteArrayView content = contentOf(line);
        static const QByteArray prefix = QByteArray(itemProperty) + ':';
        if (!content.startsWith(prefix) || continuesAt(line.next))
            return std::nullopt;
        const QByteArrayView key = content.sliced(prefix.size());
        if (!isWord(key))
            return std::nullopt;
        return key;
    }

    qsizetype itemIndex(QByteArrayView key) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return *found;
        m_items.push_back(Item{key, {}, {}, false});
        m_index.insert(key, qsizetype(m_items.size()) - 1);
        return qsizetype(m_items.size()) - 1;
    }

    // An item named outside a first event and its copies keeps all its events.
    bool markOther(const Line& line) {
        const std::optional<QByteArrayView> key = itemOf(line);
        if (!key)
            return false;
        m_items[itemIndex(*key)].other = true;
        return true;
    }

    // Reads the event starting at `begin`, and notes it as a first event, a copy, or neither.
    // Gives where the text goes on after it, or nothing when it does not end cleanly.
    std::optional<qsizetype> event(const Line& begin) {
        // Mostly the copies of an event follow it: compared whole, they need no reading.
        if (m_last >= 0) {
            if (const std::optional<qsizetype> end = copyAt(begin.start, m_items[m_last])) {
                m_drops.push_back({begin.start, *end, m_last});
                return end;
            }
        }
        m_pieces.clear();
        m_itemLines.clear();
        std::vector<QByteArrayView> open{*boundary(begin)};
        qsizetype pieceStart = begin.start;
        qsizetype ownItemLines = 0;
        bool hasCalendar = false;
        qsizetype pos = begin.next;
        qsizetype end = 0;
        while (true) {
            if (pos >= m_text.size())
                return std::nullopt;
            const Line line = lineAt(pos);
            const QByteArrayView name = nameOf(contentOf(line));
            if (same(name, "BEGIN")) {
                const std::optional<QByteArrayView> component = boundary(line);
                if (!component)
                    return std::nullopt;
                open.push_back(*component);
            } else if (same(name, "END")) {
                const std::optional<QByteArrayView> component = boundary(line);
                if (!component || !same(open.back(), *component))
                    return std::nullopt;
                open.pop_back();
                if (open.empty()) {
                    end = line.next;
                    break;
                }
            } else if (open.size() == 1 && differsInCopies(name)) {
                // The lines in which the copies differ, folded lines included.
                if (line.start > pieceStart)
                    m_pieces.push_back({pieceStart, line.start});
                pos = line.next;
                while (continuesAt(pos))
                    pos = lineAt(pos).next;
                pieceStart = pos;
                continue;
            } else if (same(name, itemProperty)) {
                m_itemLines.push_back(line);
                ownItemLines += open.size() == 1 ? 1 : 0;
            } else if (open.size() == 1 && same(name, calendarProperty)) {
                hasCalendar = true;
            }
            pos = line.next;
        }
        if (end > pieceStart)
            m_pieces.push_back({pieceStart, end});

        // Only an event whose day comes from its own properties, never from DTSTART, reads
        // the same in every copy.
        const std::optional<QByteArrayView> key =
            m_itemLines.size() == 1 && ownItemLines == 1 && hasCalendar
                ? itemOf(m_itemLines.front())
                : std::nullopt;
        if (!key) {
            for (const Line& line : m_itemLines) {
                if (!markOther(line))
                    return std::nullopt;
            }
            return end;
        }
        const qsizetype index = itemIndex(*key);
        m_last = index;
        Item& item = m_items[index];
        if (item.model.isEmpty()) {
            for (const auto& [from, to] : m_pieces) {
                item.model.append(m_text.constData() + from, to - from);
                item.partEnds.push_back(item.model.size());
            }
        } else if (matchesModel(item.model)) {
            m_drops.push_back({begin.start, end, index});
        } else {
            item.other = true;
        }
        return end;
    }

    // Whether a line is one of those in which the copies differ.
    static bool differsInCopies(QByteArrayView name) {
        return same(name, "UID") || same(name, "DTSTART") || same(name, "DTEND");
    }

    // Where the event starting at `pos` ends when it is `item`'s first event with other UID,
    // DTSTART and DTEND lines in the same places: then it reads line for line as that event,
    // and is its copy. Nothing otherwise.
    std::optional<qsizetype> copyAt(qsizetype pos, const Item& item) const {
        qsizetype from = 0;
        for (std::size_t part = 0; part < item.partEnds.size(); ++part) {
            const qsizetype length = item.partEnds[part] - from;
            if (length > m_text.size() - pos ||
                std::memcmp(m_text.constData() + pos, item.model.constData() + from,
                            size_t(length)) != 0) {
                return std::nullopt;
            }
            pos += length;
            from = item.partEnds[part];
            if (part + 1 == item.partEnds.size())
                break;
            // Each part was cut before one or more whole lines, folded lines included.
            bool left = false;
            while (pos < m_text.size()) {
                const Line line = lineAt(pos);
                if (!differsInCopies(nameOf(contentOf(line))))
                    break;
                pos = line.next;
                while (continuesAt(pos))
                    pos = lineAt(pos).next;
                left = true;
            }
            if (!left)
                return std::nullopt;
        }
        // Its END line, like every BEGIN and END line, stands alone.
        if (continuesAt(pos))
            return std::nullopt;
        return pos;
    }

    bool matchesModel(const QByteArray& model) const {
        qsizetype at = 0;
        for (const auto& [from, to] : m_pieces) {
            const qsizetype length = to - from;
            if (at + length > model.size() ||
                std::memcmp(model.constData() + at, m_text.constData() + from, size_t(length)) != 0)
                return false;
            at += length;
        }
        return at == model.size();
    }

    const QByteArray& m_text;
    std::vector<Item> m_items;
    QHash<QByteArrayView, qsizetype> m_index;
    std::vector<Drop> m_drops;
    // The item of the last event read as a first event or a copy, or -1.
    qsizetype m_last = -1;
    // Reused for every event.
    std::vector<std::pair<qsizetype, qsizetype>> m_pieces;
    std::vector<Line> m_itemLines;
};

} // namespace

WithoutCopies withoutRepeatedEvents(const QByteArray& text) {
    Scanner scanner(text);
    if (!scanner.run())
        return {text, {}};
    return scanner.result();
}

} // namespace kelmo::ical
