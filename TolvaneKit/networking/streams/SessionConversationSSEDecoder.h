#pragma once
// Collects the "event:" and "data:" lines of one server-sent event and turns a
// completed "session-event" or "cursor" event into a frame. Every other line
// or event name is passed over. A malformed event throws JsonError after the
// decoder has gone back to idle. One event's data is bounded: data lines that
// add up to more than 16 MiB (UTF-8, joining line ends included) throw
// SSEEventTooLargeError, and the storage of a large event is released once it
// is decoded.

#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"

#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class SessionConversationSSEDecoder {
public:
    static constexpr qsizetype kMaxEventDataBytes = 16 * 1024 * 1024;
    /// Storage up to this size is kept between events for reuse.
    static constexpr qsizetype kKeptBufferBytes = 256 * 1024;

    explicit SessionConversationSSEDecoder(qsizetype maxEventDataBytes = kMaxEventDataBytes)
        : m_maxEventDataBytes(maxEventDataBytes)
    {
    }

    /// Takes one line without its line end.
    std::optional<SessionConversationStreamFrame> consume(const QString& line);

    bool isIdle() const { return m_kind.isEmpty() && m_lines.isEmpty(); }
    /// Bytes held for the next event (the reused join buffer).
    qsizetype retainedBytes() const { return m_json.capacity(); }

private:
    void reset();

    QString m_kind;
    QStringList m_lines;
    QByteArray m_json; // the joined data as UTF-8; its storage is reused per event
    qsizetype m_dataBytes = 0; // UTF-8 size of the data collected so far
    qsizetype m_maxEventDataBytes;
};

} // namespace tolvane
