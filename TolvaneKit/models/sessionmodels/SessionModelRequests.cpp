/*
 * Each body is built in one writer, and the order of the set calls is the order of the keys, so
 * moving a call moves its key.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelRequests.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QByteArray SessionModelApplyRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine).set(QStringLiteral("cli"), cli).set(QStringLiteral("id"), id);
    // Nothing here enforces that just one is filled; if both are, both go to the writer.
    w.setOptional(QStringLiteral("model"), model).setOptional(QStringLiteral("effort"), effort);
    return w.toOrderedBytes();
}

QByteArray SessionModelFavoriteRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("cli"), cli).set(QStringLiteral("model"), model).set(QStringLiteral("favorite"), favorite);
    return w.toOrderedBytes();
}

} // namespace tolvane
