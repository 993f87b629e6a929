#pragma once
// Bodies and answers of the writes on the owner's Google connection: saving
// the OAuth client, starting a web sign-in, disconnecting an account,
// repairing Google Cloud, and the connected-app row switch and removal.
// "ok" is required in the client reply, the disconnect answer and `Ack`,
// defaults to true in the start answer and to false in the repair answer.
// The client secret travels only in `GoogleClientBody`; nothing here logs it.

#include "TolvaneKit/models/connections/GoogleConnections.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct GoogleClientBody {
    QString clientId;
    QString clientSecret;

    /// {"clientId", "clientSecret"}, both always.
    QByteArray toJsonBytes() const;
    bool operator==(const GoogleClientBody&) const = default;
};

struct GoogleClientReply {
    bool ok = false;
    std::optional<QString> error;
    std::optional<bool> clientConfigured;
    std::optional<QString> clientId;
    std::optional<ConnectionsGoogleClient> google;

    static GoogleClientReply fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleClientReply&) const = default;
    /// `google`, else a client of `clientConfigured` and `clientId`, else none.
    std::optional<ConnectionsGoogleClient> resolvedClient() const;
};

struct GoogleConnectStartRequest {
    QStringList services;
    QString returnTo = QStringLiteral("native");

    static GoogleConnectStartRequest fromJson(const QJsonValue& value, const QString& path);
    QByteArray toJsonBytes() const;
    bool operator==(const GoogleConnectStartRequest&) const = default;
};

struct GoogleConnectStartResponse {
    bool ok = true;
    std::optional<QString> authUrl;
    std::optional<QString> url;
    std::optional<QString> error;

    static GoogleConnectStartResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleConnectStartResponse&) const = default;
    /// `authUrl`, else `url`.
    std::optional<QString> resolvedAuthURL() const { return authUrl ? authUrl : url; }
};

struct GoogleDisconnectRequest {
    QString email;

    static GoogleDisconnectRequest fromJson(const QJsonValue& value, const QString& path);
    QByteArray toJsonBytes() const;
    bool operator==(const GoogleDisconnectRequest&) const = default;
};

struct GoogleDisconnectResponse {
    bool ok = false;
    std::optional<QString> error;

    static GoogleDisconnectResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleDisconnectResponse&) const = default;
};

struct GoogleCloudRepairResponse {
    bool ok = false;
    bool repaired = false;
    bool alreadySignedIn = false;
    /// A text, or an object's text "message"; never fails the answer.
    std::optional<QString> error;

    static GoogleCloudRepairResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleCloudRepairResponse&) const = default;
};

/// The body of the row switch: {"enabled": value}.
struct EnabledBody {
    bool enabled = false;
    QByteArray toJsonBytes() const;
};

/// The answer of a removal: "ok" required, "error" optional.
struct Ack {
    bool ok = false;
    std::optional<QString> error;

    static Ack fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const Ack&) const = default;
};

} // namespace tolvane
