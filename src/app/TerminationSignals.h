#pragma once

#include <QObject>

class QSocketNotifier;

namespace kelmo {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so that the last
// changes still on their way to the disk are written before the process ends (an ending
// session, `kill` and Ctrl+C in a terminal all send one of them). A second signal while
// quitting changes nothing; SIGKILL still ends the process at once.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void received();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kelmo
