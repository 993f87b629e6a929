/*
 * Reads and writes the hand-off links of a session row and hashes them over the same two members
 * that equality compares.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffAnnotation.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionHandoffAnnotation SessionHandoffAnnotation::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHandoffAnnotation a;
    a.from = r.optional<SessionHandoffRowRef>(u"from");
    a.to = r.required<QList<SessionHandoffRowRef>>(u"to");
    return a;
}

QJsonObject SessionHandoffAnnotation::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("from"), from);
    // Written even when the list is empty, because fromJson fails without the key.
    w.set(QStringLiteral("to"), json::ObjectWriter::encode(to));
    return w.toObject();
}

size_t qHash(const SessionHandoffAnnotation& a, size_t seed)
{
    return ValueHash::combine(seed, a.from, a.to);
}

} // namespace tolvane
