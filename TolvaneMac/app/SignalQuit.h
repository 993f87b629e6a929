#pragma once

#include <QtCore/QObject>

#include <functional>
#include <thread>

namespace tolvane {

/// Turns SIGTERM (and SIGINT) into a clean QCoreApplication::exit(0). The
/// handler only writes a byte to a pipe; a thread of its own reads it, runs
/// the clean-exit hook there (so a blocked main thread cannot hold up a clean
/// end) and then asks the event loop to quit. A second signal does nothing
/// more. SIGTERM is never ignored: children start with default dispositions.
class SignalQuit : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

    /// Work to run once, off the main thread, when the first signal arrives
    /// (before the event loop is asked to quit). Replaces any earlier hook.
    static void setCleanExitHook(std::function<void()> hook);

private:
    void watch();
    std::thread m_watcher;
};

} // namespace tolvane
