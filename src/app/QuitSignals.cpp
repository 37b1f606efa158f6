#include "app/QuitSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace vud {

namespace {

// [0] written by the handler, [1] read by the notifier; set before any handler is installed.
int quitSocket[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: with the buffer full a signal is already waiting to be handled.
    [[maybe_unused]] const ssize_t n = ::write(quitSocket[0], &byte, 1);
    errno = saved;
}

}  // namespace

bool InstallQuitSignalHandlers() {
    if (quitSocket[0] != -1) return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    quitSocket[0] = fds[0];
    quitSocket[1] = fds[1];
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ok &= ::sigaction(signal, &action, nullptr) == 0;
    return ok;
}

QuitSignalNotifier::QuitSignalNotifier(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (quitSocket[1] == -1) return;
    notifier_ = new QSocketNotifier(quitSocket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignalNotifier::Drain);
}

void QuitSignalNotifier::Drain() {
    char bytes[64];
    while (::read(quitSocket[1], bytes, sizeof bytes) > 0) {
    }
    if (onSignal_) onSignal_();
}

}  // namespace vud
