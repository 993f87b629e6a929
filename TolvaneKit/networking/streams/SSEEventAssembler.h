#pragma once
// Collects the "event:" and "data:" lines of one server-sent event and hands
// the event over at the empty line that ends it. Other fields ("id:",
// "retry:"), comments and field names in other cases are passed over; an
// empty line without data lines forgets the name. One event's data is
// bounded: data lines that add up to more than the bound (UTF-8, joining
// line ends included) throw SSEEventTooLargeError after the assembler has
// gone back to idle, and the storage of a large event is released once it is
// handed over.
//
// Lines come as text (`consume`) or as the bytes the line splitter cut
// (`consumeBytes`); valid UTF-8 data is joined
// straight from the bytes, and anything else reads as the decoded line
// would. An event's data leaves `kReadPadding` spare bytes past its end, so
// the JSON byte reader reads it in place.

#include "TolvaneKit/networking/streams/SSELineSplitter.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringEncoder>

#include <optional>

namespace tolvane {

/// One completed server-sent event.
struct SSEEvent {
    QString name;    // the last "event:" value, blanks trimmed; empty when none came
    QByteArray data; // the data texts joined with LF, as UTF-8
};

class SSEEventAssembler {
public:
    static constexpr qsizetype kMaxEventDataBytes = 16 * 1024 * 1024;
    /// Storage up to this size is kept between events for reuse.
    static constexpr qsizetype kKeptBufferBytes = 256 * 1024;
    /// Spare bytes an event's data leaves past its end.
    static constexpr qsizetype kReadPadding = 64;

    /// A data line's text after "data:": `oneSpace` drops one leading space
    /// (the event-stream rule); `trimBlanks` drops spaces and tabs at both
    /// ends.
    enum class DataText { oneSpace, trimBlanks };

    explicit SSEEventAssembler(qsizetype maxEventDataBytes = kMaxEventDataBytes, DataText text = DataText::oneSpace)
        : m_maxEventDataBytes(maxEventDataBytes), m_text(text)
    {
    }

    /// Takes one line without its line end; the empty line that ends an
    /// event with data gives the event.
    std::optional<SSEEvent> consume(const QString& line);
    /// The same for a line's bytes (UTF-8, without its line end).
    std::optional<SSEEvent> consumeBytes(QByteArrayView line);
    /// The event still being collected (the body ended before its empty
    /// line), when it has data.
    std::optional<SSEEvent> takeUnfinished();

    bool isIdle() const { return m_name.isEmpty() && m_dataLines == 0; }
    /// Bytes held for the next event (the reused join buffer).
    qsizetype retainedBytes() const { return m_data.capacity(); }

private:
    void reset();
    void dropCollected();
    /// Counts one more data line of `utf8Size` bytes against the bound and
    /// makes room for it after the lines before.
    void countData(qsizetype utf8Size);
    std::optional<SSEEvent> endOfEvent();
    SSEEvent take();

    QString m_name;
    QByteArray m_nameBytes; // the last "event:" value's bytes and its text
    QString m_nameText;
    QByteArray m_data; // the joined data as UTF-8; its storage is reused per event
    QStringEncoder m_encoder{QStringEncoder::Utf8}; // for data lines given as text
    qsizetype m_dataLines = 0;
    qsizetype m_dataBytes = 0; // UTF-8 size of the data collected so far
    qsizetype m_maxEventDataBytes;
    DataText m_text;
};

} // namespace tolvane
