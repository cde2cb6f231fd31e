// The notification service's own file, as its loader sees it after reading. A record that
// loads must come back the same after the service writes it again.
#include "state/notifications/NotificationJson.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto record = NotificationJson::decode(bytes);
    if (!record)
        return 0;

    const QByteArray encoded = NotificationJson::encode(*record);
    const auto again = NotificationJson::decode(encoded);
    if (!again) {
        std::fprintf(stderr, "a loaded record does not load again after writing\n");
        std::abort();
    }
    if (NotificationJson::encode(*again) != encoded) {
        std::fprintf(stderr, "writing a loaded record is not stable\n");
        std::abort();
    }
    return 0;
}
