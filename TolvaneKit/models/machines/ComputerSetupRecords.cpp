/*
 * Writes the small JSON bodies sent while adding a computer and decodes the answers for setup,
 * session listing and removal. The writers take plain values and keep no state. The decoders
 * mostly carry absence through to the caller as an unset optional; just the session list and the
 * cleaned flag are given a default here.
 */
#include "TolvaneKit/models/machines/ComputerSetupRecords.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QByteArray SetupTicketBody::toBytes(const QString& name)
{
    return json::ObjectWriter().set(QStringLiteral("name"), name).toOrderedBytes();
}

QByteArray SetupQRBody::toBytes(const QString& ticket, const QString& kind, const QString& name)
{
    // The order of the set calls is the order of the keys in the bytes, which the header promises,
    // so keep it when adding a member.
    return json::ObjectWriter()
        .set(QStringLiteral("ticket"), ticket)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("name"), name)
        .toOrderedBytes();
}

QByteArray SetupStatusBody::toBytes(const QString& shortCode)
{
    return json::ObjectWriter().set(QStringLiteral("shortCode"), shortCode).toOrderedBytes();
}

SetupTicketAnswer SetupTicketAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: the four text members share one type, so a swapped pair would compile
    // and mix up their values.
    return {r.optional<bool>(u"ok"), r.optional<QString>(u"ticket"), r.optional<QString>(u"shortCode"),
            r.optional<QString>(u"addUrl"), r.optional<QString>(u"error")};
}

SetupStatusAnswer SetupStatusAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // A missing state stays unset here; whoever reads the answer has to apply the "waiting"
    // default.
    return {r.optional<bool>(u"ok"), r.optional<QString>(u"state"), r.optional<QString>(u"message"),
            r.optional<QString>(u"name"), r.optional<QString>(u"error")};
}

RemovalSession RemovalSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id"),
            r.optional<QString>(u"title")};
}

RemovalSessionsAnswer RemovalSessionsAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RemovalSessionsAnswer answer;
    answer.ok = r.optional<bool>(u"ok");
    // A missing list and an empty one look the same afterwards, so ok and error are kept beside it
    // to tell a refusal from a machine without sessions.
    answer.sessions = r.optional<QList<RemovalSession>>(u"sessions").value_or(QList<RemovalSession>());
    answer.error = r.optional<QString>(u"error");
    return answer;
}

SetupRemoveAnswer SetupRemoveAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SetupRemoveAnswer answer;
    answer.ok = r.optional<bool>(u"ok");
    answer.error = r.optional<QString>(u"error");
    // Unlike ok, which keeps "not said" apart from false, this flag folds the two together, so
    // true means the answer said so explicitly.
    answer.pcCleaned = r.optional<bool>(u"pcCleaned").value_or(false);
    answer.note = r.optional<QString>(u"note");
    answer.tailscaleFollowUp = r.optional<QString>(u"tailscaleFollowUp");
    return answer;
}

} // namespace tolvane
