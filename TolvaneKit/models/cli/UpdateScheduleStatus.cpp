/*
 * Reads the update schedule and builds the lines shown for its last and next run. Times are stored
 * as received and parsed by readTimestamp() only when a line is built, so an unreadable time does
 * not fail fromJson(). eastern() then formats the instant in the fixed zone(); the stored timeZone
 * and hour play no part in the lines.
 */
#include "TolvaneKit/models/cli/UpdateScheduleStatus.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

namespace tolvane {

qint64 UpdateScheduleStatus::LastRun::failedCount() const
{
    // The number and "failed" must fill a whole part: "3 updated, 2 failed" gives 2, but "2 failed
    // to start" gives 0.
    static const QRegularExpression pattern(QStringLiteral("(?:^|, )([0-9]+) failed(?:$|, )"));
    const QRegularExpressionMatch match = pattern.match(summary);
    if (!match.hasMatch()) return 0;
    return CLIVersionCompare::parseInteger(match.capturedView(1)).value_or(0);
}

UpdateScheduleStatus::LastRun UpdateScheduleStatus::LastRun::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    LastRun run;
    run.at = r.required<QString>(u"at");
    run.operationId = r.optional<QString>(u"operationId");
    run.outcome = r.required<QString>(u"outcome");
    run.summary = r.required<QString>(u"summary");
    return run;
}

const QTimeZone& UpdateScheduleStatus::zone()
{
    static const QTimeZone eastern(QByteArrayLiteral("America/New_York"));
    return eastern;
}

QString UpdateScheduleStatus::eastern(const QDateTime& instant)
{
    const QLocale locale(QStringLiteral("en_US"));
    // en_US medium date ("Jan 5, 2026") and short time ("3:04 PM").
    const QDateTime local = instant.toTimeZone(zone());
    // For example, 20:04 UTC on 5 January 2026 becomes "Jan 5, 2026, 3:04 PM"; the offset follows
    // the date, five hours in winter and four in summer.
    QString text = locale.toString(local, QStringLiteral("MMM d, yyyy, h:mm AP"));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

std::optional<QDateTime> UpdateScheduleStatus::readTimestamp(const QString& text)
{
    // Full date, "T", full time, optional fraction, then "Z" or an offset.
    static const QRegularExpression internet(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    // Checked before parsing because Qt's ISO parser also accepts text without a zone and takes it
    // as local time, which would make the result depend on the machine.
    if (!internet.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks only digits and layout, so "2026-13-01T00:00:00Z" gets past it and is
    // turned away here for its month.
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toUTC();
}

QString UpdateScheduleStatus::lastRunLine() const
{
    if (!lastRun) return QStringLiteral("Never run yet");
    const std::optional<QDateTime> at = readTimestamp(lastRun->at);
    const QString time = at ? eastern(*at) : lastRun->at;
    return QStringLiteral("Last run: ") + time + QStringLiteral(" \u2014 ") + lastRun->summary;
}

std::optional<QString> UpdateScheduleStatus::nextRunLine() const
{
    if (!enabled || !nextRunAt) return std::nullopt;
    const std::optional<QDateTime> next = readTimestamp(*nextRunAt);
    // Unlike lastRunLine(), there is no fallback to the raw text: an unreadable time drops the
    // whole line.
    if (!next) return std::nullopt;
    return QStringLiteral("Next run: ") + eastern(*next);
}

UpdateScheduleStatus UpdateScheduleStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    UpdateScheduleStatus status;
    status.ok = r.optional<bool>(u"ok");
    status.enabled = r.required<bool>(u"enabled");
    status.hour = r.required<qint64>(u"hour");
    status.timeZone = r.optional<QString>(u"timeZone");
    status.nextRunAt = r.optional<QString>(u"nextRunAt");
    // The run is optional as a whole, but once present its own required keys apply: a lastRun
    // without "at" fails the entire status.
    if (r.has(u"lastRun")) status.lastRun = LastRun::fromJson(r.raw(u"lastRun"), r.pathOf(u"lastRun"));
    return status;
}

} // namespace tolvane
