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
    // Records are taken earliest first, so each one's slot is at or after the
    // previous one's: one pass over the items, each item's time read at most
    // once and only as far as the latest record needs.
    const auto timeOf = [&items](qsizetype i) -> std::optional<double> {
        const ChatTimelineItem& item = items[i];
        const SessionConversationEvent* event = item.eventValue();
        if (!event && item.groupValue() && !item.groupValue()->events.isEmpty()) event = &item.groupValue()->events.first();
        return event ? SessionConversationChronology::seconds(*event) : std::nullopt;
    };
    qsizetype slot = 0;
    std::optional<double> slotTime = items.isEmpty() ? std::nullopt : timeOf(0);
    for (const AskCardRecord& record : std::as_const(sorted)) {
        if (!record.askedAt) {
            out.tail.append(record);
            continue;
        }
        const double asked = double(record.askedAt->toMSecsSinceEpoch()) / 1000.0;
        while (slot < items.size() && !(slotTime && *slotTime > asked)) {
            ++slot;
            slotTime = slot < items.size() ? timeOf(slot) : std::nullopt;
        }
        if (slot >= items.size()) out.tail.append(record);
        else out.before[items[slot].id()].append(record);
    }
    return out;
}

} // namespace tolvane::AskCardRecordSlots
