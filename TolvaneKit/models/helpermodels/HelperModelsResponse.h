#pragma once
// The answer of GET and PUT "/api/home/orchestration-models": the helper
// model rows, the candidates of the CLI lookup model and the lookup model in
// force. "models" and "lookupChoices" are required; a row that does not
// decode fails the answer.

#include "TolvaneKit/models/helpermodels/HelperModelChoice.h"
#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct HelperModelsResponse {
    QList<HelperModelRow> models;
    QList<HelperModelRow> lookupChoices;
    std::optional<HelperModelChoice> lookupModel;
    std::optional<QList<HelperModelRow>> addChoices;
    std::optional<QJsonValue> unavailable;

    static HelperModelsResponse fromJson(const QJsonValue& value, const QString& path = {});
};

/// The body of the PUT that sets the lookup model: {"lookupModel": id}, the
/// key always present; the empty id asks for the best available model.
struct LookupModelBody {
    QString lookupModel;
    QByteArray toJsonBytes() const;
};

} // namespace tolvane
