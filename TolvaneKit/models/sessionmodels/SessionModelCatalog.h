#pragma once
// The whole model state of one running session, as "/api/home/session-models"
// answers it. Strict: a malformed current model, group, option, list or text
// fails the catalogue; only "switch" and "effortReason" are lenient (a value
// that cannot be read is no value).

#include "TolvaneKit/models/sessionmodels/SessionModelApplyResponse.h"
#include "TolvaneKit/models/sessionmodels/SessionModelGroup.h"
#include "TolvaneKit/models/sessionmodels/SessionModelMode.h"
#include "TolvaneKit/models/sessionmodels/SessionModelRef.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionModelCatalog {
    bool ok = true;
    std::optional<SessionModelRef> current;
    bool switchable = false;
    std::optional<QString> reason;
    SessionModelMode mode = SessionModelMode::none;
    QList<SessionModelGroup> groups;
    QStringList favorites;
    QStringList recent;
    std::optional<QString> effort;
    std::optional<QString> effortDefault;
    QStringList effortOptions;
    SessionEffortMode effortMode = SessionEffortMode::none;
    std::optional<SessionModelApplyResponse> switchJob;
    std::optional<QString> effortReason;

    static SessionModelCatalog fromJson(const QJsonValue& value, const QString& path);

    /// Every option of every group, in order; an id in two groups is listed twice.
    QList<SessionModelOption> allModels() const;
    /// `effort`, else `effortDefault`.
    std::optional<QString> selectedEffort() const;
    bool operator==(const SessionModelCatalog&) const = default;
};

} // namespace tolvane
