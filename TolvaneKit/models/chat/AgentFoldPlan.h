#pragma once
// The fold plan of agent messages over a transcript's timeline items: for each
// row whether it shows normally, in full, not at all, or as one collapsible
// run of consecutive agent messages, following the helper-messages mode.

#include "TolvaneKit/models/chat/ChatTimelineItem.h"
#include "TolvaneKit/models/chat/HelperMessagesMode.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>
#include <vector>

namespace tolvane {

class AgentFoldPlan {
public:
    struct Disposition {
        enum class Kind { run, normal, skip, full };
        Kind kind = Kind::normal;
        /// The run's events (for `run` only).
        QList<SessionConversationEvent> events;
        bool operator==(const Disposition&) const = default;
    };

    /// One timeline position: an event row, or a tool-activity group.
    struct ItemView {
        const SessionConversationEvent* event = nullptr;
        const QString* groupID = nullptr;
        const QList<SessionConversationEvent>* groupEvents = nullptr;
    };

    explicit AgentFoldPlan(HelperMessagesMode mode = HelperMessagesMode::collapsed)
        : m_mode(mode)
    {
    }
    /// Builds the plan over positions given oldest first.
    AgentFoldPlan(const std::vector<ItemView>& items, HelperMessagesMode mode);
    /// Builds the plan over timeline items (event rows and group rows).
    AgentFoldPlan(const QList<ChatTimelineItem>& items, HelperMessagesMode mode);

    Disposition disposition(const SessionConversationEvent& event) const;
    bool activityGroupIsFolded(const QString& id) const { return m_foldedActivityGroupIDs.contains(id); }

    const QHash<QString, QList<SessionConversationEvent>>& starts() const { return m_starts; }
    const QSet<QString>& skipped() const { return m_skipped; }
    const QSet<QString>& fulls() const { return m_fulls; }
    const QSet<QString>& foldedActivityGroupIDs() const { return m_foldedActivityGroupIDs; }
    const QSet<QString>& hiddenTriggerIDs() const { return m_hiddenTriggerIDs; }
    HelperMessagesMode mode() const { return m_mode; }

private:
    struct PendingGroup {
        qsizetype insertOffset;
        QString id;
        const QList<SessionConversationEvent>* events;
    };
    void build(const std::vector<ItemView>& items);
    void close(QList<SessionConversationEvent>& run, std::vector<PendingGroup>& pending);
    void flushPendingBridges(QList<SessionConversationEvent>& run, std::vector<PendingGroup>& pending);

    QHash<QString, QList<SessionConversationEvent>> m_starts;
    QSet<QString> m_skipped;
    QSet<QString> m_fulls;
    QSet<QString> m_foldedActivityGroupIDs;
    QSet<QString> m_hiddenTriggerIDs;
    HelperMessagesMode m_mode;
};


} // namespace tolvane
