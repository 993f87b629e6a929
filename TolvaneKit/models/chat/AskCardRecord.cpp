#include "TolvaneKit/models/chat/AskCardRecord.h"

#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <algorithm>

namespace tolvane::AskCardRecordSlots {

AskCardRecordSlotting place(const QList<AskCardRecord>& records, const QList<ChatTimelineItem>& items)
{
    AskCardRecordSlotting out;
    if (records.isEmpty()) return out;
    QList<AskCardRecord> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), [](const AskCardRecord& a, const AskCardRecord& b) {
        if (!a.askedAt) return false;
        if (!b.askedAt) return true;
        return *a.askedAt < *b.askedAt;
    });
    QList<std::optional<double>> times;
    times.reserve(items.size());
    for (const ChatTimelineItem& item : items) {
        const SessionConversationEvent* event = item.eventValue();
        if (!event && item.groupValue() && !item.groupValue()->events.isEmpty()) event = &item.groupValue()->events.first();
        times.append(event ? SessionConversationChronology::seconds(*event) : std::nullopt);
    }
    for (const AskCardRecord& record : std::as_const(sorted)) {
        if (!record.askedAt) {
            out.tail.append(record);
            continue;
        }
        const double asked = double(record.askedAt->toMSecsSinceEpoch()) / 1000.0;
        qsizetype slot = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (times[i] && *times[i] > asked) {
                slot = i;
                break;
            }
        }
        if (slot < 0) out.tail.append(record);
        else out.before[items[slot].id()].append(record);
    }
    return out;
}

} // namespace tolvane::AskCardRecordSlots
