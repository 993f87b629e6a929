/*
 * Builds the same session list on each run, because every field comes from the row index by
 * remainders and there is no random source. Rows take their titles and folder names from the
 * phrase builder, and the match counter then scans such a list from end to end.
 */
#include "support/BenchFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

namespace tolvane::bench {

namespace {
const char* const fleetWords[] = {"refactor", "the", "session", "rail", "and", "fix", "flaky", "tests", "for",
                                  "deploy",   "pipeline", "add", "dark", "mode", "to", "settings", "migrate", "store"};
const char* const fleetClis[] = {"claude", "codex", "gemini", "opencode", "cursor"};
const char* const fleetMachines[] = {"server", "workstation", "studio-mac", "build-box"};
} // namespace

QString fleetPhrase(int seed, int count)
{
    QStringList parts;
    // Steps of 3 through 18 words repeat after six, so a six-word title has no word twice. Seed 1
    // picks indexes 7, 10, 13, 16, 1, 4. A negative seed could index before the table.
    for (int i = 0; i < count; ++i) parts.append(QString::fromLatin1(fleetWords[(seed * 7 + i * 3) % 18]));
    return parts.join(QLatin1Char(' '));
}

QList<FleetSearchSession> fleetRows(int count)
{
    QList<FleetSearchSession> rows;
    rows.reserve(count);
    const QDateTime base(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        FleetSearchSession::Fields r;
        r.machine = MachineID(QString::fromLatin1(fleetMachines[i % 4]));
        r.machineName = r.machine.rawValue.toUpper();
        r.cli = CLIKind(QString::fromLatin1(fleetClis[i % 5]));
        r.cliName = r.cli.rawValue.toUpper();
        r.sessionID = QStringLiteral("%1-session-%2").arg(r.cli.rawValue).arg(i);
        // Phrases recur every 18 rows; the number keeps titles distinct.
        r.title = fleetPhrase(i, 6) + QStringLiteral(" #%1").arg(i);
        // Shares its remainder with the machine choice, so every live row is on "server".
        r.live = i % 4 == 0;
        r.resumable = true;
        r.cwd = QStringLiteral("/home/owner/projects/%1/module-%2").arg(fleetPhrase(i, 1)).arg(i % 50);
        r.tags = QStringList{QString::fromLatin1(fleetWords[i % 18])};
        // Widened before multiplying, so large counts don't overflow int; row 1 gets 11:53:23.
        r.lastUsedAt = base.addSecs(-qint64(i) * 397).toString(Qt::ISODate);
        if (i % 3 == 0) r.type = SessionType::worker;
        if (i % 4 == 0) r.activity = SessionActivity{SessionActivity::State::working, {}, {}, {}};
        rows.append(FleetSearchSession(std::move(r)));
    }
    return rows;
}

int countMatches(const QList<FleetSearchSession>& rows, const QString& trimmedQuery)
{
    int count = 0;
    for (const FleetSearchSession& row : rows) count += row.matchesTrimmed(trimmedQuery, FleetSearchScope::all) ? 1 : 0;
    return count;
}

} // namespace tolvane::bench
