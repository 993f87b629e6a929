/*
 * Turns the touch request into JSON bytes and back, and reads its answer; a missing required key
 * fails the read instead of leaving a default.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionTouch.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionTouchRequest SessionTouchRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<MachineID>(u"machine"), r.required<CLIKind>(u"cli"), r.required<QString>(u"id")};
}

QByteArray SessionTouchRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

SessionTouchResponse SessionTouchResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // lastUsedAt stays the text of the answer: no date is parsed here, so a malformed one does not
    // fail the read.
    return {r.required<bool>(u"ok"), r.optional<QString>(u"lastUsedAt")};
}

} // namespace tolvane
