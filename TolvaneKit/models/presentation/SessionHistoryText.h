#pragma once
// The recorded history of one session as one plain text: every event with
// text (its display content when present, even empty, else its content)
// becomes its title line, a line break and the text; entries are joined by
// "\n\n" + twenty "─" + "\n\n". Events without text are left out.
//
// `SessionHistoryTextBuilder` grows the text as pages arrive: while the new
// event list continues the one it has read (same length so far, same first
// and last read event), only the new events are turned into text and
// appended; any other change rebuilds the text from all events. The text is
// kept as the pieces added by each update and joined only when asked for, so
// growing it never copies what is already there.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

namespace SessionHistoryText {
/// "\n\n────────────────────\n\n".
const QString& separator();
/// The entry of one event, or nothing when it has no text.
std::optional<QString> entry(const SessionConversationEvent& event);
/// The whole text of `events` (empty without entries).
QString text(const QList<SessionConversationEvent>& events);
} // namespace SessionHistoryText

class SessionHistoryTextBuilder {
public:
    struct Change {
        /// The text was rebuilt from all events (else only `appended` was added).
        bool rebuilt = false;
        /// What was added at the end (the whole text after a rebuild).
        QString appended;
        bool operator==(const Change&) const = default;
    };

    /// Brings the text up to `events`.
    Change update(const QList<SessionConversationEvent>& events);
    /// The whole text (joined on the first call after a change).
    const QString& text() const;
    bool isEmpty() const { return m_pieces.isEmpty(); }
    qsizetype eventsRead() const { return m_read; }

private:
    QStringList m_pieces;
    mutable QString m_joined;
    mutable bool m_joinedStale = false;
    qsizetype m_read = 0;
    QString m_firstID;
    QString m_lastID;
};

} // namespace tolvane
