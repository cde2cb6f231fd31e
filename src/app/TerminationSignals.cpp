/*
 * Turns the three termination signals into a quit of the event loop through a socket pair: the
 * handler writes one byte, a notifier on the other end wakes the loop, and received() drains it
 * and quits. Only the object that creates the pair installs handlers; a later one keeps no
 * notifier, so its destructor touches nothing.
 */
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kelmo {

namespace {

// The handler may only do what is safe in a signal handler: one write() to a socket that the
// event loop watches.
int g_sockets[2] = {-1, -1};

void onSignal(int) {
    // write() may change errno, which the interrupted code could be reading, so it is put back.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
    errno = saved;
}

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_sockets[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handledSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (const int number : handledSignals)
        std::signal(number, SIG_DFL);
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    // Reset to -1 so that a later instance can create the pair anew.
    g_sockets[0] = g_sockets[1] = -1;
}

void TerminationSignals::received() {
    char bytes[16];
    // Reads until the non-blocking socket is empty, so several signals give one quit and no
    // repeated wakeups.
    while (::read(g_sockets[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

} // namespace kelmo
