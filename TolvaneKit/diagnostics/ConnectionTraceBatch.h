#pragma once
// What the trace uploader posts: at most 60 traces and, optionally, the
// session into which the server should deliver them. "deliverTo" is left out
// when absent.

#include "TolvaneKit/diagnostics/ConnectionTrace.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct ConnectionTraceBatch {
    /// The session a batch is delivered into.
    struct DeliverTo {
        QString machine;
        QString cli;
        QString id;

        QJsonObject toJson() const;
        static DeliverTo fromJson(const QJsonValue& json, const QString& path);
        bool operator==(const DeliverTo&) const = default;
    };

    QList<ConnectionTrace> traces;
    std::optional<DeliverTo> deliverTo;

    ConnectionTraceBatch() = default;
    /// Keeps the last `maxTracesPerBatch` (60) traces, in the given order.
    explicit ConnectionTraceBatch(QList<ConnectionTrace> traces, std::optional<DeliverTo> deliverTo = std::nullopt);

    QJsonObject toJson() const;
    /// Reads a batch as it stands (no limit applied).
    static ConnectionTraceBatch fromJson(const QJsonValue& json, const QString& path);
    bool operator==(const ConnectionTraceBatch&) const = default;
};

} // namespace tolvane
