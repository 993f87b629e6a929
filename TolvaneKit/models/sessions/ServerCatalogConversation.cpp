#include "TolvaneKit/models/sessions/ServerCatalogConversation.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ServerCatalogConversation ServerCatalogConversation::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ServerCatalogConversation c;
    c.id = r.required<QString>(u"id");
    c.cli = SessionKeys::requiredCli(r, u"cli");
    c.title = r.required<QString>(u"title");
    c.created = r.required<qint64>(u"created");
    c.modified = r.optional<qint64>(u"modified");
    c.liveRuntime = r.required<bool>(u"liveRuntime");
    c.type = SessionTypes::tolerant(r, u"type");
    c.lastUsedAt = r.tolerant<std::optional<QString>>(u"lastUsedAt", std::nullopt);
    return c;
}

QJsonObject ServerCatalogConversation::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("created"), created);
    w.setOptional(QStringLiteral("modified"), modified);
    w.set(QStringLiteral("liveRuntime"), QJsonValue(liveRuntime));
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

MergedSession ServerCatalogConversation::mergedSession() const
{
    MergedSession m;
    m.cli = cli;
    m.sessionID = id;
    m.title = title.isEmpty() ? id : title;
    m.attached = false;
    m.created = created / 1000; // C++ division truncates toward zero
    m.local = false;
    return m;
}

} // namespace tolvane
