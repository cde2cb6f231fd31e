#pragma once

#include <QObject>
#include <QPointer>
#include <utility>

namespace kelmo {

// Wraps `handler` so that it runs only while `receiver` exists: an answer may come after the
// one who asked is gone. Call the result on the receiver's thread only.
template <typename Handler> auto whileAlive(QObject* receiver, Handler handler) {
    return
        [guard = QPointer<QObject>(receiver), handler = std::move(handler)](const auto&... args) {
            if (guard)
                handler(args...);
        };
}

} // namespace kelmo
