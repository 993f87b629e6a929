#pragma once
// The totals the server reports with each page; each count 0 when missing.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct AlertAuditCounts {
    qint64 correct = 0;
    qint64 vague = 0;
    qint64 wrong = 0;
    qint64 pending = 0;
    qint64 failed = 0;

    /// Never throws: a value that is not an object gives all five 0.
    static AlertAuditCounts fromJson(const QJsonValue& value, const QString& path);
    /// "Correct N · Vague N · Wrong N · Checking N" (failed is not shown).
    QString line() const;
    bool operator==(const AlertAuditCounts&) const = default;
};

} // namespace tolvane
