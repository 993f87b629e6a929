#pragma once
// Folds the revisions of a batch of events into the events they revise, in a
// canonical order, so that the result does not depend on the order in which a
// base and its revisions arrived: each base takes its revisions in ascending
// (time, event id) order, the newest revision's content winning. Revisions
// whose base is not in the batch are handed back as pending; passing them in
// again with a later batch gives the same result as one batch holding all.
// A folded event does not keep the times of the revisions folded into it, so
// a revision that arrives after its base was folded and stored wins only if
// the caller folds it last: a store that wants the canonical result keeps a
// base's revisions and folds them again together.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>

namespace tolvane::SessionRevisionFold {

struct Result {
    /// The batch without revisions, each base replaced by its folded form, in
    /// the order of the bases.
    QList<SessionConversationEvent> events;
    /// Revisions whose base was not found, in canonical order.
    QList<SessionConversationEvent> pending;
};

/// Folds `events` (and any `pending` revisions kept from earlier batches).
Result fold(const QList<SessionConversationEvent>& events, const QList<SessionConversationEvent>& pending = {});

/// Whether the event revises another event (`revisionOf` present and not its own id).
bool isRevision(const SessionConversationEvent& event);

} // namespace tolvane::SessionRevisionFold
