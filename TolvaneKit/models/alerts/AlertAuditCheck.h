#pragma once
// The checker's grade of one alert. `state` is kept as sent ("pending",
// "done", "failed", "skipped"; anything else reads like "pending"); an
// unknown verdict reads as absent.

#include "TolvaneKit/models/alerts/AlertVerdict.h"

#include <QtCore/QJsonValue>

namespace tolvane {

struct AlertAuditCheck {
    QString state = QStringLiteral("pending");
    std::optional<AlertVerdict> verdict;
    std::optional<qint64> score;
    std::optional<QString> why;
    std::optional<QString> suggestion;
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<QString> checkedAt;
    std::optional<qint64> ms;
    std::optional<QString> error;

    AlertAuditCheck() = default;
    explicit AlertAuditCheck(QString state) : state(std::move(state)) {}

    /// Throws JsonError only when `value` is not an object.
    static AlertAuditCheck fromJson(const QJsonValue& value, const QString& path);
    /// "Correct"/"Vague"/"Wrong" when done with a verdict; "Could not check"
    /// when done without one or failed; "Not checked" when skipped; else "Checking…".
    QString chipLabel() const;
    bool operator==(const AlertAuditCheck&) const = default;
};

} // namespace tolvane
