/*
 * Reads and writes one record of the home server's session list, and supplies its UTC date, named
 * test and hash. Reading and writing spell the same seven keys separately, so a key changed in one
 * must change in the other.
 */
#include "TolvaneKit/models/sessions/ServerSession.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QTimeZone>

namespace tolvane {

ServerSession ServerSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ServerSession s;
    s.name = r.required<QString>(u"name");
    s.cli = SessionKeys::requiredCli(r, u"cli");
    s.id = r.required<QString>(u"id");
    s.title = r.required<QString>(u"title");
    s.created = r.required<qint64>(u"created");
    s.attached = r.required<bool>(u"attached");
    s.windows = r.required<qint64>(u"windows");
    return s;
}

QJsonObject ServerSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), name);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("created"), created);
    w.set(QStringLiteral("attached"), QJsonValue(attached));
    w.set(QStringLiteral("windows"), windows);
    return w.toObject();
}

QDateTime ServerSession::createdDate() const
{
    return QDateTime::fromSecsSinceEpoch(created, QTimeZone::utc());
}

// A title that merely repeats the id counts as no name. The comparison is exact, so a difference
// in letter case alone makes the session named.
bool ServerSession::isNamed() const
{
    return !title.isEmpty() && title != id;
}

// Takes the same seven fields that the defaulted equality compares; hashing anything equality
// ignores would let equal sessions hash differently.
size_t qHash(const ServerSession& s, size_t seed)
{
    return ValueHash::combine(seed, s.name, s.cli, s.id, s.title, s.created, s.attached, s.windows);
}

} // namespace tolvane
