#pragma once
// The hand-off links of one session row: where it was continued from and
// where it was handed off to.

#include "TolvaneKit/models/sessionlifecycle/SessionHandoffRowRef.h"

#include <QtCore/QList>

namespace tolvane {

struct SessionHandoffAnnotation {
    std::optional<SessionHandoffRowRef> from;
    QList<SessionHandoffRowRef> to;

    /// "from" optional; "to" a required list, every element must decode.
    static SessionHandoffAnnotation fromJson(const QJsonValue& value, const QString& path);
    /// Writes "from" only when present, "to" always.
    QJsonObject toJson() const;

    bool operator==(const SessionHandoffAnnotation&) const = default;
};

size_t qHash(const SessionHandoffAnnotation& annotation, size_t seed = 0);

} // namespace tolvane
