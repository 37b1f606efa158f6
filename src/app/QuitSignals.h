#pragma once
// SIGTERM, SIGHUP and SIGINT end the editor the normal way, through its event loop. The signal
// handler only writes one byte into a socket pair, which is safe inside a handler; a socket
// notifier on the other end calls back from the event loop.

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vud {

// Installs the handlers; call once, early (a signal that comes before the notifier exists waits
// for it). False when the socket pair or a handler could not be set up.
bool InstallQuitSignalHandlers();

// Calls onSignal from the event loop once for each batch of signals received.
class QuitSignalNotifier : public QObject {
public:
    explicit QuitSignalNotifier(std::function<void()> onSignal, QObject* parent = nullptr);

private:
    void Drain();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vud
