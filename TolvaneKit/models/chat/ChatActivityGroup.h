#pragma once
// One uninterrupted run of thinking and tool-activity events of a transcript,
// shown as one collapsible chip, with the receipts that arrived inside it.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QPair>

#include <optional>

namespace tolvane {

struct ChatActivityGroup {
    /// Never empty; the group's id is its first event's id.
    QList<SessionConversationEvent> events;
    QList<SessionConversationEvent> receipts;
    bool isTrailing = false;

    const QString& id() const { return events.first().eventID; }
    qsizetype stepCount() const { return events.size(); }
    qsizetype toolStepCount() const;
    qsizetype noteCount() const;
    const SessionConversationEvent& latest() const { return events.last(); }
    QString latestPreview() const;
    /// Seconds since 1970 of the first and last event, when readable.
    std::optional<double> startedAt() const;
    std::optional<double> endedAt() const;
    /// `endedAt` − `startedAt`, at least 0.
    std::optional<double> elapsed() const;
    /// Activity events per tool name, larger counts first, ties by name.
    QList<QPair<QString, qsizetype>> toolCounts() const;

    bool operator==(const ChatActivityGroup&) const = default;
};

} // namespace tolvane
