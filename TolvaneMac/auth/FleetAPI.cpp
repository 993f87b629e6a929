#include "TolvaneMac/auth/FleetAPI.h"

#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/core/TrustedFiles.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/DevSecrets.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/AuthService.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/auth/FleetCookieAuth.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringDecoder>

#include <atomic>
#include <cmath>
#include <mutex>

namespace tolvane::FleetAPI {

namespace {

QString cookieAccount()
{
    return QString::fromLatin1(ServerConfig::cookieAccount);
}

bool nonEmpty(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

/// The last sign-out came from the server refusing the session (a 401),
/// not from the owner: the sign-in screen says so.
std::atomic<bool>& endedByServer()
{
    static std::atomic<bool> ended{false};
    return ended;
}

bool signedOutFlag()
{
    return Preferences().boolean(QString::fromLatin1(signedOutKey), false);
}

struct SignedOutObserver {
    std::mutex lock;
    std::function<void(bool)> observer;
};

SignedOutObserver& signedOutObserver()
{
    static SignedOutObserver o;
    return o;
}

void setSignedOutFlag(bool value)
{
    {
        // A flag already stored with this value is not written again: each
        // write flushes the whole settings file to disk.
        Preferences prefs;
        const QString key = QString::fromLatin1(signedOutKey);
        if (!prefs.contains(key) || prefs.boolean(key, !value) != value) {
            prefs.setValue(key, value);
            prefs.sync();
        }
    }
    std::function<void(bool)> observer;
    {
        SignedOutObserver& o = signedOutObserver();
        std::lock_guard guard(o.lock);
        observer = o.observer;
    }
    if (observer) observer(value);
}

/// The cached cookie, else the keychain's, written back into the cache only
/// when nothing changed since the snapshot.
std::optional<QString> storedCookie()
{
    const SessionCookieCache::Snapshot snapshot = SessionCookieCache::snapshot();
    if (nonEmpty(snapshot.value)) return snapshot.value;
    const std::optional<QString> stored = keychain().read(cookieAccount());
    if (!nonEmpty(stored)) {
        // Development builds may carry a cookie beside the executable, as the kit's clients allow.
        if (const auto dev = DevSecrets::loadFromBundle(); dev && !dev->cookie.isEmpty()) return dev->cookie;
        return std::nullopt;
    }
    SessionCookieCache::writeIfGeneration(stored, snapshot.generation);
    return stored;
}

struct TokenMemo {
    std::mutex lock;
    std::optional<QString> value;
};

TokenMemo& tokenMemo()
{
    static TokenMemo memo;
    return memo;
}

struct Cleanups {
    std::mutex lock;
    QList<std::function<void()>> list;
};

Cleanups& cleanups()
{
    static Cleanups c;
    return c;
}

/// The first `limit` bytes as UTF-8 text, or empty text when they are not valid.
QString bodyPrefix(const QByteArray& body, qsizetype limit)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body.left(limit));
    return decoder.hasError() ? QString() : text;
}

} // namespace

KeychainStore keychain()
{
    return KeychainStore::application();
}

QString cookie(bool allowReconnect)
{
    if (!allowReconnect && signedOutFlag()) throw APIError::notAuthenticated();
    if (const auto value = storedCookie()) return *value;
    throw FleetError::noToken();
}

bool storeSession(const QString& cookie, bool remember)
{
    endedByServer().store(false);
    setSignedOutFlag(false);
    SessionCookieCache::write(cookie);
    if (remember) return keychain().write(cookieAccount(), cookie);
    keychain().remove(cookieAccount());
    return true;
}

void clearSession()
{
    keychain().remove(cookieAccount());
    SessionCookieCache::write(std::nullopt);
    forgetListenerToken();
    setSignedOutFlag(true);
}

bool isSignedIn()
{
    if (signedOutFlag()) return false;
    return storedCookie().has_value();
}

void setSignedOutObserver(std::function<void(bool)> observer)
{
    SignedOutObserver& o = signedOutObserver();
    std::lock_guard guard(o.lock);
    o.observer = std::move(observer);
}

void handleUnauthorized(const std::optional<QString>& rejectedCookie)
{
    std::optional<QString> rejected = rejectedCookie;
    if (rejected) SessionCookieCache::clearIfMatching(*rejected);
    else rejected = SessionCookieCache::clearReturningPrevious();

    if (rejected) {
        // A cookie stored by a newer sign-in while the refused request was under way survives.
        if (const auto cached = SessionCookieCache::read(); nonEmpty(cached) && *cached != *rejected) return;
    }
    forgetListenerToken();
    if (!rejected) {
        endedByServer().store(true);
        clearSession();
        return;
    }
    if (const auto stored = keychain().read(cookieAccount()); nonEmpty(stored) && *stored != *rejected) return;
    // Set before the flag's observer shows the sign-in screen.
    endedByServer().store(true);
    clearSession();
}

bool sessionEndedByServer()
{
    return endedByServer().load();
}

void addSignOutCleanup(std::function<void()> cleanup)
{
    Cleanups& c = cleanups();
    std::lock_guard guard(c.lock);
    c.list.append(std::move(cleanup));
}

void signOut(URLSession* session)
{
    endedByServer().store(false);
    std::optional<QString> current;
    try {
        current = cookie(/*allowReconnect=*/true);
    } catch (...) {
    }
    clearSession();
    QList<std::function<void()>> work;
    {
        Cleanups& c = cleanups();
        std::lock_guard guard(c.lock);
        work = c.list;
    }
    for (const auto& cleanup : work) {
        try {
            cleanup();
        } catch (const std::exception& e) {
            Log::failure(QStringLiteral("sign-out cleanup failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!nonEmpty(current)) return;
    const QUrl base = ServerConfig::resolveBaseURL(Preferences());
    // Not awaited: the revocation runs on its own and its outcome is ignored.
    AuthService::revokeWebCookie(base, *current, session);
}

QString listenerTokenPath()
{
    return RemoteLaunchers::listenerTokenPath();
}

void forgetListenerToken()
{
    TokenMemo& memo = tokenMemo();
    std::lock_guard guard(memo.lock);
    memo.value.reset();
}

QString localListenerToken()
{
    if (!isSignedIn()) {
        forgetListenerToken();
        throw FleetError::noToken();
    }
    TokenMemo& memo = tokenMemo();
    {
        std::lock_guard guard(memo.lock);
        if (nonEmpty(memo.value)) return *memo.value;
    }
    // A token file others could have written or swapped is never sent.
    std::optional<QByteArray> bytes;
    try {
        bytes = TrustedFiles::read(listenerTokenPath());
    } catch (const TrustedFiles::Refused& refused) {
        throw FleetError::untrustedFile(refused.notice());
    }
    if (!bytes) throw FleetError::noToken();
    const QString token = QString::fromUtf8(*bytes).trimmed();
    if (token.isEmpty()) throw FleetError::noToken();
    std::lock_guard guard(memo.lock);
    memo.value = token;
    return token;
}

URLSession* networkSession()
{
    static URLSession* session = [] {
        URLSessionConfiguration configuration;
        configuration.maxConnectionsPerHost = 12;
        auto* s = new URLSession(configuration);
        if (auto* app = QCoreApplication::instance(); app && s->thread() != app->thread()) s->moveToThread(app->thread());
        return s; // lives as long as the process
    }();
    return session;
}

QCoro::Task<QByteArray> request(QString path, QByteArray method, std::optional<QJsonObject> body, double timeoutSeconds)
{
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0) timeoutSeconds = 60;
    const qint64 timeoutMs = qint64(std::min(timeoutSeconds, 86'400.0) * 1000);
    // Built and authorised on the client's one road (base URL after
    // readiness, cookie, "Origin"); sent on the desktop's own session.
    const APIClient client = makeClient(/*allowReconnect=*/false);
    auto building = client.authorizedPathRequest(path, timeoutMs);
    URLRequest request = co_await std::move(building);
    request.method = method;
    const std::optional<QString> sentCookie = APIClient::sentSessionCookie(request);
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    const URLSessionResponse answer = co_await networkSession()->data(request);
    const int status = answer.head.statusCode;
    if (status == 401) {
        handleUnauthorized(sentCookie);
        throw APIError::notAuthenticated();
    }
    if (status >= 200 && status <= 299) co_return answer.data;
    throw FleetError::http(status, bodyPrefix(answer.data, 200));
}

APIClient makeClient(bool allowReconnect)
{
    const QUrl base(ServerConfig::resolveBaseURL(Preferences()).toString(QUrl::FullyEncoded));
    return APIClient(base, std::make_shared<FleetCookieAuth>(allowReconnect), APIClient::defaultMutationSession(),
                     &ResumeNetworkPolicy::shared(), /*followsMigratedAppOrigin=*/true);
}

std::unique_ptr<SessionHandoffCoordinator> makeHandoffCoordinator(std::optional<APIClient> client, Clock* clock)
{
    SessionHandoffCoordinator::Options options;
    options.clock = clock;
    return std::make_unique<SessionHandoffCoordinator>(client ? std::move(*client) : makeClient(false), std::move(options));
}

QCoro::Task<LiveTaskResponse> agentStartLive(MachineID machine, QString cli, QString prompt, std::optional<QString> cwd)
{
    const CLIKind kind = CLIKind::fromSettingsKey(cli);
    if (!kind.canStartLiveTask())
        throw FleetError::http(400, QStringLiteral("This CLI cannot start a live follow-up session."));
    const LiveTaskRequest body{std::move(machine), kind, std::move(prompt), std::move(cwd)};
    const APIClient client = makeClient(/*allowReconnect=*/false);
    const Endpoint endpoint = Endpoint::homeAssignLive();
    QCoro::Task<LiveTaskResponse> post = client.post<LiveTaskResponse>(endpoint, body.toJsonBytes());
    LiveTaskResponse response = co_await std::move(post);
    co_return response;
}

LiveTaskSession confirmedLiveSession(const LiveTaskResponse& response)
{
    if (!response.isDeliveryConfirmed())
        throw FleetError::http(200, QStringLiteral("The server did not confirm delivery to the new session."));
    return response.session;
}

} // namespace tolvane::FleetAPI
