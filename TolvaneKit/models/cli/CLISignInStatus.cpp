#include "TolvaneKit/models/cli/CLISignInStatus.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

const QString kMachineDisconnected = QStringLiteral("machine_disconnected");
const QString kMachineOffline = QStringLiteral("machine_offline");

std::optional<QString> tolerantText(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<QString>>(key, std::nullopt);
}

} // namespace

QString toString(CLISignInStatus::Kind kind)
{
    switch (kind) {
    case CLISignInStatus::Kind::deviceCode: return QStringLiteral("device_code");
    case CLISignInStatus::Kind::linkWait: return QStringLiteral("link_wait");
    case CLISignInStatus::Kind::linkCode: return QStringLiteral("link_code");
    case CLISignInStatus::Kind::pasteFinalURL: return QStringLiteral("paste_final_url");
    case CLISignInStatus::Kind::apiKey: return QStringLiteral("api_key");
    case CLISignInStatus::Kind::none: return QStringLiteral("none");
    }
    return {};
}

std::optional<CLISignInStatus::Kind> cliSignInKindFromString(const QString& raw)
{
    using Kind = CLISignInStatus::Kind;
    for (Kind kind : {Kind::deviceCode, Kind::linkWait, Kind::linkCode, Kind::pasteFinalURL, Kind::apiKey, Kind::none})
        if (toString(kind) == raw) return kind;
    return std::nullopt;
}

CLISignInStatus CLISignInStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLISignInStatus status;
    status.ok = r.value<bool>(u"ok", true); // a success flag of another type must not read as success
    status.reason = tolerantText(r, u"reason");
    status.machine = r.tolerant<QString>(u"machine", QString());
    status.cli = r.tolerant<QString>(u"cli", QString());

    const QJsonValue state = r.raw(u"state");
    if (state.isString()) status.state = state.toString();
    else if (status.reason == kMachineDisconnected) status.state = QStringLiteral("disconnected");
    else if (status.reason == kMachineOffline) status.state = QStringLiteral("failed");
    else status.state = status.ok ? QStringLiteral("idle") : QStringLiteral("failed");

    if (const std::optional<QString> kind = tolerantText(r, u"kind")) status.kind = cliSignInKindFromString(*kind);
    status.url = tolerantText(r, u"url");
    status.userCode = tolerantText(r, u"userCode");
    status.expiresAt = tolerantText(r, u"expiresAt");

    status.error = tolerantText(r, u"error");
    if (!status.error || status.error->isEmpty()) {
        if (status.reason == kMachineDisconnected)
            status.error = QStringLiteral("Disconnected \u2014 Tolvane is not checking this machine.");
        else if (status.reason == kMachineOffline)
            status.error = QStringLiteral("Not answering right now. Check that it is on.");
    }

    status.startAgain = r.tolerant<bool>(u"startAgain", false);
    status.isLongLived = r.tolerant<bool>(u"isLongLived", false);
    status.provider = tolerantText(r, u"provider");
    status.longLived = r.tolerant<std::optional<CLISignInLongLived>>(u"longLived", std::nullopt);
    status.label = tolerantText(r, u"label");
    status.providers = r.tolerant<std::optional<QList<CLISignInProvider>>>(u"providers", std::nullopt);
    status.defaultProvider = tolerantText(r, u"defaultProvider");
    status.unsupported = tolerantText(r, u"unsupported");
    return status;
}

CLISignInStatus CLISignInStatus::failed(const std::optional<QString>& error) const
{
    CLISignInStatus copy = *this;
    copy.state = QStringLiteral("failed");
    copy.url.reset();
    copy.userCode.reset();
    if (error) copy.error = error;
    return copy;
}

bool CLISignInStatus::isRunning() const
{
    return state == QLatin1String("starting") || state == QLatin1String("waiting") ||
           state == QLatin1String("submitting");
}

std::optional<QUrl> CLISignInStatus::browserURL() const
{
    // The scheme must be written "https" exactly (the parser would lower-case it).
    if (!url || !url->startsWith(QLatin1String("https:"))) return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        return std::nullopt;
    return parsed;
}

qint64 CLISignInStatus::minutesLeft(const QDateTime& now) const
{
    return CLISignInExpiry::minutesLeft(CLISignInExpiry::expirySeconds(expiresAt), CLISignInExpiry::seconds(now));
}

} // namespace tolvane
