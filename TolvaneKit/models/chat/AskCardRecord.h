#pragma once
// The trace a finished ask card leaves in its chat (one muted line), and the
// rule that places those records among the transcript's timeline items by
// the time the card was asked. Pure.

#include "TolvaneKit/models/chat/ChatTimelineItem.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AskCardRecord {
    QString cardId;
    std::optional<QDateTime> askedAt;
    QString line;
    bool operator==(const AskCardRecord&) const = default;
};

struct AskCardRecordSlotting {
    /// Records shown just before the item with that id.
    QHash<QString, QList<AskCardRecord>> before;
    /// Records shown after the last item.
    QList<AskCardRecord> tail;
    bool operator==(const AskCardRecordSlotting&) const = default;
};

namespace AskCardRecordSlots {
/// Each record (earliest asked first, undated last) goes before the first
/// item strictly later than it, else into the tail.
AskCardRecordSlotting place(const QList<AskCardRecord>& records, const QList<ChatTimelineItem>& items);
} // namespace AskCardRecordSlots

} // namespace tolvane
