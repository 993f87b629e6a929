/*
 * Runs a child on a pseudo-terminal without blocking the event loop. `start` forks and ties the
 * master descriptor to a read notifier, a write notifier and a polling timer. Bytes from the child
 * leave through `output`, while bytes for it queue in `m_pendingWrite` until the terminal takes
 * them. End of file or the timer leads to `checkExit`, which reaps the child, drains the terminal,
 * closes it and then emits `finished`. A negative `m_master` means there is no open terminal.
 */
#include "TolvaneKit/platform/PtyProcess.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tolvane {

PtyProcess::PtyProcess(QObject* parent) : QObject(parent) {}

PtyProcess::~PtyProcess()
{
    if (m_pid > 0 && !m_exited) {
        ::kill(static_cast<pid_t>(m_pid), SIGHUP);
        int status = 0;
        // 50 checks 2 ms apart give the child about 100 ms to leave after the hangup. After
        // SIGKILL the wait blocks, so no zombie remains.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) != 0) {
                m_exited = true;
                break;
            }
            ::usleep(2000);
        }
        if (!m_exited) {
            ::kill(static_cast<pid_t>(m_pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(m_pid), &status, 0);
        }
    }
    closeMaster();
}

bool PtyProcess::start(const QString& program, const QStringList& arguments, const QStringList& environment,
                       int rows, int columns)
{
    if (m_pid > 0) {
        m_error = QStringLiteral("The process is already running.");
        return false;
    }
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are made.
    const QByteArray path = program.toLocal8Bit();
    // `argv` and `envp` only point into these stores, so the stores must stay unchanged from
    // taking the pointers until `execve`.
    std::vector<QByteArray> argStore;
    argStore.push_back(path);
    for (const QString& argument : arguments) argStore.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (const QString& entry : environment) envStore.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(rows, 1));
    size.ws_col = static_cast<unsigned short>(std::max(columns, 1));
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        // Child: default signal handling, then the program.
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        ::signal(SIGCHLD, SIG_DFL);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when `execve` fails. The parent's `start` still returns true; it sees this
        // text as ordinary output and then exit code 127.
        const char message[] = "cannot start the program\r\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }
    m_pid = pid;
    // Non-blocking mode lets the read and write loops end with EAGAIN instead of stalling the main
    // thread.
    m_master = master;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyProcess::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // An idle terminal is nearly always writable, so this notifier would fire constantly;
    // `flushWrites` enables it only while bytes wait.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyProcess::flushWrites);
    m_reaper = new QTimer(this);
    // Polling catches an exit that brings no end of file, as when a grandchild keeps the terminal
    // open or reading is paused.
    m_reaper->setInterval(50);
    connect(m_reaper, &QTimer::timeout, this, &PtyProcess::checkExit);
    m_reaper->start();
    return true;
}

void PtyProcess::readAvailable()
{
    if (m_master < 0) return;
    char buffer[16384];
    // Read a bounded amount per turn so the event loop keeps breathing.
    for (int turn = 0; turn < 16; ++turn) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            Q_EMIT output(QByteArray(buffer, static_cast<qsizetype>(n)));
            // A slot that runs a nested event loop may let the timer close the terminal meanwhile.
            if (m_master < 0) return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // EOF or EIO: the child side is closed.
        if (m_readNotifier) m_readNotifier->setEnabled(false);
        // The child may not be reapable yet; the timer then finishes the job.
        checkExit();
        return;
    }
}

void PtyProcess::write(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty()) return;
    m_pendingWrite.append(bytes);
    flushWrites();
}

void PtyProcess::flushWrites()
{
    while (m_master >= 0 && !m_pendingWrite.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pendingWrite.constData(), static_cast<size_t>(m_pendingWrite.size()));
        if (n > 0) {
            // A partial write keeps the rest in order: of 10 queued bytes with 4 taken, 6 stay at
            // the front.
            m_pendingWrite.remove(0, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The terminal's buffer is full; the rest waits for the write notifier.
        if (n < 0 && errno == EAGAIN) break;
        m_pendingWrite.clear(); // the terminal is gone
        break;
    }
    if (m_writeNotifier) m_writeNotifier->setEnabled(!m_pendingWrite.isEmpty());
}

void PtyProcess::resize(int rows, int columns)
{
    if (m_master < 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, 1000));
    size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, 1000));
    ::ioctl(m_master, TIOCSWINSZ, &size);
}

void PtyProcess::setReadingPaused(bool paused)
{
    // Unread bytes stay in the terminal, so a busy child eventually blocks. The timer keeps
    // running, so the final drain in `checkExit` emits output even while paused.
    if (m_readNotifier && m_master >= 0) m_readNotifier->setEnabled(!paused);
}

void PtyProcess::checkExit()
{
    if (m_pid <= 0 || m_exited) return;
    int status = 0;
    const pid_t result = ::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG);
    if (result == 0) return; // still running; the reaper looks again
    // Set before any signal, so a slot that leads back here returns at once.
    m_exited = true;
    if (m_reaper) m_reaper->stop();
    // Whatever the child wrote last is still in the terminal buffer.
    if (m_master >= 0) {
        char buffer[16384];
        // At most 64 reads of 16384 bytes, 1 MiB, so a surviving grandchild that keeps writing
        // cannot hold the loop.
        for (int turn = 0; turn < 64; ++turn) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            Q_EMIT output(QByteArray(buffer, static_cast<qsizetype>(n)));
        }
    }
    closeMaster();
    std::optional<int> code;
    // A signal's end or a failed `waitpid` leaves the code empty.
    if (result > 0 && WIFEXITED(status)) code = WEXITSTATUS(status);
    Q_EMIT finished(code);
}

void PtyProcess::closeMaster()
{
    // The notifiers go before the descriptor closes, so neither watches a number the system may
    // reuse. A second call does nothing.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

} // namespace tolvane
