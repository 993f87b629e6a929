#include "TolvaneKit/models/notify/NotifyFeed.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString NotifyFeedItem::threadID() const
{
    return threadIDText.value_or(QString::fromLatin1(NotifyFeed::defaultThread));
}

QVariantMap NotifyFeedItem::userInfo() const
{
    QVariantMap info;
    const auto put = [&info](const char* key, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) info.insert(QString::fromLatin1(key), *value);
    };
    put("machine", machine);
    put("cli", cli);
    put("id", id);
    put("kind", kind);
    put("source", source);
    put("link", link);
    return info;
}

std::optional<PushSessionRef> NotifyFeedItem::session() const
{
    if (!machine || !cli || !id) return std::nullopt;
    return PushSessionRef{*machine, *cli, *id};
}

NotifyFeedItem NotifyFeedItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyFeedItem item;
    item.seq = r.required<qint64>(u"seq");
    const json::ObjectReader payload(r.required<QJsonObject>(u"payload"), r.pathOf(u"payload"));
    const json::ObjectReader aps(payload.required<QJsonObject>(u"aps"), payload.pathOf(u"aps"));
    const json::ObjectReader alert(aps.required<QJsonObject>(u"alert"), aps.pathOf(u"alert"));
    item.title = alert.required<QString>(u"title");
    item.subtitleText = alert.optional<QString>(u"subtitle");
    item.body = alert.required<QString>(u"body");
    item.threadIDText = aps.optional<QString>(u"thread-id");
    item.machine = payload.optional<QString>(u"machine");
    item.cli = payload.optional<QString>(u"cli");
    item.id = payload.optional<QString>(u"id");
    item.kind = payload.optional<QString>(u"kind");
    item.source = payload.optional<QString>(u"source");
    item.link = payload.optional<QString>(u"link");
    return item;
}

NotifyFeedPage NotifyFeedPage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyFeedPage page;
    page.seq = r.required<qint64>(u"seq");
    page.items = r.required<QList<NotifyFeedItem>>(u"items");
    return page;
}

QString NotifyFeed::requestIdentifier(const NotifyFeedItem& item)
{
    return QStringLiteral("tolvane-feed-") + QString::number(item.seq);
}

} // namespace tolvane
