// What start-up does with the bytes of "data.json" once read: parse, then validate. A document
// that loads must also survive the way back (encode, decode), since the next save writes it.
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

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
    if (!again || *again != *decoded) {
        std::fprintf(stderr, "a loaded document does not read back equal after encoding\n");
        std::abort();
    }
    if (DocumentCodec::encode(*again) != encoded) {
        std::fprintf(stderr, "encoding is not stable\n");
        std::abort();
    }
    return 0;
}
