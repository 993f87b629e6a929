/*
 * Encodes hand-off requests, decodes the answers and decides which answers may be acted on.
 * Decoding checks only keys and types, so an answer that decodes may still report a failure or
 * belong to another request; validated judges that from the HTTP status and the body together. It
 * either passes the answer through unchanged or throws, with SessionHandoffFailure for a failure
 * the server reported and APIError for an answer that breaks the protocol. The failure keeps the
 * whole answer, so a catcher can still read details such as a partial target.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/networking/APIError.h"

#include <QtCore/QHash>

namespace tolvane {

QString SessionHandoffSource::id() const
{
    return SessionKeys::identityKey(machine, cli, sessionID);
}

// Takes in the title because operator== does, so two sources with the same id() but different
// titles are different keys in a hash container.
size_t qHash(const SessionHandoffSource& source, size_t seed)
{
    return qHashMulti(seed, source.machine.rawValue, source.cli.rawValue, source.sessionID, source.title);
}

SessionHandoffRequest::SessionHandoffRequest(MachineID machine_, CLIKind sourceCli_, QString sourceId_,
                                             CLIKind targetCli_, std::optional<QString> requestId_)
    : machine(std::move(machine_)),
      sourceCli(std::move(sourceCli_)),
      sourceId(std::move(sourceId_)),
      targetCli(std::move(targetCli_)),
      requestId(std::move(requestId_))
{
}

SessionHandoffRequest SessionHandoffRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHandoffRequest request(r.required<MachineID>(u"machine"), r.required<CLIKind>(u"sourceCli"),
                                  r.required<QString>(u"sourceId"), r.required<CLIKind>(u"targetCli"),
                                  r.optional<QString>(u"requestId"));
    // The constructor takes no `async` and leaves it true, so the decoded value is set afterwards
    // and may be false.
    request.async = r.required<bool>(u"async");
    return request;
}

QByteArray SessionHandoffRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("sourceCli"), sourceCli.toJson());
    w.set(QStringLiteral("sourceId"), sourceId);
    w.set(QStringLiteral("targetCli"), targetCli.toJson());
    w.setOptional(QStringLiteral("requestId"), requestId);
    w.set(QStringLiteral("async"), async);
    return w.toOrderedBytes();
}

SessionHandoffPeer SessionHandoffPeer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The braces fill the struct by position, so the reads must follow the order in which its
    // fields are declared.
    return {r.required<CLIKind>(u"cli"), r.required<QString>(u"id")};
}

QJsonObject SessionHandoffPeer::toJson() const
{
    return QJsonObject{{QStringLiteral("cli"), cli.toJson()}, {QStringLiteral("id"), id}};
}

SessionHandoffTarget SessionHandoffTarget::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<CLIKind>(u"cli"), r.required<QString>(u"id"), r.required<QString>(u"name")};
}

QJsonObject SessionHandoffTarget::toJson() const
{
    return QJsonObject{{QStringLiteral("cli"), cli.toJson()}, {QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

SessionHandoffRepository SessionHandoffRepository::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"root"), r.optional<QString>(u"head"), r.optional<bool>(u"dirty")};
}

QJsonObject SessionHandoffRepository::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("root"), root);
    w.setOptional(QStringLiteral("head"), head);
    w.setOptional(QStringLiteral("dirty"), dirty);
    return w.toObject();
}

SessionHandoffResponse SessionHandoffResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHandoffResponse a;
    a.ok = r.required<bool>(u"ok");
    // A machine that is not text is the empty id, never an error.
    if (r.has(u"machine")) a.machine = MachineID::fromJson(r.raw(u"machine"), r.pathOf(u"machine"));
    a.cwd = r.optional<QString>(u"cwd");
    a.source = r.optional<SessionHandoffPeer>(u"source");
    a.target = r.optional<SessionHandoffTarget>(u"target");
    a.repo = r.optional<SessionHandoffRepository>(u"repo");
    a.message = r.optional<QString>(u"message");
    a.error = r.optional<QString>(u"error");
    a.code = r.optional<QString>(u"code");
    a.partial = r.optional<bool>(u"partial");
    a.briefing = r.optional<QString>(u"briefing");
    a.pending = r.optional<bool>(u"pending");
    a.requestId = r.optional<QString>(u"requestId");
    a.stage = r.optional<QString>(u"stage");
    a.retrySafe = r.optional<bool>(u"retrySafe");
    return a;
}

QJsonObject SessionHandoffResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    if (machine) w.set(QStringLiteral("machine"), machine->toJson());
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("source"), source);
    w.setOptional(QStringLiteral("target"), target);
    w.setOptional(QStringLiteral("repo"), repo);
    w.setOptional(QStringLiteral("message"), message);
    w.setOptional(QStringLiteral("error"), error);
    w.setOptional(QStringLiteral("code"), code);
    w.setOptional(QStringLiteral("partial"), partial);
    w.setOptional(QStringLiteral("briefing"), briefing);
    w.setOptional(QStringLiteral("pending"), pending);
    w.setOptional(QStringLiteral("requestId"), requestId);
    w.setOptional(QStringLiteral("stage"), stage);
    w.setOptional(QStringLiteral("retrySafe"), retrySafe);
    return w.toObject();
}

SessionHandoffFailure::SessionHandoffFailure(int statusCode, SessionHandoffResponse response)
    : m_id(QUuid::createUuid()),
      m_statusCode(statusCode),
      m_response(std::move(response))
{
    // Built once here because what() hands out a pointer into this string, which must live as long
    // as the exception; the body runs after the status and answer it reads are initialised.
    m_what = errorDescription().toStdString();
}

QString SessionHandoffFailure::errorDescription() const
{
    // Tested for presence only, so an empty `error` hides `message`. With neither, status 500
    // gives "Handoff failed (HTTP 500).".
    if (m_response.error) return *m_response.error;
    if (m_response.message) return *m_response.message;
    return QStringLiteral("Handoff failed (HTTP %1).").arg(m_statusCode);
}

bool SessionHandoffFailure::isPartial() const
{
    return m_response.partial == true && m_response.target.has_value();
}

namespace SessionHandoffValidation {

bool isUUID(const QString& text)
{
    // 8-4-4-4-12 hexadecimal digits, either case; checked by hand (the store
    // checks every entry on every read).
    if (text.size() != 36) return false;
    // The length is known to be 36 here, so every index is valid. Groups of 8, 4, 4, 4 and 12
    // digits put the hyphens at 8, 8 + 1 + 4 = 13, 18 and 23, leaving 24 to 35 for the last
    // twelve. A braced UUID has 38 characters and has already failed.
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

SessionHandoffResponse validated(int statusCode, SessionHandoffResponse response,
                                 const std::optional<QString>& expectedRequestID)
{
    // Comes first so that another request's failure is not thrown as this one's. Case is ignored
    // since UUID digits may be in either case; when either id is missing there is nothing to
    // compare and the check is skipped.
    if (response.requestId && expectedRequestID &&
        response.requestId->toLower() != expectedRequestID->toLower())
        throw APIError::decoding(path, QStringLiteral("Handoff status belongs to a different request."));
    // Both must agree: status 200 with `ok` false fails just like status 500 with `ok` true. The
    // answer can be moved because the throw ends its use here.
    if (statusCode < 200 || statusCode > 299 || !response.ok) throw SessionHandoffFailure(statusCode, std::move(response));
    // Handled before the check for machine and target, so a pending answer needs neither yet, but
    // it must be a 202 with a well-formed id.
    if (response.pending == true) {
        if (statusCode != 202 || !response.requestId || !isUUID(*response.requestId))
            throw APIError::decoding(path, QStringLiteral("Pending handoff omitted a valid request identity."));
        return response;
    }
    // An answer with `pending` absent or false is finished and must name both, even when its
    // status is 202.
    if (!response.machine || !response.target)
        throw APIError::decoding(path, QStringLiteral("success response omitted machine or target"));
    return response;
}

} // namespace SessionHandoffValidation
} // namespace tolvane
