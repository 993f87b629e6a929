#include "TolvaneKit/models/sessions/HomeSession.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionDateParser.h"
#include "TolvaneKit/models/sessions/SessionTimeText.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

HomeSession HomeSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HomeSession s;
    s.id = r.required<QString>(u"id");
    s.label = r.optional<QString>(u"label");
    s.cwd = r.optional<QString>(u"cwd");
    s.modified = r.required<QString>(u"modified");
    s.lastUsedAt = r.optional<QString>(u"lastUsedAt");
    return s;
}

QJsonObject HomeSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("label"), label);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.set(QStringLiteral("modified"), modified);
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

QString HomeSession::displayLabel() const
{
    if (label) {
        for (const QChar c : *label)
            if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space) return *label;
    }
    return id;
}

std::optional<QDateTime> HomeSession::modifiedDate() const
{
    const std::optional<double> seconds = SessionTimeText::chronologySeconds(modified);
    if (!seconds) return std::nullopt;
    return SessionDateParser::dateFromSeconds(*seconds);
}

std::optional<QDateTime> HomeSession::activityDate() const
{
    return SessionDateParser::parse(lastUsedAt);
}

size_t qHash(const HomeSession& s, size_t seed)
{
    return ValueHash::combine(seed, s.id, s.label, s.cwd, s.modified, s.lastUsedAt);
}

} // namespace tolvane
