/*
 * Turns the bodies of the Google connection writes into JSON bytes and reads requests and answers
 * back into plain structs. Each reader wraps the value and its path in an ObjectReader and takes
 * typed keys from it; each writer fills an ObjectWriter and returns its bytes. Nothing is shared
 * between calls, and a caller reads the client reply first and then asks it for the resolved
 * client.
 */
#include "TolvaneKit/models/connections/GoogleConnectionRequests.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

QByteArray GoogleClientBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("clientId"), clientId);
    w.set(QStringLiteral("clientSecret"), clientSecret);
    return w.toOrderedBytes();
}

GoogleClientReply GoogleClientReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleClientReply reply;
    reply.ok = r.required<bool>(u"ok");
    reply.error = r.optional<QString>(u"error");
    reply.clientConfigured = r.optional<bool>(u"clientConfigured");
    reply.clientId = r.optional<QString>(u"clientId");
    reply.google = r.optional<ConnectionsGoogleClient>(u"google");
    return reply;
}

// The nested object wins because it can also carry a redirect address. Without it,
// clientConfigured true and clientId "abc" give a client of true, "abc" and no redirect. A
// clientId alone gives none, since nothing then says whether the client is configured.
std::optional<ConnectionsGoogleClient> GoogleClientReply::resolvedClient() const
{
    if (google) return google;
    if (clientConfigured) return ConnectionsGoogleClient{*clientConfigured, clientId, std::nullopt};
    return std::nullopt;
}

GoogleConnectStartRequest GoogleConnectStartRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Both keys must be present here; the struct's "native" default serves only requests built in
    // code.
    return GoogleConnectStartRequest{r.required<QStringList>(u"services"), r.required<QString>(u"returnTo")};
}

QByteArray GoogleConnectStartRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("services"), QJsonArray::fromStringList(services));
    w.set(QStringLiteral("returnTo"), returnTo);
    return w.toOrderedBytes();
}

GoogleConnectStartResponse GoogleConnectStartResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleConnectStartResponse a;
    // An answer that holds just an address counts as a success, so "ok" may be left out.
    a.ok = r.value<bool>(u"ok", true);
    // Both spellings of the address are kept apart, and resolvedAuthURL() picks between them.
    a.authUrl = r.optional<QString>(u"authUrl");
    a.url = r.optional<QString>(u"url");
    a.error = r.optional<QString>(u"error");
    return a;
}

GoogleDisconnectRequest GoogleDisconnectRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return GoogleDisconnectRequest{r.required<QString>(u"email")};
}

QByteArray GoogleDisconnectRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("email"), email);
    return w.toOrderedBytes();
}

GoogleDisconnectResponse GoogleDisconnectResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return GoogleDisconnectResponse{r.required<bool>(u"ok"), r.optional<QString>(u"error")};
}

GoogleCloudRepairResponse GoogleCloudRepairResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleCloudRepairResponse a;
    a.ok = r.value<bool>(u"ok", false);
    a.repaired = r.value<bool>(u"repaired", false);
    a.alreadySignedIn = r.value<bool>(u"alreadySignedIn", false);
    // The raw value goes through the tolerant reader, so an odd error form can't fail the answer:
    // {"message": "no project"} gives "no project", while the number 5 gives none.
    a.error = GoogleConnectionsResponse::readError(r.raw(u"error"));
    return a;
}

QByteArray EnabledBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

Ack Ack::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return Ack{r.required<bool>(u"ok"), r.optional<QString>(u"error")};
}

} // namespace tolvane
