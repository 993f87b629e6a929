#include "TolvaneKit/networking/streams/SSELineSplitter.h"

namespace tolvane {

bool SSELineSplitter::feed(QByteArrayView bytes, const std::function<bool(const QString&)>& onLine)
{
    if (m_ends == LineEnds::any) return feedAnyEnd(bytes, onLine);
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            m_buffer.append(bytes.sliced(start));
            if (m_buffer.size() > m_maxLineBytes) throw SSELineTooLongError();
            return true;
        }
        QString line;
        if (m_buffer.isEmpty()) {
            // The whole line is in this chunk: decode it in place.
            QByteArrayView view = bytes.sliced(start, lf - start);
            if (view.size() > m_maxLineBytes) throw SSELineTooLongError();
            if (view.endsWith('\r')) view.chop(1);
            line = QString::fromUtf8(view);
        } else {
            m_buffer.append(bytes.sliced(start, lf - start));
            if (m_buffer.size() > m_maxLineBytes) throw SSELineTooLongError();
            if (m_buffer.endsWith('\r')) m_buffer.chop(1);
            line = QString::fromUtf8(m_buffer);
            if (m_buffer.capacity() > kKeptBufferBytes) m_buffer = QByteArray(); // a long line's buffer goes
            else m_buffer.resize(0); // keeps the capacity for the next line
        }
        start = lf + 1;
        if (!onLine(line)) return false;
    }
    return true;
}

bool SSELineSplitter::feedAnyEnd(QByteArrayView bytes, const std::function<bool(const QString&)>& onLine)
{
    qsizetype start = 0;
    if (m_skipLF && !bytes.isEmpty()) {
        m_skipLF = false;
        if (bytes.front() == '\n') start = 1;
    }
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        if (end == bytes.size()) {
            m_buffer.append(bytes.sliced(start));
            if (m_buffer.size() > m_maxLineBytes) throw SSELineTooLongError();
            return true;
        }
        QString line;
        if (m_buffer.isEmpty()) {
            if (end - start > m_maxLineBytes) throw SSELineTooLongError();
            line = QString::fromUtf8(bytes.sliced(start, end - start));
        } else {
            m_buffer.append(bytes.sliced(start, end - start));
            if (m_buffer.size() > m_maxLineBytes) throw SSELineTooLongError();
            line = QString::fromUtf8(m_buffer);
            m_buffer.resize(0);
        }
        if (bytes[end] == '\r') {
            if (end + 1 == bytes.size()) m_skipLF = true; // the LF may come with the next chunk
            else if (bytes[end + 1] == '\n') ++end;
        }
        start = end + 1;
        if (!onLine(line)) return false;
    }
    return true;
}

void SSELineSplitter::finish(const std::function<bool(const QString&)>& onLine)
{
    if (m_buffer.isEmpty()) return;
    const QString line = QString::fromUtf8(m_buffer);
    m_buffer.clear();
    if (onLine(line)) onLine(QString());
}

} // namespace tolvane
