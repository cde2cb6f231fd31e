#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace kelmo {

// Wraps `handler` so that calling the result from any thread runs `handler` later, as a task
// on the thread of `receiver`, and only if `receiver` still exists then. The receiver is held
// weakly: an answer that arrives after it is gone is dropped.
//
// The task is posted to a small mailbox object owned by the wrapper rather than to `receiver`
// itself, because another thread may not touch `receiver` while it could be being destroyed.
template <typename... Args, typename Handler>
std::function<void(Args...)> relayTo(QObject* receiver, Handler handler) {
    // The mailbox goes only after every task already posted to it has run: its deletion is
    // queued behind them as one more task. (A plain deleteLater() could overtake them, since
    // waits in tests process deferred deletions first, and the tasks would be dropped.)
    std::shared_ptr<QObject> mailbox(new QObject, [](QObject* box) {
        QMetaObject::invokeMethod(box, [box] { box->deleteLater(); }, Qt::QueuedConnection);
    });
    mailbox->moveToThread(receiver->thread());
    QPointer<QObject> guard(receiver);
    return [mailbox, guard, handler = std::move(handler)](Args... args) {
        QMetaObject::invokeMethod(
            mailbox.get(),
            [guard, handler, args...] {
                if (guard)
                    handler(args...);
            },
            Qt::QueuedConnection);
    };
}

} // namespace kelmo
