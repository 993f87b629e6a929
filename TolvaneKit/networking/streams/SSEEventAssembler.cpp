#include "TolvaneKit/networking/streams/SSEEventAssembler.h"

#include <QtCore/QStringEncoder>

namespace tolvane {

namespace {

/// Blanks trimmed by "event:" lines: space separators and tab, not CR.
bool sseEventAssemblerIsBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString sseEventAssemblerTrimName(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && sseEventAssemblerIsBlank(text.at(start))) ++start;
    while (end > start && sseEventAssemblerIsBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start).toString();
}

/// The UTF-8 size of `text` (an unpaired surrogate counts as the three bytes
/// of its replacement character; a pair counts four).
qsizetype sseEventAssemblerUtf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

} // namespace

void SSEEventAssembler::reset()
{
    m_name.clear();
    m_lines.clear();
    m_dataBytes = 0;
}

std::optional<SSEEvent> SSEEventAssembler::consume(const QString& line)
{
    if (!line.isEmpty()) {
        if (line.startsWith(QLatin1String("event:"))) {
            m_name = sseEventAssemblerTrimName(QStringView(line).mid(6));
        } else if (line.startsWith(QLatin1String("data:"))) {
            QStringView rest = QStringView(line).mid(5);
            if (m_text == DataText::oneSpace) {
                if (rest.startsWith(QLatin1Char(' '))) rest = rest.mid(1);
            } else {
                const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
                while (!rest.isEmpty() && blank(rest.front())) rest = rest.mid(1);
                while (!rest.isEmpty() && blank(rest.back())) rest.chop(1);
            }
            m_dataBytes += sseEventAssemblerUtf8Size(rest) + (m_lines.isEmpty() ? 0 : 1);
            if (m_dataBytes > m_maxEventDataBytes) {
                reset();
                m_lines = QStringList(); // the collected lines go now, not at the next event
                throw SSEEventTooLargeError();
            }
            m_lines.append(rest.toString());
        }
        return std::nullopt;
    }
    if (m_lines.isEmpty()) {
        reset();
        return std::nullopt;
    }
    return take();
}

std::optional<SSEEvent> SSEEventAssembler::takeUnfinished()
{
    if (m_lines.isEmpty()) {
        reset();
        return std::nullopt;
    }
    return take();
}

SSEEvent SSEEventAssembler::take()
{
    SSEEvent event;
    event.name = m_name;
    // Join the data lines with LF straight into the reused UTF-8 buffer.
    qsizetype units = m_lines.size() - 1;
    for (const QString& l : m_lines) units += l.size();
    QStringEncoder encoder(QStringEncoder::Utf8);
    m_data.resize(encoder.requiredSpace(units));
    char* out = m_data.data();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0) *out++ = '\n';
        out = encoder.appendToBuffer(out, m_lines.at(i));
    }
    m_data.resize(out - m_data.constData());
    event.data = m_data;
    reset();
    if (m_data.capacity() > kKeptBufferBytes) {
        m_data = QByteArray(); // `event` still holds the bytes until it is read
        m_lines = QStringList();
    }
    return event;
}

} // namespace tolvane
