#pragma once
// Turns one conversation event into the values of its transcript row: every
// question the row has is answered here from the lookup index (hash reads
// only), and each action the row offers carries the payload the surface
// hands to the store when the owner uses it. Pure; main thread.

#include "TolvaneMac/transcript/MacSessionConversationRow.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

namespace tolvane {

class SessionConversationLookupIndex;

namespace MacSessionConversationRowFactory {

struct Context {
    SessionConversationTarget target;
    std::optional<QString> latestUserMessageID;
    QSet<QString> unsentEventIDs;
    bool sessionIsIdle = false;
    std::optional<QString> anchorLoadingEventID;
    /// The transcript offers "Open terminal" (kept only for CLIs with a terminal surface).
    bool offersOpenTerminal = true;
    bool offersAnchorTap = true;
    /// The store's delivery notice ("Stopped" marks the newest owner message).
    std::optional<QString> deliveryNotice;
    QDateTime now;
};

/// The retry id of a receipt event: its receipt's client event id, else its
/// own client event id, else the empty text.
QString retryID(const SessionConversationEvent& receiptEvent);

MacSessionConversationRow make(const SessionConversationEvent& event, const SessionConversationLookupIndex& index,
                               const Context& context);

/// The plain row of a step inside an expanded agent run: the event, the
/// target and the terminal action only.
MacSessionConversationRow plain(const SessionConversationEvent& event, const Context& context);

/// Whether `make` may answer differently for `event` than it did for
/// `made` (its row from an earlier state of the index, same event and
/// context), given the keys the index changed since (see
/// `SessionConversationLookupIndex::keysChangedSince`): true when a key one
/// of its lookups reads is among them, and always for a receipt (its
/// not-delivered line reads the clock). Names every key `make` reads.
bool lookupsMayDiffer(const MacSessionConversationRow& made, const SessionConversationEvent& event,
                      const QSet<QString>& changedKeys, const SessionConversationLookupIndex& index);

/// The event ids whose rows may differ between two contexts (the newest
/// owner message, unsent messages, the loading anchor, the delivery notice),
/// or none when every row may (another target, session state or offer).
std::optional<QSet<QString>> rowsChangedBetween(const Context& before, const Context& now);

} // namespace MacSessionConversationRowFactory
} // namespace tolvane
