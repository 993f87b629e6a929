#pragma once
// The session search answer decoded away from the main thread and compared
// with the rows shown. Only finished payloads come back; the decoder keeps no
// state and never writes the caller's lists (keeping or replacing them is the
// caller's decision). Both session-list stores use it.
//
// Equality first: an unchanged refresh costs one linear comparison and no
// key computation. A true flag with no keys is normal (a first load, a
// reorder, a removal, a change outside a row's signature).

#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

namespace tolvane::FleetSearchDecoder {

struct SearchPayload {
    FleetSessionSearchResponse response;
    /// `response.sessions` differs from the rows passed in.
    bool rowsChanged = false;
    /// Keys of new or changed rows; empty whenever `rowsChanged` is false.
    QSet<QString> changedKeys;
};

/// Decodes `data` on a worker thread (value copies) and compares. Throws the
/// decoding error (an `APIError` of the decoding kind for "session search").
/// Cancelling the caller does not stop the worker; its result is delivered.
/// Without `keepUnchangedRows`, an answer equal to the rows passed in comes
/// back with no rows: the worker frees them, so the caller's thread does not.
QCoro::Task<SearchPayload> decodeSearch(QByteArray data, QList<FleetSearchSession> currentRows,
                                        bool keepUnchangedRows = true);

// ---- The work itself, on whatever thread calls it ----
/// Decodes and compares (throws the decoder's error).
SearchPayload searchPayload(const QByteArray& data, const QList<FleetSearchSession>& currentRows);
/// Compares a decoded answer with the rows shown.
SearchPayload compareSearch(FleetSessionSearchResponse response, const QList<FleetSearchSession>& currentRows);

} // namespace tolvane::FleetSearchDecoder
