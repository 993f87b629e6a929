#pragma once
// The telemetry event of one use of a filter: a key event with a fixed target
// and the number of matches. The typed query is never part of it.

#include <QtCore/QString>

namespace tolvane {

struct FilterableFilterEvent {
    QString kind = QStringLiteral("key");
    QString targetAction = QStringLiteral("filter");
    QString targetLabel = QStringLiteral("picker-filter");
    QString targetRole = QStringLiteral("search");
    QString key = QStringLiteral("printable");
    QString outcome = QStringLiteral("responded");
    /// Detail "count": the number of matches, never negative.
    qint64 count = 0;

    bool operator==(const FilterableFilterEvent&) const = default;
};

} // namespace tolvane
