#include "TolvaneKit/models/notify/NotifyStatus.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"

namespace tolvane {

NotifyChannelState NotifyChannelState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyChannelState c;
    c.enabled = r.optional<bool>(u"enabled");
    c.ready = r.optional<bool>(u"ready");
    c.devices = r.optional<qint64>(u"devices");
    c.nativeDevices = r.optional<qint64>(u"nativeDevices");
    return c;
}

NotifyStatusChannels NotifyStatusChannels::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifyStatusChannels{r.optional<NotifyChannelState>(u"telegram"), r.optional<NotifyChannelState>(u"push")};
}

NotifySession NotifySession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifySession{r.optional<QString>(u"machine"), r.optional<QString>(u"cli"), r.optional<QString>(u"id")};
}

NotifyDecision NotifyDecision::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyDecision d;
    d.at = r.tolerant<std::optional<QString>>(u"at", std::nullopt);
    d.session = r.tolerant<std::optional<NotifySession>>(u"session", std::nullopt);
    d.title = r.tolerant<std::optional<QString>>(u"title", std::nullopt);
    d.kind = r.tolerant<std::optional<QString>>(u"kind", std::nullopt);
    d.send = r.tolerant<std::optional<bool>>(u"send", std::nullopt);
    d.reason = r.tolerant<std::optional<QString>>(u"reason", std::nullopt);
    d.delivered = r.tolerant<std::optional<QStringList>>(u"delivered", std::nullopt);
    const QJsonValue failures = r.raw(u"failures");
    if (failures.isObject()) {
        QMap<QString, QString> keys;
        const QJsonObject object = failures.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key(), QString());
        d.failures = std::move(keys);
    }
    return d;
}

QString NotifyDecision::outcome() const
{
    const QStringList channels = delivered.value_or(QStringList());
    const QString code = reason.value_or(QString());
    const auto& texts = NotifyCatalog::reasons();
    if (send.value_or(false)) {
        if (failures && !failures->isEmpty() && channels.isEmpty()) return QStringLiteral("Send failed — will retry");
        const QString base = texts.value(code, QStringLiteral("Sent"));
        if (channels.isEmpty()) return base;
        QStringList names;
        for (const QString& channel : channels)
            names.append(channel == QLatin1String("push") ? QStringLiteral("push") : QStringLiteral("Telegram"));
        return base + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const auto it = texts.constFind(code);
    if (it != texts.constEnd()) return it.value();
    return QStringLiteral("Held — ") + code;
}

NotifyStatus NotifyStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyStatus s;
    s.ok = r.optional<bool>(u"ok");
    s.error = r.optional<QString>(u"error");
    s.channels = r.optional<NotifyStatusChannels>(u"channels");
    s.recent = r.optional<QList<NotifyDecision>>(u"recent");
    return s;
}

} // namespace tolvane
