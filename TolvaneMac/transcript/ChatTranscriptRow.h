#pragma once
// One row of a conversation transcript as the transcript model holds it: a
// leading row (older history, the history notice, a jump failure, the empty
// state) or a timeline item (an event row, a group of tool activity, a run of
// agent messages or an agent message shown whole).
// Identified by `id`; compared by value, so an unchanged row is never redrawn.
// An event row's values are kept in a shared box: a row is a few hundred
// bytes, copies share the values, and a rebuild that finds a row unchanged
// hands on the box it had (two rows sharing one box compare equal at once).

#include "TolvaneKit/models/chat/ChatActivityGroup.h"
#include "TolvaneKit/models/chat/SharedOptional.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneMac/transcript/MacSessionConversationRow.h"

namespace tolvane {

struct ChatTranscriptRow {
    enum class Kind { earlier, historyNotice, anchorError, empty, event, group, agentRun, agentFull, askRecord };

    /// The state of the earlier section.
    struct Earlier {
        bool more = false;
        bool loading = false;
        bool atStart = false;
        std::optional<QString> failure;
        bool operator==(const Earlier&) const = default;
    };

    Kind kind = Kind::event;
    QString id;
    /// historyNotice, anchorError, askRecord: the line's text.
    QString text;
    Earlier earlier;
    /// event, agentFull: the row's values.
    SharedOptional<MacSessionConversationRow> row;
    std::optional<ChatActivityGroup> group;
    /// agentRun: the run's events and the row context key.
    std::optional<AgentMessageRun> agentRun;
    /// agentRun: the plain row of each event of the run, drawn when a step opens.
    QList<MacSessionConversationRow> runSteps;

    /// The key rows are compared by besides their id: the event row's action
    /// payloads, the run's row context key, empty for other kinds.
    QString closureKey() const
    {
        if (agentRun) return agentRun->rowContextKey;
        return row ? row->closureKey : QString();
    }

    bool operator==(const ChatTranscriptRow&) const = default;

    static inline const QString earlierID = QStringLiteral("chat-earlier-row");
    static inline const QString historyNoticeID = QStringLiteral("chat-history-notice");
    static inline const QString anchorErrorID = QStringLiteral("chat-anchor-error");
    static inline const QString emptyID = QStringLiteral("chat-empty-state");
    /// The id of an ask card's record row: this prefix and the card id.
    static inline const QString askRecordPrefix = QStringLiteral("ask-card-record:");
};

} // namespace tolvane
