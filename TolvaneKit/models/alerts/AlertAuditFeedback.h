#pragma once
// The owner's own answer to a grade (key "vesk" of an item), and the body
// that sends one.

#include "TolvaneKit/models/alerts/AlertVerdict.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>

namespace tolvane {

struct AlertAuditFeedback {
    std::optional<AlertVerdict> verdict;
    std::optional<QString> note;
    std::optional<QString> at;

    /// Throws JsonError only when `value` is not an object.
    static AlertAuditFeedback fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const AlertAuditFeedback&) const = default;
};

/// {"verdict", "note"?}: the note only when present (never null).
struct AlertAuditFeedbackRequest {
    AlertVerdict verdict = AlertVerdict::correct;
    std::optional<QString> note;

    AlertAuditFeedbackRequest(AlertVerdict verdict, std::optional<QString> note) : verdict(verdict), note(std::move(note)) {}
    QByteArray toJsonBytes() const;
    bool operator==(const AlertAuditFeedbackRequest&) const = default;
};

} // namespace tolvane
