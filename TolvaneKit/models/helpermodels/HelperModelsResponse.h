#pragma once
// The answer of GET and PUT "/api/home/orchestration-models": the helper
// model rows, the candidates of the CLI lookup model, the lookup model in
// force, the models that can be added and the hidden ones. "models" and
// "lookupChoices" are required; one element that does not decode fails the
// answer. "addChoices" absent stays absent (not the same as empty).

#include "TolvaneKit/models/helpermodels/HelperAddChoice.h"
#include "TolvaneKit/models/helpermodels/HelperModelChoice.h"
#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct HelperModelsResponse {
    QList<HelperModelRow> models;
    QList<HelperModelRow> lookupChoices;
    std::optional<HelperModelChoice> lookupModel;
    std::optional<QList<HelperAddChoice>> addChoices;
    /// Absent reads as empty.
    QList<HelperUnavailableRow> unavailable;

    static HelperModelsResponse fromJson(const QJsonValue& value, const QString& path = {});
};

/// The body of the PUT that sets the lookup model: {"lookupModel": id}, the
/// key always present; the empty id asks for the best available model.
struct LookupModelBody {
    QString lookupModel;
    QByteArray toJsonBytes() const;
};

} // namespace tolvane
