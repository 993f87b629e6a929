/*
 * Encodes the request that starts a live task and decodes the answer to it. The answer is built
 * from two nested records, the session and its receipt, and a failure in either one fails the
 * whole decode.
 */
#include "TolvaneKit/models/sessionactions/LiveTask.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QByteArray LiveTaskRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("prompt"), prompt);
    w.setOptional(QStringLiteral("dir"), dir);
    // The ordered form keeps the members as they were set above, so moving a `set` call changes
    // the bytes sent.
    return w.toOrderedBytes();
}

LiveTaskSession LiveTaskSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    LiveTaskSession s;
    // The ids travel as plain texts and are wrapped in their own types only after the required
    // read succeeds.
    s.machine = MachineID(r.required<QString>(u"machine"));
    s.cli = CLIKind(r.required<QString>(u"cli"));
    s.id = r.required<QString>(u"id");
    // The one member here that may be absent; it stays none and gets no substitute text.
    s.title = r.optional<QString>(u"title");
    return s;
}

LiveTaskReceipt LiveTaskReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return LiveTaskReceipt{r.required<QString>(u"status"), r.required<QString>(u"clientEventId")};
}

LiveTaskResponse LiveTaskResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    LiveTaskResponse a;
    a.ok = r.required<bool>(u"ok");
    a.session = r.required<LiveTaskSession>(u"session");
    a.receipt = r.required<LiveTaskReceipt>(u"receipt");
    return a;
}

} // namespace tolvane
