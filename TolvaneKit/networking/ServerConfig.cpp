/*
 * Picks the base URL and the session cookie from stored values, and moves the stored URL once the
 * new origin has answered properly. On the probing path a missing or known legacy setting leads to
 * the discovery requests, and their verdict goes to migrateKnownLegacyDefaultIfReady, which does
 * the writing. Probe failures travel as values, so they end in the legacy verdict. The cookie half
 * shares SessionCookieCache: resolveCookie fills it from the keychain, and the 401 rule clears it
 * before comparing what is left.
 */
#include "TolvaneKit/networking/ServerConfig.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/DevSecrets.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/URLSession.h"


namespace tolvane::ServerConfig {

namespace {

QUrl withPath(const QUrl& origin, const QString& path)
{
    QUrl u = origin;
    u.setPath(path);
    return u;
}

// `sent` is false when the fetch threw, and `response` then holds defaults. Judging the status
// code is left to the validators.
struct ProbeAnswer {
    bool sent = false;
    URLSessionResponse response;
};

/// A plain GET: no header added, no cookie.
QCoro::Task<ProbeAnswer> probe(URLSession* session, QUrl url)
{
    URLRequest request;
    request.url = url;
    // The constant is in seconds and the request wants milliseconds: 5 becomes 5000.
    request.timeoutMs = qint64(readinessTimeout * 1000);
    ProbeAnswer result;
    try {
        auto fetch = session->data(request);
        result.response = co_await std::move(fetch);
        result.sent = true;
    } catch (const std::exception&) {
        result.sent = false;
    }
    co_return result;
}

bool nonEmpty(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

} // namespace

QUrl defaultBaseURL() { return EndpointContract::legacyAppOrigin(); }
QUrl newBaseURL() { return EndpointContract::newAppOrigin(); }
QUrl mcpBaseURL() { return EndpointContract::mcpOrigin(); }

std::optional<QUrl> storedBaseURL(const Preferences& defaults)
{
    const auto text = defaults.string(QString::fromLatin1(baseURLDefaultsKey));
    if (!text || text->isEmpty()) return std::nullopt;
    // Strict parsing refuses malformed text, such as a stray percent sign, that QUrl's default
    // tolerant mode would try to repair.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QUrl resolveBaseURL(const Preferences& defaults)
{
    if (const auto stored = storedBaseURL(defaults))
        return EndpointContract::appBaseURL(stored, EndpointReadiness::legacyOnly);
    return defaultBaseURL();
}

// The probes run one after another, so slow answers add up, but the first failed one ends the
// check. Without `verifyMCPMetadata` the authorization document alone decides.
QCoro::Task<EndpointReadiness> verifyNewServiceReadiness(bool verifyMCPMetadata)
{
    URLSession session; // of its own: no cookie jar, no cache
    const ProbeAnswer auth = co_await probe(&session, withPath(newBaseURL(), QStringLiteral("/.well-known/oauth-authorization-server")));
    if (!auth.sent) co_return EndpointReadiness::legacyOnly;
    if (!EndpointContract::isValidNewAuthorizationMetadata(auth.response.data, auth.response.head.url,
                                                           auth.response.head.statusCode))
        co_return EndpointReadiness::legacyOnly;
    if (!verifyMCPMetadata) co_return EndpointReadiness::newServiceVerified;
    const QStringList resourcePaths{QStringLiteral("/.well-known/oauth-protected-resource"),
                                    QStringLiteral("/.well-known/oauth-protected-resource/mcp")};
    // Both resource documents must pass; one valid answer is not enough.
    for (const QString& path : resourcePaths) {
        const ProbeAnswer resource = co_await probe(&session, withPath(mcpBaseURL(), path));
        if (!resource.sent) co_return EndpointReadiness::legacyOnly;
        if (!EndpointContract::isValidNewProtectedResourceMetadata(resource.response.data, resource.response.head.url,
                                                                    resource.response.head.statusCode))
            co_return EndpointReadiness::legacyOnly;
    }
    co_return EndpointReadiness::newServiceVerified;
}

QUrl migrateKnownLegacyDefaultIfReady(Preferences& defaults, EndpointReadiness readiness)
{
    // Read again here, since the setting may have changed while the probes were running. A custom
    // URL stored in the meantime is returned and not overwritten.
    const std::optional<QUrl> stored = storedBaseURL(defaults);
    if (readiness == EndpointReadiness::newServiceVerified && (!stored || EndpointContract::isKnownLegacyDefault(stored))) {
        const QUrl moved = EndpointContract::appBaseURL(stored, readiness);
        defaults.setValue(QString::fromLatin1(baseURLDefaultsKey), moved.toString(QUrl::FullyEncoded));
        defaults.sync();
        return moved;
    }
    return stored ? *stored : defaultBaseURL();
}

// `defaults` is used again after the wait, so it must outlive the task.
QCoro::Task<QUrl> resolveBaseURLAfterReadiness(Preferences* defaults)
{
    const std::optional<QUrl> stored = storedBaseURL(*defaults);
    if (stored && !EndpointContract::isKnownLegacyDefault(stored)) co_return *stored;
    const EndpointReadiness readiness = co_await verifyNewServiceReadiness(true);
    co_return migrateKnownLegacyDefaultIfReady(*defaults, readiness);
}

std::optional<QString> resolveCookie(const KeychainStore& keychain)
{
    // Taken before the keychain read so that its generation dates that read. If it was 7 and a
    // sign-in moves it to 8 meanwhile, the store below is refused, though this caller still gets
    // the value it read.
    const SessionCookieCache::Snapshot snapshot = SessionCookieCache::snapshot();
    if (nonEmpty(snapshot.value)) return snapshot.value;
    if (const auto stored = keychain.read(QString::fromLatin1(cookieAccount)); nonEmpty(stored)) {
        SessionCookieCache::writeIfGeneration(stored, snapshot.generation);
        return stored;
    }
    // The development cookie is not put in the cache, so the next call looks in the keychain
    // again.
    if (const auto dev = DevSecrets::loadFromBundle()) return dev->cookie;
    return std::nullopt;
}

bool shouldSignOutOnUnauthorized(const std::optional<QString>& rejectedCookie, const KeychainStore& keychain)
{
    std::optional<QString> rejected = rejectedCookie;
    if (rejected) {
        // Clears on a match only, so a newer cookie cached by another request survives.
        SessionCookieCache::clearIfMatching(*rejected);
    } else {
        // With no cookie named, the cached one is taken as the rejected one. If there was none
        // either, the answer is true without a look at the keychain.
        rejected = SessionCookieCache::clearReturningPrevious();
        if (!rejected) return true;
    }
    // With "A" rejected and "B" cached, the 401 belongs to an old cookie and the owner stays
    // signed in. An empty cookie or one equal to "A" does not count as a replacement.
    if (const auto cached = SessionCookieCache::read(); nonEmpty(cached) && *cached != *rejected) return false;
    if (const auto stored = keychain.read(QString::fromLatin1(cookieAccount)); nonEmpty(stored) && *stored != *rejected)
        return false;
    return true;
}

QUrl sharedBaseURL()
{
    return defaultBaseURL();
}

QCoro::Task<QUrl> resolveSharedBaseURLAfterReadiness()
{
    co_return defaultBaseURL();
}

void mirrorBaseURLToSharedGroup(const QUrl&) {}

} // namespace tolvane::ServerConfig
