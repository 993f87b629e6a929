#pragma once
// The body of one telemetry upload, {"events": [...]}, and the server's
// receipt for it, {"accepted": n, "dropped": n} (both required).

#include "TolvaneKit/telemetry/InteractionEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

namespace tolvane {

struct InteractionEventBatch {
    /// In queue order, oldest first.
    QList<InteractionEvent> events;

    QJsonObject toJson() const;
    /// Compact JSON bytes of `toJson()`.
    QByteArray toBytes() const;
};

struct InteractionEventReceipt {
    /// Events of the batch the server stored.
    qint64 accepted = 0;
    /// Events of the batch the server discarded.
    qint64 dropped = 0;

    static InteractionEventReceipt fromJson(const QJsonValue& json, const QString& path);
    /// Parses and decodes an answer body; throws JsonError.
    static InteractionEventReceipt fromBytes(const QByteArray& body);
    bool operator==(const InteractionEventReceipt&) const = default;
};

} // namespace tolvane
