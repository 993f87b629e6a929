/*
 * Reads the restore history from JSON and turns one event into the entry shown to the owner.
 * ContinuityHistoryItem::make first settles the time and the machine name, then splits on the
 * event's kind: a CLI update gives a single row, a restore gives one row per session and a count
 * in the title. Both branches take their wording from the shared outcome table, and codes it lacks
 * are still shown in readable form. Tones and version text follow ContinuityRowPresentation.
 */
#include "TolvaneKit/models/continuity/ContinuityHistory.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

using Tone = ContinuityRowPresentation::Tone;

ContinuityHistoryEvent::Row ContinuityHistoryEvent::Row::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Row row;
    row.cli = r.optional<QString>(u"cli");
    row.id = r.optional<QString>(u"id");
    row.title = r.optional<QString>(u"title");
    row.outcome = r.optional<QString>(u"outcome");
    row.reason = r.optional<QString>(u"reason");
    return row;
}

ContinuityHistoryEvent::Notice ContinuityHistoryEvent::Notice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Notice n;
    n.text = r.optional<QString>(u"text");
    n.sent = r.optional<bool>(u"sent");
    return n;
}

ContinuityHistoryEvent ContinuityHistoryEvent::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ContinuityHistoryEvent e;
    // One flat struct serves both kinds of event. ContinuityHistoryItem::make uses "trigger",
    // "sessions" and "notice" for restores, and the event's own "cli", "id", "title", "outcome"
    // and "toVersion" for CLI updates.
    e.kind = r.optional<QString>(u"kind");
    e.eventId = r.optional<QString>(u"eventId");
    e.machine = r.optional<QString>(u"machine");
    e.trigger = r.optional<QString>(u"trigger");
    e.receivedAt = r.optional<QString>(u"receivedAt");
    e.at = r.optional<QString>(u"at");
    e.finishedAt = r.optional<QString>(u"finishedAt");
    e.createdAt = r.optional<QString>(u"createdAt");
    e.sessions = r.optional<QList<Row>>(u"sessions");
    e.notice = r.optional<Notice>(u"notice");
    e.cli = r.optional<QString>(u"cli");
    e.id = r.optional<QString>(u"id");
    e.title = r.optional<QString>(u"title");
    e.outcome = r.optional<QString>(u"outcome");
    e.toVersion = r.optional<QString>(u"toVersion");
    return e;
}

ContinuityHistoryResponse ContinuityHistoryResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // An empty history has to arrive as an empty list; a missing "events" is a failed read, not an
    // empty history.
    return ContinuityHistoryResponse{r.required<QList<ContinuityHistoryEvent>>(u"events")};
}

const QHash<QString, QString>& ContinuityHistoryItem::outcomes()
{
    // Built on the first call and kept for the life of the program, so the returned reference and
    // iterators into it stay valid. "pending" and "pending_update" are separate entries because a
    // restore and an update word the same wait differently.
    static const QHash<QString, QString> table{
        {QStringLiteral("restored"), QStringLiteral("Reopened")},
        {QStringLiteral("already_live"), QStringLiteral("Already open")},
        {QStringLiteral("failed"), QStringLiteral("Couldn't reopen")},
        {QStringLiteral("skipped"), QStringLiteral("Not reopened")},
        {QStringLiteral("pending"), QStringLiteral("Waiting")},
        {QStringLiteral("restarted"), QStringLiteral("Restarted on the new version")},
        {QStringLiteral("current"), QStringLiteral("Already on the new version")},
        {QStringLiteral("gone"), QStringLiteral("Closed before the update")},
        {QStringLiteral("kept"), QStringLiteral("Kept on current version")},
        {QStringLiteral("pending_update"), QStringLiteral("Update pending")},
        {QStringLiteral("paused"), QStringLiteral("Updates paused after repeated failures")},
    };
    return table;
}

const QHash<QString, QString>& ContinuityHistoryItem::triggers()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("owner_restart"), QStringLiteral("After a restart")},
        {QStringLiteral("manual_retry"), QStringLiteral("Retry")},
        {QStringLiteral("reboot"), QStringLiteral("After a reboot")},
        {QStringLiteral("local_fallback"), QStringLiteral("After a restart (machine restored it)")},
    };
    return table;
}

namespace {

// A code missing from the table is shown with its underscores as spaces, so "timed_out" becomes
// "timed out". A new server code therefore needs no change here to be readable, and an empty code
// gives an empty label.
QString historyOutcomeLabel(const QString& code)
{
    const auto& table = ContinuityHistoryItem::outcomes();
    if (const auto it = table.constFind(code); it != table.constEnd()) return *it;
    QString spaced = code;
    return spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Keeps the first 8 characters of the id: "abc" and "0123456789" give "abc 01234567". A missing
// part counts as empty, but the space between them stays.
QString historyShortName(const std::optional<QString>& cli, const std::optional<QString>& id)
{
    return cli.value_or(QString()) + QLatin1Char(' ') + id.value_or(QString()).left(8);
}

std::optional<QDateTime> historyTime(const ContinuityHistoryEvent& e)
{
    // The first field that is present decides, in this order. If its text cannot be read as a
    // time, the event has no time; the later fields are not tried.
    const std::optional<QString>* chosen = nullptr;
    for (const std::optional<QString>* field : {&e.receivedAt, &e.at, &e.finishedAt, &e.createdAt})
        if (field->has_value()) {
            chosen = field;
            break;
        }
    if (!chosen) return std::nullopt;
    const QString& text = **chosen;
    // Internet date-times only: a date, "T", a time with seconds, a zone.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    // Checked before parsing because Qt's ISO parser accepts more than this shape: a text without
    // a zone, for one, would be taken as local time.
    if (!shape.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The shape checks digits, not ranges, so a month of 13 gets past it and is stopped here.
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

} // namespace

ContinuityHistoryItem ContinuityHistoryItem::make(const ContinuityHistoryEvent& e)
{
    ContinuityHistoryItem item;
    item.at = historyTime(e);
    const QString machineLabel = ContinuityRowPresentation::machineName(e.machine.value_or(QString()));
    if (e.kind.value_or(QStringLiteral("restore")) == QLatin1String("update_restart")) {
        const QString outcome = e.outcome.value_or(QString());
        // An update's "pending" is swapped for "pending_update" before the lookup, so it reads
        // "Update pending" and not the restore wording "Waiting". The tone below still tests the
        // original code.
        const QString label =
            historyOutcomeLabel(outcome == QLatin1String("pending") ? QStringLiteral("pending_update") : outcome);
        // Outcomes not named below, such as "kept", "gone" or "paused", stay muted: they are
        // neither a success nor an error.
        Tone tone = Tone::muted;
        if (outcome == QLatin1String("failed")) tone = Tone::error;
        else if (outcome == QLatin1String("restarted") || outcome == QLatin1String("current")) tone = Tone::ok;
        const QString name = e.title ? *e.title : historyShortName(e.cli, e.id);
        item.title = QStringLiteral("CLI update on ") + machineLabel + QStringLiteral(" · ") + e.cli.value_or(QString());
        // An empty version is skipped, or the title would end in "(v)". A toVersion of "v1.2.0"
        // adds " (v1.2.0)", with a single "v".
        if (e.toVersion && !e.toVersion->isEmpty())
            item.title += QStringLiteral(" (v") + ContinuityRowPresentation::bareVersion(*e.toVersion) + QLatin1Char(')');
        item.rows = {Row{name, label, tone}};
        return item;
    }
    int reopened = 0;
    for (const ContinuityHistoryEvent::Row& r : e.sessions.value_or(QList<ContinuityHistoryEvent::Row>())) {
        Row row;
        // A title that merely repeats the id is no real name, so the short form replaces it. A
        // title that comes without an id is kept, as there is nothing to compare it with.
        row.name = r.title && (!r.id || *r.title != *r.id) ? *r.title : historyShortName(r.cli, r.id);
        const QString outcome = r.outcome.value_or(QString());
        row.text = historyOutcomeLabel(outcome);
        // The reason is added for these two outcomes alone: "failed" with "no_space" reads
        // "Couldn't reopen — no space".
        if ((outcome == QLatin1String("failed") || outcome == QLatin1String("skipped")) && r.reason) {
            QString reason = *r.reason;
            row.text += QStringLiteral(" — ") + reason.replace(QLatin1Char('_'), QLatin1Char(' '));
        }
        if (outcome == QLatin1String("failed")) row.tone = Tone::error;
        else if (outcome == QLatin1String("restored") || outcome == QLatin1String("already_live")) row.tone = Tone::ok;
        // Counts by tone, so the tone must be set first, and a session that was already open
        // counts as reopened. The outcomes "restored", "already_live" and "failed" give "2 of 3
        // reopened".
        if (row.tone == Tone::ok) ++reopened;
        item.rows.append(row);
    }
    // A missing session list and an empty one both end here without rows, which avoids "0 of 0
    // reopened".
    const QString summary = item.rows.isEmpty()
        ? QStringLiteral("nothing to reopen")
        : QStringLiteral("%1 of %2 reopened").arg(reopened).arg(item.rows.size());
    const auto& openings = triggers();
    // A missing trigger and an unknown one both come out as the end iterator, and the title then
    // opens with "Restore". A known one gives, for example, "After a reboot on <name> · 2 of 3
    // reopened".
    const auto opening = e.trigger ? openings.constFind(*e.trigger) : openings.constEnd();
    item.title = (opening != openings.constEnd() ? *opening : QStringLiteral("Restore")) + QStringLiteral(" on ") +
        machineLabel + QStringLiteral(" · ") + summary;
    // An empty notice text is treated as no notice, and whether the notice was sent is not
    // considered.
    if (e.notice && e.notice->text && !e.notice->text->isEmpty()) item.notice = e.notice->text;
    return item;
}

} // namespace tolvane
