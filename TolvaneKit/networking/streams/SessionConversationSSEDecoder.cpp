#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QStringEncoder>

namespace tolvane {

namespace {

/// Blanks trimmed by "event:" lines: space separators and tab, not CR.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) ++start;
    while (end > start && isBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start).toString();
}

/// The UTF-8 size of `text` (an unpaired surrogate counts as the three bytes
/// of its replacement character).
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

SessionConversationCursorFrame decodeCursor(const QJsonValue& value)
{
    json::ObjectReader r(value);
    SessionConversationCursorFrame frame;
    frame.next = r.optional<QString>(u"nextCursor");
    frame.hasMore = r.required<bool>(u"hasMore");
    frame.reset = r.optional<bool>(u"resetCursor").value_or(false);
    frame.liveOutput = r.optional<SessionLiveOutput>(u"liveOutput");
    frame.ownerWarning = r.optional<SessionOwnerWarning>(u"ownerWarning");
    return frame;
}

} // namespace

void SessionConversationSSEDecoder::reset()
{
    m_kind.clear();
    m_lines.clear();
    m_dataBytes = 0;
}

std::optional<SessionConversationStreamFrame> SessionConversationSSEDecoder::consume(const QString& line)
{
    if (!line.isEmpty()) {
        if (line.startsWith(QLatin1String("event:"))) {
            m_kind = trimBlanks(QStringView(line).mid(6));
        } else if (line.startsWith(QLatin1String("data:"))) {
            QStringView rest = QStringView(line).mid(5);
            if (rest.startsWith(QLatin1Char(' '))) rest = rest.mid(1);
            m_dataBytes += utf8Size(rest) + (m_lines.isEmpty() ? 0 : 1);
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
    const QString kind = m_kind;
    // Join the data lines with LF straight into the reused UTF-8 buffer.
    qsizetype units = m_lines.size() - 1;
    for (const QString& l : m_lines) units += l.size();
    QStringEncoder encoder(QStringEncoder::Utf8);
    m_json.resize(encoder.requiredSpace(units));
    char* out = m_json.data();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0) *out++ = '\n';
        out = encoder.appendToBuffer(out, m_lines.at(i));
    }
    m_json.resize(out - m_json.constData());
    const QByteArray text = m_json;
    reset();
    if (m_json.capacity() > kKeptBufferBytes) {
        m_json = QByteArray(); // `text` still holds the bytes until it is decoded
        m_lines = QStringList();
    }
    if (kind == QLatin1String("session-event")) return SessionConversationEvent::fromBytes(text);
    if (kind == QLatin1String("cursor")) return decodeCursor(json::parse(text));
    return std::nullopt;
}

} // namespace tolvane
