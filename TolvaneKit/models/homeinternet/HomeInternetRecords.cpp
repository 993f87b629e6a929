/*
 * Decodes what the home server says about its two Tailscale credentials and builds the bodies that
 * save or import them. A state and a reply both read their statuses through the same key status
 * decoder, but a state needs both while a reply accepts either one missing; `state()` turns a
 * complete reply into a state. A password-manager search yields items whose names and fields can
 * fill an import body.
 */
#include "TolvaneKit/models/homeinternet/HomeInternetRecords.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HomeInternetKeyStatus HomeInternetKeyStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<bool>(u"saved"), r.optional<QString>(u"endsWith4"), r.optional<bool>(u"valid"),
            r.optional<qint64>(u"deviceCount")};
}

HomeInternetState HomeInternetState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<HomeInternetKeyStatus>(u"authKey"), r.required<HomeInternetKeyStatus>(u"apiToken")};
}

// A reply with one status gives no state at all, so a caller cannot mistake the missing credential
// for one that is not saved.
std::optional<HomeInternetState> HomeInternetReply::state() const
{
    if (!authKey || !apiToken) return std::nullopt;
    return HomeInternetState{*authKey, *apiToken};
}

HomeInternetReply HomeInternetReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<bool>(u"ok"), r.optional<HomeInternetKeyStatus>(u"authKey"),
            r.optional<HomeInternetKeyStatus>(u"apiToken")};
}

VaultKeyItem VaultKeyItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"name"), r.required<QStringList>(u"fields"), r.required<bool>(u"hasNotes")};
}

VaultKeySearch VaultKeySearch::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QList<VaultKeyItem>>(u"items")};
}

// Uses the same test as `toJsonBytes` below, so it is true exactly when that body would have no
// keys. Change the two together.
bool HomeInternetSaveBody::isEmpty() const
{
    return (!authKey || authKey->isEmpty()) && (!apiToken || apiToken->isEmpty());
}

QByteArray HomeInternetSaveBody::toJsonBytes() const
{
    json::ObjectWriter w;
    if (authKey && !authKey->isEmpty()) w.set(QStringLiteral("authKey"), *authKey);
    if (apiToken && !apiToken->isEmpty()) w.set(QStringLiteral("apiToken"), *apiToken);
    return w.toOrderedBytes();
}

// An unset field name is left out, but unlike in the save body a set, empty one is still written.
QByteArray HomeInternetImportBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("itemName"), itemName);
    if (authKeyField) w.set(QStringLiteral("authKeyField"), *authKeyField);
    if (apiTokenField) w.set(QStringLiteral("apiTokenField"), *apiTokenField);
    return w.toOrderedBytes();
}

} // namespace tolvane
