#pragma once
// The sign-in state of one CLI on one machine, as the CLI sign-in routes
// answer it ("/api/home/cli-sign-in/status?machine=&cli=", start, submit,
// cancel, forget-long-lived).
//
// Decoding is forgiving: every member that is missing, null or of the wrong
// type takes its default, except "ok": a present "ok" that is not a bool fails
// (a success flag of another type must never read as success), as does a value
// that is not an object.
// Holds a user code and a sign-in link: never log or print one.

#include "TolvaneKit/models/cli/CLISignInLongLived.h"
#include "TolvaneKit/models/cli/CLISignInProvider.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

namespace tolvane {

struct CLISignInStatus {
    /// The user step a running sign-in waits for.
    enum class Kind { deviceCode, linkWait, linkCode, pasteFinalURL, apiKey, none };

    bool ok = true;
    std::optional<QString> reason;
    QString machine;
    QString cli;
    /// "idle", "starting", "waiting", "submitting", "done", "failed",
    /// "disconnected", or any other text the server sends.
    QString state = QStringLiteral("idle");
    std::optional<Kind> kind;
    std::optional<QString> url;
    std::optional<QString> userCode;
    std::optional<QString> expiresAt;
    std::optional<QString> error;
    bool startAgain = false;
    bool isLongLived = false;
    std::optional<QString> provider;
    std::optional<CLISignInLongLived> longLived;
    std::optional<QString> label;
    /// Absent when missing, or when any provider is malformed.
    std::optional<QList<CLISignInProvider>> providers;
    std::optional<QString> defaultProvider;
    std::optional<QString> unsupported;

    static CLISignInStatus fromJson(const QJsonValue& value, const QString& path = {});
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static CLISignInStatus readNode(Node& node);

    /// "starting", "waiting" or "submitting".
    bool isRunning() const;
    /// `url` when it parses as an "https" address with a host.
    std::optional<QUrl> browserURL() const;
    /// Whole minutes until `expiresAt` (see CLISignInExpiry::minutesLeft).
    qint64 minutesLeft(const QDateTime& now) const;
    /// A copy in state "failed" without link and user code, its error
    /// replaced by `error` when one is given; every other field kept.
    CLISignInStatus failed(const std::optional<QString>& error) const;

    friend bool operator==(const CLISignInStatus&, const CLISignInStatus&) = default;
};

/// "device_code", "link_wait", "link_code", "paste_final_url", "api_key", "none".
QString toString(CLISignInStatus::Kind kind);
/// Exact raw strings only; anything else gives none.
std::optional<CLISignInStatus::Kind> cliSignInKindFromString(const QString& raw);

} // namespace tolvane
