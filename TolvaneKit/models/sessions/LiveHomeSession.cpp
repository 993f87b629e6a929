#include "TolvaneKit/models/sessions/LiveHomeSession.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QTimeZone>

namespace tolvane {

LiveHomeSession LiveHomeSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    LiveHomeSession s;
    s.name = r.required<QString>(u"name");
    s.cli = SessionKeys::requiredCli(r, u"cli");
    s.id = r.required<QString>(u"id");
    s.created = r.required<qint64>(u"created");
    s.attached = r.required<bool>(u"attached");
    s.title = r.optional<QString>(u"title");
    s.cwd = r.optional<QString>(u"cwd");
    s.local = r.optional<bool>(u"local");
    s.type = SessionTypes::tolerant(r, u"type");
    s.lastUsedAt = r.tolerant<std::optional<QString>>(u"lastUsedAt", std::nullopt);
    return s;
}

QJsonObject LiveHomeSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), name);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("created"), created);
    w.set(QStringLiteral("attached"), QJsonValue(attached));
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("local"), local);
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

QDateTime LiveHomeSession::createdDate() const
{
    return QDateTime::fromSecsSinceEpoch(created, QTimeZone::utc());
}

size_t qHash(const LiveHomeSession& s, size_t seed)
{
    return ValueHash::combine(seed, s.name, s.cli, s.id, s.created, s.attached, s.title, s.cwd, s.local, s.type,
                              s.lastUsedAt);
}

} // namespace tolvane
