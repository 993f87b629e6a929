#pragma once
// Which base URL to use and which session cookie to present. Owns the
// "server_base_url" setting and its one-time move from the legacy origin to
// the public web origin, taken only after the new service proved ready; the
// resolution of the cookie (process cache, keychain, development resource);
// and the rule that decides whether an HTTP 401 really means signed out.

#include "TolvaneKit/networking/EndpointReadiness.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class KeychainStore;
class Preferences;

namespace ServerConfig {

inline constexpr const char* cookieAccount = "cli_session";
inline constexpr const char* baseURLDefaultsKey = "server_base_url";
inline constexpr const char* appGroup = "group.com.drovanix.tolvane";
/// Time-out of each readiness request, in seconds.
inline constexpr double readinessTimeout = 5;

/// The legacy origin (the built-in default).
QUrl defaultBaseURL();
/// The public web origin.
QUrl newBaseURL();
/// The root origin of the MCP endpoint.
QUrl mcpBaseURL();

/// The URL stored under "server_base_url"; a text that does not parse counts as absent.
std::optional<QUrl> storedBaseURL(const Preferences& defaults);
/// The stored base URL, else the legacy origin. Never probes, never migrates.
QUrl resolveBaseURL(const Preferences& defaults);
/// A stored non-legacy origin at once; otherwise probes the public web
/// origin and answers the migration's result. Never fails.
QCoro::Task<QUrl> resolveBaseURLAfterReadiness(Preferences* defaults);
/// Fetches the discovery documents (each a plain GET with a 5-second
/// time-out, on a URL session of its own) and validates them. Never fails.
QCoro::Task<EndpointReadiness> verifyNewServiceReadiness(bool verifyMCPMetadata);
/// Moves an absent or bare legacy setting to the public web origin when the
/// readiness is verified (and writes it); otherwise answers the stored URL or
/// the legacy origin and writes nothing.
QUrl migrateKnownLegacyDefaultIfReady(Preferences& defaults, EndpointReadiness readiness);

/// The cookie to present: the cached one, else the keychain's (cached only if
/// nothing changed since the read began), else the development resource's.
std::optional<QString> resolveCookie(const KeychainStore& keychain);
/// Whether a 401 for `rejectedCookie` means the owner is signed out: not when
/// a different non-empty cookie is in force in the cache or the keychain.
/// Clears the cache as the rule says; changes nothing else.
bool shouldSignOutOnUnauthorized(const std::optional<QString>& rejectedCookie, const KeychainStore& keychain);

/// No app-group suite on the desktop: the legacy origin, without reading or probing.
QUrl sharedBaseURL();
QCoro::Task<QUrl> resolveSharedBaseURLAfterReadiness();
/// Does nothing on the desktop.
void mirrorBaseURLToSharedGroup(const QUrl& url);

} // namespace ServerConfig
} // namespace tolvane
