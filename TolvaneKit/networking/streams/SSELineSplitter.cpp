/*
 * Cuts incoming chunks into lines and passes each one to a handler. A line that lies wholly in one
 * chunk goes out as a view into that chunk; otherwise its pieces gather in `m_buffer`, and whether
 * that buffer is empty decides which path the next line end takes. The text calls wrap the byte
 * calls, and one finish call after the last chunk gives out an unended line.
 */
#include "TolvaneKit/networking/streams/SSELineSplitter.h"

#include <cstring>

namespace tolvane {

/// Empties the pending-line buffer once its line was handed over, also when
/// the handler threw.
struct SSELineSplitter::PendingLine {
    SSELineSplitter& splitter;
    explicit PendingLine(SSELineSplitter& s) : splitter(s) {}
    PendingLine(const PendingLine&) = delete;
    PendingLine& operator=(const PendingLine&) = delete;
    ~PendingLine() { splitter.releasePending(); }
};

bool SSELineSplitter::feed(QByteArrayView bytes, const std::function<bool(const QString&)>& onLine)
{
    // Decoding waits for the whole line, so a character whose bytes are split between two chunks
    // still decodes correctly.
    return feedBytes(bytes, [&onLine](QByteArrayView line) { return onLine(QString::fromUtf8(line)); });
}

void SSELineSplitter::finish(const std::function<bool(const QString&)>& onLine)
{
    finishBytes([&onLine](QByteArrayView line) { return onLine(QString::fromUtf8(line)); });
}

bool SSELineSplitter::feedBytes(QByteArrayView bytes, const LineHandler& onLine)
{
    if (m_ends == LineEnds::any) return feedAnyEnd(bytes, onLine);
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        const void* found = std::memchr(begin + start, '\n', size_t(size - start));
        if (!found) {
            appendPending(bytes.sliced(start));
            return true;
        }
        const qsizetype lf = static_cast<const char*>(found) - begin;
        bool more;
        if (m_buffer.isEmpty()) {
            // The whole line is in this chunk: hand it over in place.
            QByteArrayView line = bytes.sliced(start, lf - start);
            // Checked before the CR is dropped, so the CR counts towards the bound here just as it
            // does in `appendPending`.
            if (line.size() > m_maxLineBytes) throw SSELineTooLongError();
            if (line.endsWith('\r')) line.chop(1);
            more = onLine(line);
        } else {
            appendPending(bytes.sliced(start, lf - start));
            // `line` views `m_buffer`, so the buffer may be emptied only after the handler is done
            // with it.
            const PendingLine pending(*this);
            QByteArrayView line(m_buffer);
            if (line.endsWith('\r')) line.chop(1);
            more = onLine(line);
        }
        start = lf + 1;
        // The rest of the chunk is dropped, not kept as pending.
        if (!more) return false;
    }
    return true;
}

bool SSELineSplitter::feedAnyEnd(QByteArrayView bytes, const LineHandler& onLine)
{
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    if (m_skipLF && size > 0) {
        m_skipLF = false;
        // After "a\r", a chunk "\nb" starts at 1; otherwise its LF would give an extra empty line,
        // which ends an event.
        if (begin[0] == '\n') start = 1;
    }
    // The next LF and the next CR at or after `start`, each found by a block
    // scan and kept until the scan passes it (`size`: none left).
    const auto next = [&](char c, qsizetype from) -> qsizetype {
        const void* found = std::memchr(begin + from, c, size_t(size - from));
        return found ? static_cast<const char*>(found) - begin : size;
    };
    qsizetype nextLF = -1;
    qsizetype nextCR = -1;
    while (start < size) {
        // Searching again only once passed keeps a chunk with many LFs and no CR from being
        // scanned to its end for every line. In "a\nb\r\nc" the CR found at 3 serves both of the
        // first two lines.
        if (nextLF < start) nextLF = next('\n', start);
        if (nextCR < start) nextCR = next('\r', start);
        qsizetype end = std::min(nextLF, nextCR);
        if (end == size) {
            appendPending(bytes.sliced(start));
            return true;
        }
        bool more;
        if (m_buffer.isEmpty()) {
            if (end - start > m_maxLineBytes) throw SSELineTooLongError();
            more = onLine(bytes.sliced(start, end - start));
        } else {
            appendPending(bytes.sliced(start, end - start));
            const PendingLine pending(*this);
            more = onLine(QByteArrayView(m_buffer));
        }
        if (begin[end] == '\r') {
            if (end + 1 == size) m_skipLF = true; // the LF may come with the next chunk
            else if (begin[end + 1] == '\n') ++end;
        }
        start = end + 1;
        if (!more) return false;
    }
    return true;
}

void SSELineSplitter::finishBytes(const LineHandler& onLine)
{
    // Data that stopped right after a line end gets no extra empty line.
    if (m_buffer.isEmpty()) return;
    const QByteArray line = std::exchange(m_buffer, QByteArray());
    // The added empty line lets an event whose last line had no line end complete.
    if (onLine(QByteArrayView(line))) onLine(QByteArrayView());
}

void SSELineSplitter::appendPending(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() > m_maxLineBytes) throw SSELineTooLongError();
}

void SSELineSplitter::releasePending()
{
    if (m_buffer.capacity() > kKeptBufferBytes) m_buffer = QByteArray(); // a long line's buffer goes
    else m_buffer.resize(0); // keeps the capacity for the next line
}

} // namespace tolvane
