#pragma once
// One row of a trace summary: the samples of one span name.

#include <QtCore/QString>

namespace tolvane {

struct ConnectionSpanSummary {
    QString name;
    qsizetype count = 0;
    /// The lower median in milliseconds.
    double p50Ms = 0;
    double maxMs = 0;
    /// The `ok` of the last sample met in the summarised order.
    bool lastOk = true;

    const QString& id() const { return name; }
    bool operator==(const ConnectionSpanSummary&) const = default;
};

} // namespace tolvane
