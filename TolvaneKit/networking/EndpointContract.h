#pragma once
// Fixed facts about the service's origins and the rules that test URLs
// against them: the legacy origin (the built-in default base URL), the public
// web origin the service moved to, and the root origin of its MCP endpoint.
//
// The three origins are deployment settings: built-in values, replaced once
// from the settings keys "deployment.legacyAppOrigin", "deployment.newAppOrigin"
// and "deployment.mcpOrigin" when those hold valid origins, or by `setOrigins`.
// An origin is a scheme, a host and an optional port, without path; plain http
// only for loopback hosts. The bare-origin tests compare scheme, host and port
// with the configured origin.

#include "TolvaneKit/networking/EndpointReadiness.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane::EndpointContract {

struct Origins {
    QUrl legacyApp;
    QUrl newApp;
    QUrl mcp;
    bool operator==(const Origins&) const = default;
};

/// The values compiled into the application.
Origins builtInOrigins();
/// The origins in force.
Origins origins();
/// Replaces the origins in force (each must pass `normalizedOrigin`; returns
/// false and changes nothing otherwise).
bool setOrigins(const Origins& origins);
/// Forgets any replacement: the next read takes settings or built-in values again.
void resetOrigins();
/// The origin form of `url` (scheme, lower-case host, port; no path), or
/// nothing when it is not an acceptable origin.
std::optional<QUrl> normalizedOrigin(const QUrl& url);

QUrl legacyAppOrigin();
QUrl newAppOrigin();
QUrl mcpOrigin();
/// `mcpOrigin` followed by "/mcp".
QUrl mcpEndpoint();
QString legacyAppHost();
QString newAppHost();
QStringList trustedAppHosts();
/// Where the CLI is downloaded from: "https://get.tolvane.com", or the origin
/// in the settings key "deployment.cliDownloadOrigin" when that is valid.
QUrl cliDownloadOrigin();
QString cliDownloadHost();

inline constexpr const char* desktopArtifactPath = "/api/home/desktop-release/artifact";
inline constexpr const char* nativeDeepLinkScheme = "tolvane";
inline constexpr const char* pushKeyPath = "/api/push/key";

/// The bare legacy origin: same scheme, host (any case) and port, no user,
/// password, query or fragment, path empty or "/".
bool isKnownLegacyDefault(const std::optional<QUrl>& url);
bool isKnownNewDefault(const std::optional<QUrl>& url);
bool isDefaultMigration(const std::optional<QUrl>& from, const std::optional<QUrl>& to);

/// The base URL for a stored setting and a readiness.
QUrl appBaseURL(const std::optional<QUrl>& stored, EndpointReadiness readiness);

/// The OAuth authorization server metadata of the public web origin.
bool isValidNewAuthorizationMetadata(const QByteArray& data, const std::optional<QUrl>& responseURL, int statusCode);
/// The OAuth protected resource metadata of the MCP endpoint.
bool isValidNewProtectedResourceMetadata(const QByteArray& data, const std::optional<QUrl>& responseURL, int statusCode);
/// `mcpOrigin` with `path`.
QUrl mcpMetadataURL(const QString& path);

/// One storage identity for both default origins (the legacy origin's text);
/// any other URL keeps its own text.
QString handoffStorageIdentity(const QUrl& url);
/// Every text under which hand-off state of `url` may have been stored.
QStringList handoffStorageIdentities(const QUrl& url);

/// Whether a desktop release artifact may be downloaded from `url`.
bool isTrustedDesktopArtifactURL(const std::optional<QUrl>& url, const QString& platform,
                                 const std::optional<QString>& version);

} // namespace tolvane::EndpointContract
