#include "storage/ItemsInParts.h"

#include "storage/AtOnce.h"
#include "storage/ItemFormat.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kelmo {

ItemSplit ItemSplit::forThisMachine() {
    return ItemSplit{.parts = hardwareThreads(), .minPartBytes = 256 * 1024};
}

namespace ItemsInParts {

namespace {

struct Part {
    explicit Part(const JsonReader& start) : reader(start) {}

    JsonReader reader;
    // Where the next part begins; none for the last part, which ends with the array.
    std::optional<qsizetype> end;
    QList<DayItem> items;
    bool joined = false;
};

// After the first few items, room for as many more as the rest of the part holds at their size.
constexpr qsizetype sampleItems = 64;

void reserveForTheRest(Part& part, qsizetype start, qsizetype partEnd) {
    const qsizetype read = part.reader.offset() - start;
    const qsizetype bytesPerItem = std::max<qsizetype>(1, read / sampleItems);
    part.items.reserve(sampleItems + (partEnd - part.reader.offset()) / bytesPerItem + sampleItems);
}

// Whether the part reads as items and ends where it should.
bool readPart(Part& part) {
    JsonReader& reader = part.reader;
    const qsizetype start = reader.offset();
    const qsizetype partEnd = part.end.value_or(reader.text().size());
    while (reader.nextElement()) {
        if (part.end && reader.offset() >= *part.end)
            return reader.offset() == *part.end;
        if (part.items.size() == sampleItems)
            reserveForTheRest(part, start, partEnd);
        auto item = ItemFormat::read(reader);
        if (!item)
            return false;
        part.items.append(std::move(*item));
    }
    // The array has ended, or there was a fault.
    return !part.end && !reader.failed();
}

// Where the parts begin: the first at `from`, each other one at the "{" that ends `itemStart`
// (a line break and an item's indentation), the first such place at or after an even share of
// the text.
std::vector<qsizetype> partStarts(std::string_view text, std::string_view itemStart, qsizetype from,
                                  qsizetype firstItem, int parts) {
    std::vector<qsizetype> starts{from};
    const qsizetype length = qsizetype(text.size()) - firstItem;
    for (int k = 1; k < parts; ++k) {
        const qsizetype share = firstItem + length * k / parts;
        const size_t found = text.find(itemStart, size_t(std::max(share, starts.back() + 1)));
        if (found == std::string_view::npos)
            break;
        starts.push_back(qsizetype(found + itemStart.size() - 1));
    }
    return starts;
}

} // namespace

std::optional<QList<DayItem>> read(JsonReader& reader, ItemSplit split) {
    if (split.parts < 2 || reader.failed())
        return std::nullopt;
    const QByteArrayView bytes = reader.text();
    const std::string_view text(bytes.data(), size_t(bytes.size()));
    const qsizetype from = reader.offset();
    const size_t firstItem = text.find_first_not_of(" \t\r\n", size_t(from));
    if (firstItem == std::string_view::npos || text[firstItem] != '{')
        return std::nullopt;
    const size_t lineBreak = text.rfind('\n', firstItem);
    if (lineBreak == std::string_view::npos || lineBreak < size_t(from))
        return std::nullopt;
    const std::string_view itemStart = text.substr(lineBreak, firstItem + 1 - lineBreak);

    const qsizetype length = bytes.size() - qsizetype(firstItem);
    const qsizetype most = length / std::max<qsizetype>(1, split.minPartBytes);
    const int count = int(std::min<qsizetype>(split.parts, most));
    if (count < 2)
        return std::nullopt;
    const std::vector<qsizetype> starts =
        partStarts(text, itemStart, from, qsizetype(firstItem), count);
    if (starts.size() < 2)
        return std::nullopt;

    std::vector<Part> parts;
    parts.reserve(starts.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        Part& part = parts.emplace_back(reader);
        if (k > 0)
            part.reader.resumeAtElement(starts[k]);
        if (k + 1 < starts.size())
            part.end = starts[k + 1];
    }
    const auto readOne = [&parts](int k) {
        try {
            parts[size_t(k)].joined = readPart(parts[size_t(k)]);
        } catch (...) {
            parts[size_t(k)].joined = false; // reading the items one by one meets it again
        }
    };
    if (split.onThreads) {
        runAtOnce(int(parts.size()), readOne);
    } else {
        for (int k = 0; k < int(parts.size()); ++k)
            readOne(k);
    }
    if (!std::all_of(parts.begin(), parts.end(), [](const Part& part) { return part.joined; }))
        return std::nullopt;

    qsizetype total = 0;
    for (const Part& part : parts)
        total += part.items.size();
    QList<DayItem> items = std::move(parts.front().items);
    items.reserve(total);
    for (size_t k = 1; k < parts.size(); ++k) {
        for (DayItem& item : parts[k].items)
            items.append(std::move(item));
    }
    reader = std::move(parts.back().reader);
    return items;
}

} // namespace ItemsInParts

} // namespace kelmo
