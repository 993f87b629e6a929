#include "TolvaneKit/networking/streams/SSEEventAssembler.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

static_assert(SSEEventAssembler::kReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING),
              "an event's data must leave the byte reader its padding");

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

bool sseEventAssemblerIsDataBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void SSEEventAssembler::reset()
{
    m_name.clear();
    m_dataLines = 0;
    m_dataBytes = 0;
    // m_data keeps its storage; the next event's first data line empties it.
}

void SSEEventAssembler::dropCollected()
{
    reset();
    // A large event's collected data goes now, not at the next event.
    if (m_data.capacity() > kKeptBufferBytes) m_data = QByteArray();
}

void SSEEventAssembler::countData(qsizetype utf8Size)
{
    m_dataBytes += utf8Size + (m_dataLines == 0 ? 0 : 1);
    if (m_dataBytes > m_maxEventDataBytes) {
        dropCollected();
        throw SSEEventTooLargeError();
    }
    if (m_dataLines == 0) {
        m_data.resize(0);
        m_encoder.resetState();
    } else {
        m_data.append('\n');
    }
    ++m_dataLines;
}

std::optional<SSEEvent> SSEEventAssembler::consume(const QString& line)
{
    if (line.isEmpty()) return endOfEvent();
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
        countData(sseEventAssemblerUtf8Size(rest)); // throws SSEEventTooLargeError
        // One encoder for the whole event: a pair split over two lines joins.
        const qsizetype at = m_data.size();
        m_data.resize(at + m_encoder.requiredSpace(rest.size()) + 4);
        char* const end = m_encoder.appendToBuffer(m_data.data() + at, rest);
        m_data.resize(end - m_data.constData());
    }
    return std::nullopt;
}

std::optional<SSEEvent> SSEEventAssembler::consumeBytes(QByteArrayView line)
{
    if (line.isEmpty()) return endOfEvent();
    if (line.startsWith("event:")) {
        const QByteArrayView name = line.sliced(6);
        // Streams repeat a few names: the last one's text is kept.
        if (name != QByteArrayView(m_nameBytes)) {
            m_nameText = sseEventAssemblerTrimName(QString::fromUtf8(name));
            m_nameBytes = name.toByteArray();
        }
        m_name = m_nameText;
    } else if (line.startsWith("data:")) {
        QByteArrayView rest = line.sliced(5);
        // Text that is not valid UTF-8 takes the text road, where each
        // invalid sequence becomes U+FFFD exactly as a decoded line's would.
        if (!rest.isValidUtf8()) return consume(QString::fromUtf8(line));
        if (m_text == DataText::oneSpace) {
            if (rest.startsWith(' ')) rest = rest.sliced(1);
        } else {
            while (!rest.isEmpty() && sseEventAssemblerIsDataBlank(rest.front())) rest = rest.sliced(1);
            while (!rest.isEmpty() && sseEventAssemblerIsDataBlank(rest.back())) rest.chop(1);
        }
        countData(rest.size()); // throws SSEEventTooLargeError
        m_data.append(rest);
    }
    return std::nullopt;
}

std::optional<SSEEvent> SSEEventAssembler::endOfEvent()
{
    if (m_dataLines == 0) {
        reset();
        return std::nullopt;
    }
    return take();
}

std::optional<SSEEvent> SSEEventAssembler::takeUnfinished()
{
    return endOfEvent();
}

SSEEvent SSEEventAssembler::take()
{
    SSEEvent event;
    event.name = m_name;
    // Room past the end for the byte reader, which then reads the data in
    // place instead of copying it.
    if (m_data.data_ptr().freeSpaceAtEnd() < kReadPadding) m_data.reserve(m_data.size() + kReadPadding);
    event.data = m_data;
    reset();
    if (m_data.capacity() > kKeptBufferBytes) m_data = QByteArray(); // `event` still holds the bytes until it is read
    return event;
}

} // namespace tolvane
