/*
 * Prepares all that a dying process needs, so that the signal handler is left with little more
 * than raw writes. install reads the last record, empties the file, keeps its descriptor and the
 * header text in globals and then registers fatalHandler, which writes header, signal, time and
 * backtrace and raises the signal again. The globals must be filled before the handler is
 * registered, since a signal may arrive right after that.
 */
#include "TolvaneMac/diagnostics/FatalSignalHandler.h"

#include "TolvaneKit/core/PrivateFiles.h"
#include "TolvaneMac/diagnostics/FatalSignalRecord.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::FatalSignalHandler {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackBytes = 256 * 1024;
constexpr int kMaxFrames = 64;

int g_fatalFd = -1;
char g_fatalHeader[2048];
size_t g_fatalHeaderLength = 0;
// Lets a second fault during the writing skip the record and go straight to the raise.
volatile sig_atomic_t g_fatalEntered = 0;

void fatalWriteAll(int fd, const char* data, size_t length)
{
    // write may take only part of the data, so the loop moves on by what was taken; an interrupted
    // call is repeated.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

/// Decimal text of a non-negative number into `out` (at least 21 bytes).
size_t fatalDecimal(long long value, char* out)
{
    char digits[24];
    size_t count = 0;
    if (value < 0) value = 0;
    // Digits come out last first: 134 is stored as 4, 3, 1 and copied back in reverse. The do loop
    // gives 0 one digit.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof digits);
    for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

void fatalHandler(int signal)
{
    if (g_fatalEntered == 0 && g_fatalFd >= 0) {
        g_fatalEntered = 1;
        const int fd = g_fatalFd;
        fatalWriteAll(fd, g_fatalHeader, g_fatalHeaderLength);
        char line[64];
        size_t n = 0;
        std::memcpy(line, "signal=", 7);
        n = 7 + fatalDecimal(signal, line + 7);
        line[n++] = '\n';
        fatalWriteAll(fd, line, n);
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::memcpy(line, "timeMs=", 7);
        // For example, 12 s and 345'678'901 ns give 12000 + 345 = 12345.
        n = 7 + fatalDecimal(now.tv_sec * 1000LL + now.tv_nsec / 1'000'000, line + 7);
        line[n++] = '\n';
        fatalWriteAll(fd, line, n);
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        // Leave out this handler's own frame.
        if (count > 1) ::backtrace_symbols_fd(frames + 1, count - 1, fd);
        ::fsync(fd);
    }
    // The handler was installed with SA_RESETHAND: the default action ends the process.
    ::raise(signal);
}

} // namespace

QByteArray install(const QString& directory, const DiagnosticMetadata& metadata)
{
    if (!PrivateFiles::makeFolder(directory)) return {};
    const QString path = QDir(directory).filePath(QString::fromLatin1(FatalSignalRecord::fileName));
    QByteArray previous;
    {
        // The old record must be read before the open below truncates the file.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) previous = file.read(1 << 20);
    }
    const QByteArray header = FatalSignalRecord::header(metadata);
    if (size_t(header.size()) >= sizeof g_fatalHeader) return previous;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return previous;
    ::fchmod(fd, 0600);
    std::memcpy(g_fatalHeader, header.constData(), size_t(header.size()));
    g_fatalHeaderLength = size_t(header.size());
    g_fatalFd = fd;

    // Load the unwinder now: its first use may allocate, which a handler must not.
    void* warm[4];
    ::backtrace(warm, 4);

    // A stack overflow leaves no room on the normal stack. The block is never freed, as a signal
    // can come until the process ends.
    static char* altStack = new char[kAltStackBytes];
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackBytes;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = fatalHandler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER keeps the signal unblocked inside its own handler, so the closing raise takes
    // effect at once.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (const int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
    return previous;
}

} // namespace tolvane::FatalSignalHandler
