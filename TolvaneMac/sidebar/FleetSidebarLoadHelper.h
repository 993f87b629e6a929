#pragma once
// The heavy half of the rail's two loads, away from the main thread: the
// session search body is decoded and compared with the rows shown (the kit's
// search decoder), and the session organisation is compared with the entries held and gives the
// pinned order. Only finished payloads come back; the helper keeps no state
// and never writes the caller's lists (keeping or replacing them is the
// caller's decision).
//
// Equality first: an unchanged refresh costs one linear comparison and no
// key computation. A true flag with no keys is normal (a first load, a
// reorder, a removal, a change outside a row's signature).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/fleet/FleetSearchDecoder.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

namespace tolvane::FleetSidebarLoadHelper {

/// The search half lives in the kit, shared with the kit's own fleet store.
using SearchPayload = FleetSearchDecoder::SearchPayload;
using FleetSearchDecoder::compareSearch;
using FleetSearchDecoder::decodeSearch;
using FleetSearchDecoder::searchPayload;

struct OrganizationPayload {
    /// The server's entries in the server's order.
    QList<SessionOrganizationEntry> entries;
    bool entriesChanged = false;
    /// Keys whose pinned or archived state changed; empty when unchanged.
    QSet<QString> changedKeys;
    /// `orgKey` of every pinned entry, in the order of `entries`.
    QStringList pinnedOrder;
};

/// Entries (answered and held together) up to which the organisation's
/// comparison runs on the calling thread.
constexpr qsizetype inlineComparisonEntries = 256;

/// GET "/api/home/session-organization" in the calling task (its errors pass
/// unchanged); `ok` false throws `FleetError::http(200, error or "Invalid
/// organization response")`; the comparison runs on a worker thread, or in
/// place for lists of at most `inlineComparisonEntries` entries together.
QCoro::Task<OrganizationPayload> fetchOrganization(APIClient client, QList<SessionOrganizationEntry> currentEntries,
                                                   CancellationToken token = CancellationToken::none());

// ---- The work itself, on whatever thread calls it ----
OrganizationPayload organizationPayload(QList<SessionOrganizationEntry> entries,
                                        const QList<SessionOrganizationEntry>& currentEntries);
/// Pinned entries' keys in list order (`pinOrder` and `pinnedAt` play no part).
QStringList pinnedOrder(const QList<SessionOrganizationEntry>& entries);

} // namespace tolvane::FleetSidebarLoadHelper
