/*
 * Converts a CLI's command list, with the server's notes about its origin and freshness, between
 * JSON and the typed answer. Nearly everything is optional and stays absent when not sent, so
 * writing an answer back does not invent keys. Each command and the nested short scan go through
 * their own converters, and errors carry the key path handed down.
 */
#include "TolvaneKit/models/cli/CLICommandsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLICommandsResponse::ShortScan CLICommandsResponse::ShortScan::fromJson(const QJsonValue& value,
                                                                        const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position, so the order must follow the declarations of at and count.
    return {r.optional<QString>(u"at"), r.optional<qint64>(u"count")};
}

QJsonObject CLICommandsResponse::ShortScan::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("at"), at);
    w.setOptional(QStringLiteral("count"), count);
    return w.toObject();
}

bool CLICommandsResponse::isCurated() const
{
    // An absent origin compares unequal to the text, so it needs no check of its own and counts as
    // not curated.
    return origin == QStringLiteral("static");
}

CLICommandsResponse CLICommandsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLICommandsResponse response;
    response.ok = r.optional<bool>(u"ok");
    // Kept as sent and not compared with the number of commands decoded below.
    response.count = r.optional<qint64>(u"count");
    response.cli = r.optional<QString>(u"cli");
    response.machine = r.optional<QString>(u"machine");
    response.origin = r.optional<QString>(u"origin");
    response.stale = r.optional<bool>(u"stale");
    response.refreshing = r.optional<bool>(u"refreshing");
    response.scannedAt = r.optional<QString>(u"scannedAt");
    response.borrowedFrom = r.optional<QString>(u"borrowedFrom");
    response.reason = r.optional<QString>(u"reason");
    response.lastShortScan = r.optional<ShortScan>(u"lastShortScan");
    response.commands = r.required<QList<CLICommand>>(u"commands");
    return response;
}

QJsonObject CLICommandsResponse::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("count"), count);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("origin"), origin);
    w.setOptional(QStringLiteral("stale"), stale);
    w.setOptional(QStringLiteral("refreshing"), refreshing);
    w.setOptional(QStringLiteral("scannedAt"), scannedAt);
    w.setOptional(QStringLiteral("borrowedFrom"), borrowedFrom);
    w.setOptional(QStringLiteral("reason"), reason);
    w.setOptional(QStringLiteral("lastShortScan"), lastShortScan);
    // Written even when the list is empty, because fromJson fails without this key.
    w.set(QStringLiteral("commands"), json::ObjectWriter::encode(commands));
    return w.toObject();
}

} // namespace tolvane
