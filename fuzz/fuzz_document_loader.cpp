// What start-up does with the bytes of "data.json" once read: parse, then validate. Every
// document the reader gives, and every document the writer could be handed, must survive the
// way through the file unchanged (encode, decode), since the next save writes it and the next
// start reads it back.
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kelmo;

namespace {

// Text from the input's bytes taken as UTF-16, so that any character can appear (U+FEFF,
// U+FFFE, controls, quotes, emoji). A lone surrogate names no character and UTF-8 cannot hold
// it: the writer gives U+FFFD for it, so the document holds U+FFFD from the start.
QString textFrom(FuzzedDataProvider& input) {
    const std::string bytes = input.ConsumeRandomLengthString(512);
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar(0xFFFD);
    }
    return text;
}

// A document made from the input as a description of one, to hand to the writer.
DayDocument documentFrom(FuzzedDataProvider& input) {
    DayDocument document;
    document.schema = input.ConsumeBool() ? 1 : input.ConsumeIntegral<qint64>();
    const int count = input.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        DayItem item;
        std::array<char, 16> id{};
        input.ConsumeData(id.data(), id.size());
        item.id = QUuid::fromRfc4122(QByteArrayView(id.data(), id.size()));
        item.title = textFrom(input);
        item.kind = allItemKinds[input.ConsumeIntegralInRange<size_t>(0, 2)];
        if (input.ConsumeBool())
            item.day = Day(input.ConsumeIntegral<qint64>(), input.ConsumeIntegral<qint64>(),
                           input.ConsumeIntegral<qint64>());
        item.important = input.ConsumeBool();
        if (input.ConsumeBool())
            item.completedAt = input.ConsumeFloatingPoint<double>();
        item.note = textFrom(input);
        item.remind = input.ConsumeBool();
        item.createdAt = input.ConsumeFloatingPoint<double>();
        item.updatedAt = input.ConsumeFloatingPoint<double>();
        document.items.append(item);
    }
    return document;
}

using Decoded = std::expected<DayDocument, QString>;

// The way through the file gives back the same document, and writing it again the same bytes.
void checkRoundTrip(const DayDocument& document) {
    const QByteArray encoded = DocumentCodec::encode(document);
    const auto again = DocumentCodec::decode(encoded);
    if (!again || *again != document) {
        std::fprintf(stderr, "a document does not read back equal after encoding: %s\n",
                     again ? "different" : qPrintable(again.error()));
        std::abort();
    }
    if (DocumentCodec::encode(*again) != encoded) {
        std::fprintf(stderr, "encoding is not stable\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider description(data, size);
    checkRoundTrip(documentFrom(description));

    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = DocumentCodec::decode(bytes);
    if (!decoded) {
        // Every failure carries a description for the start-up message.
        if (decoded.error().isEmpty())
            std::abort();
        return 0;
    }
    checkRoundTrip(*decoded);
    const auto valid = LocalRepository::validate(*decoded);
    if (!valid && valid.error().errorDescription().isEmpty())
        std::abort();
    return 0;
}
