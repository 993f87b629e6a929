#pragma once
// Cuts a byte stream into lines at LF. One CR directly before the LF is
// dropped; any other CR stays inside the line. Lines decode as UTF-8 with
// invalid sequences replaced by U+FFFD. A line longer than the bound ends the
// stream with an error instead of growing memory.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <stdexcept>

namespace tolvane {

class SSELineTooLongError : public std::runtime_error {
public:
    SSELineTooLongError() : std::runtime_error("An event-stream line exceeded 8 MiB.") {}
};

class SSELineSplitter {
public:
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;

    explicit SSELineSplitter(qsizetype maxLineBytes = kMaxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    /// Feeds bytes; calls `onLine` for every completed line, in order. Stops
    /// early (returning false) when `onLine` returns false.
    bool feed(QByteArrayView bytes, const std::function<bool(const QString&)>& onLine);
    /// End of data: a non-empty pending line is given as a final line (no CR
    /// removal) and followed by an empty line.
    void finish(const std::function<bool(const QString&)>& onLine);
    bool hasPending() const { return !m_buffer.isEmpty(); }

private:
    QByteArray m_buffer;
    qsizetype m_maxLineBytes;
};

} // namespace tolvane
