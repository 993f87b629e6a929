#pragma once
// When each step of one page's open happened, in milliseconds since the
// viewer was made, rendered as one log line when the page finishes loading:
// "DROVANIX page-open timing path=direct warm=no start_ms=0 ticket_ms=1
// nav_ms=- commit_ms=- finish_ms=-". A mark keeps its first value. Pure value:
// the times are handed in (the viewer reads its clock).

#include <QtCore/QMap>
#include <QtCore/QString>

namespace tolvane {

struct PageOpenTiming {
    qint64 createdMs = 0;
    QMap<QString, qint64> marks;
    QString path = QStringLiteral("direct");
    bool warm = false;

    /// Records `nowMs - createdMs` under `name` unless it is marked already.
    void mark(const QString& name, qint64 nowMs);
    /// The line without the "DROVANIX " prefix (the logger adds it).
    QString line() const;
};

} // namespace tolvane
