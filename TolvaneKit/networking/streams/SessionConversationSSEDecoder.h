#pragma once
// Collects the "event:" and "data:" lines of one server-sent event and turns a
// completed "session-event" or "cursor" event into a frame. Every other line
// or event name is passed over. A malformed event throws JsonError after the
// decoder has gone back to idle.

#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"

#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class SessionConversationSSEDecoder {
public:
    /// Takes one line without its line end.
    std::optional<SessionConversationStreamFrame> consume(const QString& line);

    bool isIdle() const { return m_kind.isEmpty() && m_lines.isEmpty(); }

private:
    void reset();

    QString m_kind;
    QStringList m_lines;
    QByteArray m_json; // the joined data as UTF-8; its storage is reused per event
};

} // namespace tolvane
