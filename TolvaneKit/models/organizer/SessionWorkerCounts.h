#pragma once
// Counts of the workers of a parent session.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionWorkerCounts {
    qint64 total = 0;
    qint64 live = 0;
    qint64 finished = 0;
    std::optional<qint64> idle;

    /// Lenient: "total" must be a whole number, else decoding fails ("Worker
    /// counts need a total; the annotation is dropped, not read as 0.").
    /// `live` is "live", else "working", else 0; `finished` else 0; `idle`
    /// else none. Values of the wrong kind count as absent.
    static SessionWorkerCounts fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static SessionWorkerCounts readNode(Node& node);
    /// "total", "live", "finished" always, "idle" when present; never "working".
    QJsonObject toJson() const;

    /// "2 working · 1 idle" while some live workers idle and not all are
    /// live; otherwise "1 worker" / "5 workers" of the total.
    QString shortLabel() const;

    bool operator==(const SessionWorkerCounts&) const = default;
};

size_t qHash(const SessionWorkerCounts& counts, size_t seed = 0);

} // namespace tolvane
