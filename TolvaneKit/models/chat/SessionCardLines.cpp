/*
 * Builds the text parts of a session card, leaving out values that are absent or empty.
 */
#include "TolvaneKit/models/chat/SessionCardLines.h"

#include <QtCore/QStringList>

namespace tolvane::SessionCardLines {

QPair<QString, std::optional<QString>> cliModel(const QString& cli, const std::optional<QString>& model)
{
    std::optional<QString> cleaned;
    if (model) {
        const QString trimmed = model->trimmed();
        if (!trimmed.isEmpty()) cleaned = trimmed;
    }
    return {cli, cleaned};
}

// Separators come from the join, so a dropped part leaves none behind: "idle", an empty machine
// and "5m" give "idle · 5m".
QString status(const std::optional<QString>& status, const std::optional<QString>& machine,
               const std::optional<QString>& age)
{
    QStringList parts;
    for (const auto& part : {status, machine, age})
        if (part && !part->isEmpty()) parts << *part;
    return parts.join(QStringLiteral(" · "));
}

} // namespace tolvane::SessionCardLines
