#pragma once
// The wire of a hand-off: the session being handed off, the request body, the
// answer shared by the request and status routes, the error of a hand-off the
// server did not report as successful, and the one validation every answer
// passes before anybody acts on it.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <exception>
#include <optional>
#include <string>

namespace tolvane {

/// The session being handed off, as the session list knows it; never sent.
struct SessionHandoffSource {
    MachineID machine;
    CLIKind cli;
    QString sessionID;
    QString title;

    /// machine|cli|sessionID, the session identity key; the title takes no part.
    QString id() const;

    bool operator==(const SessionHandoffSource&) const = default;
};

size_t qHash(const SessionHandoffSource& source, size_t seed = 0);

/// The body of POST "/api/home/handoff"; "async" is always true.
struct SessionHandoffRequest {
    MachineID machine;
    CLIKind sourceCli;
    QString sourceId;
    CLIKind targetCli;
    std::optional<QString> requestId;
    bool async = true;

    SessionHandoffRequest(MachineID machine, CLIKind sourceCli, QString sourceId, CLIKind targetCli,
                          std::optional<QString> requestId);

    /// Every key but "requestId" required.
    static SessionHandoffRequest fromJson(const QJsonValue& value, const QString& path);
    /// Compact bytes in field order; "requestId" only when set.
    QByteArray toJsonBytes() const;

    bool operator==(const SessionHandoffRequest&) const = default;
};

struct SessionHandoffPeer {
    CLIKind cli;
    QString id;
    static SessionHandoffPeer fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const SessionHandoffPeer&) const = default;
};

struct SessionHandoffTarget {
    CLIKind cli;
    QString id;
    QString name;
    static SessionHandoffTarget fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const SessionHandoffTarget&) const = default;
};

struct SessionHandoffRepository {
    std::optional<QString> root;
    std::optional<QString> head;
    std::optional<bool> dirty;
    static SessionHandoffRepository fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const SessionHandoffRepository&) const = default;
};

/// The answer of the hand-off request route and of its status route.
struct SessionHandoffResponse {
    bool ok = false;
    std::optional<MachineID> machine;
    std::optional<QString> cwd;
    std::optional<SessionHandoffPeer> source;
    std::optional<SessionHandoffTarget> target;
    std::optional<SessionHandoffRepository> repo;
    std::optional<QString> message;
    std::optional<QString> error;
    std::optional<QString> code;
    std::optional<bool> partial;
    std::optional<QString> briefing;
    std::optional<bool> pending;
    std::optional<QString> requestId;
    std::optional<QString> stage;
    std::optional<bool> retrySafe;

    /// "ok" required; every other key may be missing or null; a value of the
    /// wrong type fails the answer (a non-text "machine" is the empty id).
    static SessionHandoffResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionHandoffResponse&) const = default;
};

/// The server answered a hand-off but did not report success.
class SessionHandoffFailure : public std::exception {
public:
    SessionHandoffFailure(int statusCode, SessionHandoffResponse response);

    /// A fresh random id for every failure.
    const QUuid& id() const { return m_id; }
    int statusCode() const { return m_statusCode; }
    const SessionHandoffResponse& response() const { return m_response; }

    /// `error`, else `message`, else "Handoff failed (HTTP <status>).".
    QString errorDescription() const;
    /// `partial` is true and a target is present.
    bool isPartial() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QUuid m_id;
    int m_statusCode;
    SessionHandoffResponse m_response;
    std::string m_what;
};

namespace SessionHandoffValidation {

/// The path every validation error names.
inline constexpr QLatin1String path("/api/home/handoff");

/// Whether `text` is a UUID in its 8-4-4-4-12 hexadecimal form, either case.
bool isUUID(const QString& text);

/// Returns `response` when it may be acted on; otherwise throws
/// `APIError::decoding` (another request, a pending answer without a valid
/// id or not 202, a finished answer without machine or target) or
/// `SessionHandoffFailure` (status outside 2xx or `ok` not true).
SessionHandoffResponse validated(int statusCode, SessionHandoffResponse response,
                                 const std::optional<QString>& expectedRequestID);

} // namespace SessionHandoffValidation

} // namespace tolvane
