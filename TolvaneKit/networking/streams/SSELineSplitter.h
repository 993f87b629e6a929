#pragma once
// Cuts a byte stream into lines. `LineEnds::lf` (the conversation frame
// stream): lines end at LF, one CR directly before the LF is dropped and any
// other CR stays inside the line. `LineEnds::any` (the plain event reader):
// lines end at LF, CR or CRLF, also when the CR and LF arrive in different
// chunks. Line ends are found by a block scan (`memchr`), not byte by byte.
// `feedBytes` hands each line over as its bytes (a view into the chunk when
// the whole line is in it, so nothing is copied); `feed` decodes each line as
// UTF-8 with invalid sequences replaced by U+FFFD. A line longer than the
// bound ends the stream with an error instead of growing memory.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <stdexcept>

namespace tolvane {

class SSELineTooLongError : public std::runtime_error {
public:
    SSELineTooLongError() : std::runtime_error("An event-stream line exceeded 8 MiB.") {}
};

/// One event's data lines together exceeded the event bound (16 MiB).
class SSEEventTooLargeError : public std::runtime_error {
public:
    SSEEventTooLargeError() : std::runtime_error("An event-stream event exceeded 16 MiB of data.") {}
};

class SSELineSplitter {
public:
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;
    /// A pending-line buffer that grew past this is released after its line
    /// instead of being kept for the life of the stream.
    static constexpr qsizetype kKeptBufferBytes = 256 * 1024;

    enum class LineEnds { lf, any };

    explicit SSELineSplitter(qsizetype maxLineBytes = kMaxLineBytes, LineEnds ends = LineEnds::lf)
        : m_maxLineBytes(maxLineBytes)
        , m_ends(ends)
    {
    }

    /// Takes one line's bytes, without its line end; valid only during the call.
    using LineHandler = std::function<bool(QByteArrayView line)>;

    /// Feeds bytes; calls `onLine` for every completed line, in order. Stops
    /// early (returning false) when `onLine` returns false.
    bool feedBytes(QByteArrayView bytes, const LineHandler& onLine);
    /// End of data: a non-empty pending line is given as a final line (no CR
    /// removal) and followed by an empty line.
    void finishBytes(const LineHandler& onLine);
    /// `feedBytes` and `finishBytes` with each line decoded as UTF-8.
    bool feed(QByteArrayView bytes, const std::function<bool(const QString&)>& onLine);
    void finish(const std::function<bool(const QString&)>& onLine);
    bool hasPending() const { return !m_buffer.isEmpty(); }
    /// Bytes held by the pending-line buffer, used or not.
    qsizetype retainedBytes() const { return m_buffer.capacity(); }

private:
    struct PendingLine;
    bool feedAnyEnd(QByteArrayView bytes, const LineHandler& onLine);
    void appendPending(QByteArrayView bytes);
    void releasePending();

    QByteArray m_buffer;
    qsizetype m_maxLineBytes;
    LineEnds m_ends;
    bool m_skipLF = false; // the last chunk ended with a CR: an LF next belongs to it
};

} // namespace tolvane
