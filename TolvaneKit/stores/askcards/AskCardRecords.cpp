/*
 * Adds finished-card records to a chat's list, skipping cards already held, and announces the
 * chat.
 */
#include "TolvaneKit/stores/askcards/AskCardRecords.h"

namespace tolvane {

void AskCardRecords::add(const QList<AskCardRecord>& records, const QString& chat)
{
    if (records.isEmpty()) return;
    QList<AskCardRecord>& list = m_byChat[chat];
    for (const AskCardRecord& record : records) {
        const bool held = std::any_of(list.cbegin(), list.cend(),
                                      [&](const AskCardRecord& kept) { return kept.cardId == record.cardId; });
        if (!held) list.append(record);
    }
    // Sent for every non-empty batch, even if all its cards were already held.
    Q_EMIT recordsChanged(chat);
}

} // namespace tolvane
