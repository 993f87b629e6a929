#pragma once
// The origin on which the service serves the pages that agents publish. Every
// page address is the origin + "/p/" + a 22-character page id.
//
// The origin is a deployment setting like the server origins: the built-in
// "https://pages.tolvane.app", replaced once from the settings key
// "deployment.pagesOrigin" when it holds a valid origin, or by `setOrigin`.
// Plain http is accepted only for a loopback host (the stand-in server of the
// demo and the tests).

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tolvane::TolvanePagesHost {

struct Origin {
    QString scheme; // lower case
    QString host;   // lower case
    int port = -1;  // -1: none named
    bool operator==(const Origin&) const = default;

    /// "scheme://host" plus ":port" when one is named.
    QString prefix() const;
    /// The origin as a URL without path.
    QUrl url() const;
    bool isLoopback() const;
};

/// "https://pages.tolvane.app".
Origin builtInOrigin();
/// The origin in force.
Origin origin();
/// Replaces the origin in force; false (nothing changed) when `url` is no
/// acceptable origin.
bool setOrigin(const QUrl& url);
/// Forgets any replacement: the next read takes the setting or the built-in value.
void resetOrigin();
/// The origin form of `url`, when it is one (scheme, host, optional port, no
/// path, user, query or fragment; https, or http on a loopback host).
std::optional<Origin> originOf(const QUrl& url);

/// The host of the origin in force.
QString webHost();

/// Whether `scheme` may carry a page address of `origin`: its own scheme, and
/// for a loopback origin also https.
bool isSecureEnough(const QUrl& url, const Origin& origin);

} // namespace tolvane::TolvanePagesHost
