/*
 * Encodes the bodies and decodes the answers for listing, setting and resuming sessions marked to
 * resume on restart. Each answer requires `ok`, and its `failure` turns a false `ok` into a text
 * to show.
 */
#include "TolvaneKit/models/sessionactions/ResumeOnRestartRoutes.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ResumeOnRestartListResponse ResumeOnRestartListResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ResumeOnRestartListResponse l;
    l.ok = r.required<bool>(u"ok");
    // A missing list stays absent here, distinct from an empty one, until `sessionsOrEmpty` merges
    // the two.
    l.sessions = r.optional<QList<SessionResumeOnRestart>>(u"sessions");
    l.error = r.optional<QString>(u"error");
    return l;
}

std::optional<QString> ResumeOnRestartListResponse::failure() const
{
    // `ok` alone decides: an `error` sent along with a true `ok` is ignored.
    if (ok) return std::nullopt;
    return error.value_or(QStringLiteral("Resume on restart could not be loaded."));
}

QByteArray SetResumeOnRestartRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    // Written for false as well, since the same body turns the mark on and off.
    w.set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

QByteArray ResumeNowRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

ResumeOnRestartResponse ResumeOnRestartResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ResumeOnRestartResponse a;
    a.ok = r.required<bool>(u"ok");
    a.code = r.optional<QString>(u"code");
    a.error = r.optional<QString>(u"error");
    // Read whatever `ok` says, so a refused change can still carry a record.
    a.resumeOnRestart = r.optional<SessionResumeOnRestart>(u"resumeOnRestart");
    return a;
}

std::optional<QString> ResumeOnRestartResponse::failure(const QString& fallback) const
{
    if (ok) return std::nullopt;
    // The fallback comes from the caller because both POST routes share this answer and need
    // different texts, such as `saveFailureText` and `resumeFailureText`.
    return error.value_or(fallback);
}

} // namespace tolvane
