/*
 * Decodes the error inbox's JSON answers into plain value types and defines the error its client
 * raises. A summary decodes its apps and their counts; a groups answer decodes counts and groups,
 * which in turn decode their tallies and sample. Members read as required throw when they cannot
 * be used, and that ends the decoding of the enclosing value unless a tolerant read above it
 * supplies a fallback. The envelope works apart from this: it parses the raw body itself and
 * reports failure as an empty optional.
 */
#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

qint64 errorInboxCount(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<qint64>(key, 0);
}

QMap<QString, qint64> errorInboxTallies(const json::ObjectReader& r, QStringView key)
{
    QMap<QString, qint64> out;
    const QJsonValue v = r.raw(key);
    // An absent member, null, or any other non-object gives an empty map, not an error.
    if (!v.isObject()) return out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        try {
            out.insert(it.key(), json::decodeInt64(it.value(), r.pathOf(key)));
        } catch (const JsonError&) {
            // One refused value discards the whole map: if the second of three fails, the first is
            // not kept either, so callers never see partial tallies.
            return {};
        }
    }
    return out;
}

} // namespace

ErrorInboxCounts ErrorInboxCounts::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxCounts c;
    c.newCount = errorInboxCount(r, u"new");
    c.open = errorInboxCount(r, u"open");
    c.resolved = errorInboxCount(r, u"resolved");
    c.muted = errorInboxCount(r, u"muted");
    return c;
}

ErrorInboxApp ErrorInboxApp::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxApp a;
    a.app = r.required<QString>(u"app");
    a.counts = r.required<ErrorInboxCounts>(u"counts");
    return a;
}

ErrorInboxSummary ErrorInboxSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxSummary s;
    s.apps = r.required<QList<ErrorInboxApp>>(u"apps");
    return s;
}

QString ErrorInboxSample::text() const
{
    QStringList parts;
    if (message && !message->isEmpty()) parts << *message;
    if (stack && !stack->isEmpty()) parts << *stack;
    return parts.join(QLatin1Char('\n'));
}

ErrorInboxSample ErrorInboxSample::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxSample s;
    s.message = r.optional<QString>(u"message");
    s.stack = r.optional<QString>(u"stack");
    s.platform = r.optional<QString>(u"platform");
    s.version = r.optional<QString>(u"version");
    s.build = r.optional<QString>(u"build");
    s.url = r.optional<QString>(u"url");
    s.route = r.optional<QString>(u"route");
    s.occurredAt = r.optional<QString>(u"occurredAt");
    return s;
}

ErrorInboxGroup ErrorInboxGroup::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxGroup g;
    // Read first and without a fallback, as id() relies on it; the members below replace bad
    // values with defaults.
    g.groupId = r.required<QString>(u"groupId");
    g.title = r.tolerant<QString>(u"title", QString());
    g.kind = r.tolerant<QString>(u"kind", QString());
    // The fallback repeats the default in the struct, so keep the two the same.
    g.status = r.tolerant<QString>(u"status", QStringLiteral("new"));
    g.count = r.tolerant<qint64>(u"count", 0);
    g.firstSeen = r.tolerant<std::optional<QString>>(u"firstSeen", std::nullopt);
    g.lastSeen = r.tolerant<std::optional<QString>>(u"lastSeen", std::nullopt);
    g.platforms = errorInboxTallies(r, u"platforms");
    g.versions = errorInboxTallies(r, u"versions");
    g.reopened = r.tolerant<std::optional<bool>>(u"reopened", std::nullopt);
    g.note = r.tolerant<std::optional<QString>>(u"note", std::nullopt);
    g.fixHead = r.tolerant<std::optional<QString>>(u"fixHead", std::nullopt);
    // ErrorInboxSample::fromJson reads strictly, so one member of the wrong type costs the whole
    // sample, while the group itself survives.
    g.sample = r.tolerant<std::optional<ErrorInboxSample>>(u"sample", std::nullopt);
    return g;
}

ErrorInboxGroups ErrorInboxGroups::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ErrorInboxGroups g;
    g.app = r.optional<QString>(u"app");
    g.counts = r.required<ErrorInboxCounts>(u"counts");
    g.groups = r.required<QList<ErrorInboxGroup>>(u"groups");
    return g;
}

std::optional<ErrorInboxEnvelope> ErrorInboxEnvelope::read(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Malformed JSON and a top-level array both count as no envelope.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    try {
        const json::ObjectReader r(doc.object());
        ErrorInboxEnvelope e;
        e.ok = r.optional<bool>(u"ok");
        e.error = r.optional<QString>(u"error");
        // An object with neither member still yields an envelope, with both fields empty; that
        // differs from nullopt.
        return e;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// The base class is initialised before m_message, so the UTF-8 copy for what() is taken while
// `message` is still intact; the move comes after.
ErrorInboxError::ErrorInboxError(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
{
}

} // namespace tolvane
