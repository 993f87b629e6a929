#pragma once
// The checker's grade of an alert, as the server writes it ("correct",
// "vague", "wrong"; exact and case-sensitive).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace tolvane {

enum class AlertVerdict { correct, vague, wrong };

namespace AlertVerdictNames {

/// The wire value.
QString rawValue(AlertVerdict verdict);
/// Exactly one of the three wire values; none for any other text.
std::optional<AlertVerdict> fromRaw(QStringView text);
/// The wire value with its first letter upper-cased ("Correct", ...).
QString label(AlertVerdict verdict);
/// correct, vague, wrong.
const QList<AlertVerdict>& allCases();

} // namespace AlertVerdictNames
} // namespace tolvane
