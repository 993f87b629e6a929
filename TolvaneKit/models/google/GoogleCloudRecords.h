#pragma once
// The Google Cloud command-line tool on the home server, as the server
// reports it: its status (installed, signed in, account, project, a sign-in
// link that waits for its code) and the common answer of its four actions.
//
// Keys are matched exactly; JSON null counts as a missing key; a key present
// with the wrong type fails the whole record, except a reply's "error" (a
// text, or the "message" text of an object; anything else is none) and
// "startAgain" (a non-boolean reads false).

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

/// A sign-in link that waits for its code ("url" required).
struct GoogleCloudPending {
    QString url;
    std::optional<QString> promptKind;
    /// An ISO 8601 internet date-time.
    std::optional<QString> expiresAt;

    static GoogleCloudPending fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleCloudPending&) const = default;

    /// Whole minutes until `expiresAt`, rounded half away from zero, at
    /// least 1; 10 when there is no readable expiry or it is not later than `now`.
    qint64 minutesLeft(const QDateTime& now) const;
    /// The address when it is "https" (exactly) with a host; else none.
    std::optional<QUrl> browserURL() const;
};

struct GoogleCloudStatus {
    bool installed = false;
    std::optional<QString> version;
    bool signedIn = false;
    std::optional<QString> account;
    std::optional<QString> project;
    std::optional<GoogleCloudPending> pending;

    static GoogleCloudStatus fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleCloudStatus&) const = default;
};

/// The answer of sign-in start, code, project and sign-out (and of their
/// refusals' bodies).
struct GoogleCloudReply {
    bool ok = false;
    std::optional<QString> error;
    std::optional<QString> url;
    std::optional<QString> promptKind;
    std::optional<QString> expiresAt;
    std::optional<QString> account;
    std::optional<QString> project;
    bool startAgain = false;

    static GoogleCloudReply fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const GoogleCloudReply&) const = default;
};

} // namespace tolvane
