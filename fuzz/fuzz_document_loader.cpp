// What start-up does with the bytes of "data.json" once read: parse, then validate. A document
// that loads must also survive the way back (encode, decode), since the next save writes it.
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

namespace {

// A lone surrogate, which UTF-8 cannot hold, becomes U+FFFD when written: the one change a
// round trip may make.
QString wellFormed(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

DayDocument asWritten(DayDocument document) {
    for (DayItem& item : document.items) {
        item.title = wellFormed(item.title);
        item.note = wellFormed(item.note);
    }
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = DocumentCodec::decode(bytes);
    if (!decoded) {
        // Every failure carries a description for the start-up message.
        if (decoded.error().isEmpty())
            std::abort();
        return 0;
    }
    const auto valid = LocalRepository::validate(*decoded);
    if (!valid) {
        if (valid.error().errorDescription().isEmpty())
            std::abort();
        return 0;
    }

    const QByteArray encoded = DocumentCodec::encode(*decoded);
    const auto again = DocumentCodec::decode(encoded);
    if (!again || *again != asWritten(*decoded)) {
        std::fprintf(stderr, "a loaded document does not read back equal after encoding\n");
        std::abort();
    }
    if (DocumentCodec::encode(*again) != encoded) {
        std::fprintf(stderr, "encoding is not stable\n");
        std::abort();
    }
    return 0;
}
