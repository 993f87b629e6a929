#pragma once
// Which grades the alert list asks for: "All", "Vague" or "Wrong" (the raw
// value is also the filter button's title).

#include "TolvaneKit/models/alerts/AlertVerdict.h"

namespace tolvane {

enum class AlertFilter { all, vague, wrong };

namespace AlertFilterNames {

QString rawValue(AlertFilter filter);
/// Exactly "All", "Vague" or "Wrong"; none otherwise.
std::optional<AlertFilter> fromRaw(QStringView text);
/// The verdict sent with a list request: none for `all`.
std::optional<AlertVerdict> verdict(AlertFilter filter);
/// all, vague, wrong.
const QList<AlertFilter>& allCases();

} // namespace AlertFilterNames
} // namespace tolvane
