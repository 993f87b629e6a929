/*
 * Merges the error texts and notices of a search answer into status lines. catalog collects the
 * keys of both maps, sorts them and picks the text and error flag for each key. A key without a
 * notice and with an empty error text gives no line.
 */
#include "TolvaneKit/models/sessions/FleetStatusNotice.h"

#include <QtCore/QSet>

#include <algorithm>

namespace tolvane {

QString FleetStatusNotice::labeledMessage(const QString& ownerName) const
{
    return ownerName + QStringLiteral(": ") + message;
}

QList<FleetStatusNotice> FleetStatusNotice::catalog(const QMap<QString, QString>& errors,
                                                    const std::optional<QMap<QString, FleetCatalogNotice>>& notices)
{
    QList<QString> keys = errors.keys();
    // Keys already in errors are skipped, so no machine comes twice. Errors {b, d} with notices
    // {a, b} give b, d, a, which the sort turns into a, b, d.
    if (notices)
        for (auto it = notices->keyBegin(); it != notices->keyEnd(); ++it)
            if (!errors.contains(*it)) keys.append(*it);
    std::sort(keys.begin(), keys.end());

    QList<FleetStatusNotice> lines;
    for (const QString& key : keys) {
        const auto error = errors.constFind(key);
        const bool hasError = error != errors.constEnd() && !error->isEmpty();
        const FleetCatalogNotice* notice = nullptr;
        if (notices) {
            const auto it = notices->constFind(key);
            if (it != notices->constEnd()) notice = &*it;
        }
        if (notice) {
            // Differing texts are joined and count as an error even if the notice reports
            // progress; equal texts are shown once and the notice decides.
            if (hasError && *error != notice->message)
                lines.append({key, *error + QStringLiteral(" \u00b7 ") + notice->message, true});
            else
                lines.append({key, notice->message, !notice->isProgress()});
        } else if (hasError) {
            const bool stillArriving =
                error->startsWith(QLatin1String("This machine is offline or still refreshing.")) ||
                error->startsWith(QLatin1String("No session catalog has been received from this machine yet."));
            // Only an answer without any notices map gets the softer line; with an empty map the
            // same text stays an error.
            if (!notices && stillArriving)
                lines.append(
                    {key, QStringLiteral("Refreshing session list. Previously received sessions remain available."),
                     false});
            else
                lines.append({key, *error, true});
        }
    }
    return lines;
}

} // namespace tolvane
