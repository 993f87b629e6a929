/*
 * Builds the request body for a clean-up, and reads the answer into lists from which a
 * confirmation line is worded. Both encodings of the request come from one writer, so a field
 * added there reaches both. The answer types read and write the same keys, so a renamed key has to
 * change in both directions. The wording is layered: the confirmation asks for the skipped clause,
 * which in turn counts the skips by reason, and nothing is cached between calls.
 */
#include "TolvaneKit/models/organizer/SessionTagCleanup.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

namespace tolvane {

namespace {

json::ObjectWriter cleanupWriter(const SessionTagCleanupRequest& request)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), QStringLiteral("cleanup"));
    std::visit(
        [&w](const auto& target) {
            using T = std::decay_t<decltype(target)>;
            // The test has to be made at compile time, because each alternative has different
            // members and the other branches would not compile for it. The last branch takes every
            // remaining type, so a new alternative needs its own branch or it would be sent as the
            // "workers" scope.
            if constexpr (std::is_same_v<T, SessionTagCleanupTarget::Parent>) {
                w.set(QStringLiteral("parent"), target.identity.toJson());
            } else if constexpr (std::is_same_v<T, SessionTagCleanupTarget::Sessions>) {
                // An empty list of identities still sets "sessions", as an empty array, so the
                // request never turns into another kind of target.
                QJsonArray list;
                for (const SessionTagIdentity& identity : target.identities) list.append(identity.toJson());
                w.set(QStringLiteral("sessions"), list);
            } else {
                w.set(QStringLiteral("scope"), QStringLiteral("workers"));
            }
        },
        request.target.value);
    if (request.dryRun) w.set(QStringLiteral("dryRun"), true);
    return w;
}

} // namespace

QJsonObject SessionTagCleanupRequest::toJson() const
{
    return cleanupWriter(*this).toObject();
}

QByteArray SessionTagCleanupRequest::toBytes() const
{
    return cleanupWriter(*this).toOrderedBytes();
}

SessionTagCleanupItem SessionTagCleanupItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagCleanupItem item;
    item.machine = r.optional<QString>(u"machine");
    item.cli = r.optional<QString>(u"cli");
    item.id = r.optional<QString>(u"id");
    item.title = r.optional<QString>(u"title");
    item.status = r.optional<QString>(u"status");
    item.keep = r.optional<bool>(u"keep");
    return item;
}

QJsonObject SessionTagCleanupItem::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("status"), status);
    w.setOptional(QStringLiteral("keep"), keep);
    return w.toObject();
}

SessionTagCleanupSkip SessionTagCleanupSkip::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagCleanupSkip skip;
    skip.machine = r.optional<QString>(u"machine");
    skip.cli = r.optional<QString>(u"cli");
    skip.id = r.optional<QString>(u"id");
    // The reason is the one required field, since the counts and the skipped clause sort skips by
    // it alone.
    skip.reason = r.required<QString>(u"reason");
    skip.detail = r.optional<QString>(u"detail");
    return skip;
}

QJsonObject SessionTagCleanupSkip::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.set(QStringLiteral("reason"), reason);
    w.setOptional(QStringLiteral("detail"), detail);
    return w.toObject();
}

SessionTagCleanupResult SessionTagCleanupResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagCleanupResult result;
    result.ok = r.value<bool>(u"ok", true);
    // The two lists stay optional, so an answer without one remains distinct from an answer with
    // an empty one; a missing "skipped" simply becomes an empty list.
    result.selected = r.optional<QList<SessionTagCleanupItem>>(u"selected");
    result.released = r.optional<QList<SessionTagCleanupItem>>(u"released");
    result.skipped = r.value<QList<SessionTagCleanupSkip>>(u"skipped", {});
    result.note = r.optional<QString>(u"note");
    return result;
}

QJsonObject SessionTagCleanupResult::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("selected"), selected);
    w.setOptional(QStringLiteral("released"), released);
    w.set(QStringLiteral("skipped"), json::ObjectWriter::encode(skipped));
    w.setOptional(QStringLiteral("note"), note);
    return w.toObject();
}

qsizetype SessionTagCleanupResult::stillWorking() const
{
    qsizetype n = 0;
    for (const SessionTagCleanupSkip& skip : skipped) n += skip.reason == QLatin1String("still_working") ? 1 : 0;
    return n;
}

qsizetype SessionTagCleanupResult::kept() const
{
    qsizetype n = 0;
    for (const SessionTagCleanupSkip& skip : skipped) n += skip.reason == QLatin1String("keep") ? 1 : 0;
    return n;
}

std::optional<QString> SessionTagCleanupResult::skippedClause() const
{
    const qsizetype working = stillWorking();
    const qsizetype keep = kept();
    // Each skip has one reason, so the two counts never overlap and the remainder cannot be
    // negative: four skips with one "still_working" and two "keep" leave 4 - 1 - 2 = 1 other.
    const qsizetype other = skipped.size() - working - keep;
    QStringList parts;
    if (working >= 1) parts.append(QString::number(working) + QStringLiteral(" still working"));
    if (keep >= 1) parts.append(QString::number(keep) + QStringLiteral(" kept"));
    if (other >= 1) parts.append(QString::number(other) + QStringLiteral(" other"));
    if (parts.isEmpty()) return std::nullopt;
    if (parts.size() == 1) return parts.first();
    // The last part is taken off before the join, so that "and" stands only before it: two parts
    // give "1 still working and 2 kept", with no comma.
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString SessionTagCleanupResult::confirmText() const
{
    const std::optional<QString> clause = skippedClause();
    // The count comes from the selected list, not the released one; a missing list counts as zero,
    // like an empty one.
    const qsizetype count = selected ? selected->size() : 0;
    if (count >= 1) {
        QString text = QStringLiteral("Clean up %1 finished worker%2?")
                           .arg(count)
                           .arg(count == 1 ? QString() : QStringLiteral("s"));
        // With three selected and two kept this reads "Clean up 3 finished workers? 2 kept will be
        // skipped."
        if (clause) text += QLatin1Char(' ') + *clause + QStringLiteral(" will be skipped.");
        return text;
    }
    QString text = QStringLiteral("No finished workers to clean up");
    if (clause) text += QStringLiteral(" \u2014 ") + *clause;
    return text + QLatin1Char('.');
}

} // namespace tolvane
