/*
 * Turns SIGTERM and SIGINT into an orderly exit. The signal handler only writes a byte to a socket
 * pair; a watcher thread reads it, runs the clean exit hook and queues the application's exit on
 * the application's own thread. The destructor restores the default actions, then sends a stop
 * byte that ends the watcher.
 */
#include "TolvaneMac/app/SignalQuit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane {

namespace {
int g_pipe[2] = {-1, -1};
constexpr char kSignalByte = 1;
constexpr char kStopByte = 0;

std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void()>& cleanExitHook()
{
    static std::function<void()> hook;
    return hook;
}

void handler(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    [[maybe_unused]] auto written = ::write(g_pipe[1], &kSignalByte, 1);
    errno = saved;
}
} // namespace

SignalQuit::SignalQuit(QObject* parent)
    : QObject(parent)
{
    // Without the pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    // The watcher must not take these signals itself: block them while it starts.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &handled, &previous);
    m_watcher = std::thread([this] { watch(); });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A launcher may start us with these signals blocked (so one sent during
    // start-up waits instead of killing us): take them now that they quit cleanly.
    ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

SignalQuit::~SignalQuit()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    if (m_watcher.joinable()) {
        [[maybe_unused]] auto written = ::write(g_pipe[1], &kStopByte, 1);
        m_watcher.join();
    }
}

void SignalQuit::setCleanExitHook(std::function<void()> hook)
{
    std::lock_guard guard(hookLock());
    cleanExitHook() = std::move(hook);
}

void SignalQuit::watch()
{
    bool signalled = false;
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kStopByte) return;
        // A second signal is read and dropped, so the hook runs once; the loop goes on until the
        // stop byte.
        if (signalled) continue;
        signalled = true;
        std::function<void()> hook;
        {
            std::lock_guard guard(hookLock());
            // Copied so that the lock is free while the hook runs, and a hook may itself call
            // setCleanExitHook.
            hook = cleanExitHook();
        }
        if (hook) {
            // An exception leaving the thread's function would terminate the process before the
            // exit below is queued.
            try {
                hook();
            } catch (...) {
            }
        }
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

} // namespace tolvane
