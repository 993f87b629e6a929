#pragma once
// The owner's Google connection as the home server reports it: the owner's
// own OAuth client, the connected Google accounts with the services each
// grants and whether Google Cloud works for it, the Google Cloud summary and
// the connected-app rows. The answer's decoder also reads the older shape of
// the server, which listed Google accounts only as connected-app rows, and
// completes each account from its row.
//
// Keys are matched exactly; JSON null counts as a missing key; a key marked
// strict fails the whole answer when present with the wrong type.

#include "TolvaneKit/models/connections/ConnectedApp.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

/// The owner's OAuth client: "clientConfigured" required, the rest strict.
struct ConnectionsGoogleClient {
    bool clientConfigured = false;
    std::optional<QString> clientId;
    std::optional<QString> redirectUrl;

    static ConnectionsGoogleClient fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectionsGoogleClient&) const = default;

    /// The first 8 characters followed by "…", always.
    static QString masked(const QString& text);
};

/// The Google services of one account; every flag strict, false when absent.
struct GoogleConnectedServices {
    bool drive = false;
    bool cloud = false;
    bool gmail = false;
    bool calendar = false;

    static GoogleConnectedServices fromJson(const QJsonValue& value, const QString& path);
    /// All four keys, always.
    QJsonObject toJson() const;
    bool operator==(const GoogleConnectedServices&) const = default;

    /// "Google Drive", "Google Cloud", "Gmail", "Google Calendar", granted ones only.
    QStringList labels() const;
    /// "Connected" without labels, else the labels joined " · ".
    QString summary() const;
};

/// Whether Google Cloud works for one account ("ok" required).
struct GoogleCloudActivation {
    bool ok = false;
    std::optional<QString> reason;

    static GoogleCloudActivation fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const GoogleCloudActivation&) const = default;
};

/// One connected Google account, identified by `id` (its row id, else its e-mail).
struct GoogleConnectedAccount {
    QString id;
    std::optional<QString> legacyConnectionID;
    QString email;
    bool enabled = true;
    bool hasExplicitEnabled = false;
    std::optional<QString> lastError;
    GoogleConnectedServices services{true, false, false, false};
    std::optional<GoogleCloudActivation> cloudActivation;

    /// The memberwise form: `id` defaults to the e-mail, `legacyConnectionID`
    /// to the given id.
    static GoogleConnectedAccount make(std::optional<QString> id, std::optional<QString> legacyConnectionID,
                                       QString email, bool enabled, bool hasExplicitEnabled,
                                       std::optional<QString> lastError, GoogleConnectedServices services,
                                       std::optional<GoogleCloudActivation> cloudActivation);

    static GoogleConnectedAccount fromJson(const QJsonValue& value, const QString& path);
    /// "id" (the legacy id, when any), "email", "enabled", "lastError"?,
    /// "services", "cloudActivation"?.
    QJsonObject toJson() const;
    bool operator==(const GoogleConnectedAccount&) const = default;
};

/// Google Cloud on the home server; every key optional and strict.
struct GoogleCloudAccountSummary {
    std::optional<QString> account;
    std::optional<QString> project;
    std::optional<bool> signedIn;
    std::optional<QString> reason;

    static GoogleCloudAccountSummary fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const GoogleCloudAccountSummary&) const = default;
};

/// The answer of "/api/connections/google" (and of the older "/api/home/connections").
struct GoogleConnectionsResponse {
    bool ok = true;
    std::optional<QString> error;
    bool clientConfigured = false;
    std::optional<QString> clientId;
    QString redirectUrl;
    QList<GoogleConnectedAccount> accounts;
    std::optional<GoogleCloudAccountSummary> cloud;
    QList<ConnectedApp> connections;

    static GoogleConnectionsResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleConnectionsResponse&) const = default;

    /// The public web origin followed by "/api/connections/google/callback".
    static QString defaultRedirectURL();
    /// "error" as a text, else an object's text "message"; any other form gives none.
    static std::optional<QString> readError(const QJsonValue& value);
    /// Google Cloud's state for an account with Cloud, from the answer's summary.
    static std::optional<GoogleCloudActivation> derivedCloudActivation(
        const std::optional<GoogleCloudAccountSummary>& cloud);
};

/// The reduced connections answer: the client and the rows, both required.
struct ConnectedAppsResponse {
    ConnectionsGoogleClient google;
    QList<ConnectedApp> connections;

    static ConnectedAppsResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectedAppsResponse&) const = default;
};

} // namespace tolvane
