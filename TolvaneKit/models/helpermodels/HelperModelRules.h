#pragma once
// The pure rules of the helper model list: helper order (ranked rows first by
// rank then priority, then unranked rows by priority; a stable sort), the
// "flash" rows that form the ordered helper list, whether a row is the last
// enabled one, the add sheet's search, grouping and id checks, and the texts
// of a failed add or reorder. No state, no network, no logging.

#include "TolvaneKit/models/helpermodels/HelperAddChoice.h"
#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <optional>

namespace tolvane::HelperModelRules {

inline constexpr int maxModelIDLength = 120;
inline constexpr int maxLabelCharacters = 60;
/// Shown under an id the sheet refuses (names six of the nine marks it accepts).
inline const QString invalidIDHint = QStringLiteral("Use letters, numbers, and . _ : / @ - only.");

QList<HelperModelRow> sortedAllRows(const QList<HelperModelRow>& rows);
/// The rows whose tier is exactly "flash", in helper order.
QList<HelperModelRow> sortedFlashRows(const QList<HelperModelRow>& rows);
/// True only for an enabled row when no enabled "flash" row of another key exists.
bool isLastEnabled(const HelperModelRow& row, const QList<HelperModelRow>& rows);

/// The choices whose CLI or some model matches the trimmed `query` (a blank
/// query keeps everything); each kept with its matching models, best first.
QList<HelperAddChoice> filterAddChoices(const QList<HelperAddChoice>& choices, const QString& query);

struct ModelGroup {
    std::optional<QString> group;
    QList<HelperAddChoice::Model> models;
    friend bool operator==(const ModelGroup&, const ModelGroup&) = default;
};
/// One pair per trimmed group in first-appearance order when two or more
/// named groups exist; otherwise one unnamed pair with every model.
QList<ModelGroup> groupedModels(const QList<HelperAddChoice::Model>& models);

/// The trimmed typed id when not empty, else the picked id unchanged.
QString chosenID(const QString& typed, const QString& picked);
/// The trimmed name cut to 60 user-perceived characters; blank: none.
std::optional<QString> label(const QString& text);
/// Not empty, at most 120 characters, only ASCII letters, digits and . _ : / @ - ~ [ ].
bool isValidModelID(const QString& id);

/// The top-level non-empty "error" text of a JSON object body.
std::optional<QString> serverMessage(const QString& body);
/// "That model is already in the list." for 409, else "Could not add: " + why.
QString addError(const std::exception_ptr& error);
/// "Could not save order: " + the server's message or the error's text.
QString reorderError(const std::exception_ptr& error);

} // namespace tolvane::HelperModelRules
