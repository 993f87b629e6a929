/*
 * Collects the times of a page's opening steps as offsets from a creation time and formats them as
 * a log line.
 */
#include "TolvaneKit/models/pages/PageOpenTiming.h"

namespace tolvane {

void PageOpenTiming::mark(const QString& name, qint64 nowMs)
{
    if (marks.contains(name)) return;
    marks.insert(name, nowMs - createdMs);
}

QString PageOpenTiming::line() const
{
    QString out = QStringLiteral("page-open timing path=") + path + QStringLiteral(" warm=") +
                  (warm ? QStringLiteral("yes") : QStringLiteral("no"));
    // This list fixes the print order, which the sorted map would not keep; marks under other
    // names are not printed.
    for (const char* name : {"start", "ticket", "nav", "commit", "finish"}) {
        const QString key = QString::fromLatin1(name);
        out += QLatin1Char(' ') + key + QStringLiteral("_ms=") +
               (marks.contains(key) ? QString::number(marks.value(key)) : QStringLiteral("-"));
    }
    return out;
}

} // namespace tolvane
