/*
 * Carries a request from a typed verb to the wire and back. The verbs go through `sendChecked` or
 * `sendGET`, which have the request built and authorised, then hand it to `send`; that picks the
 * resume road for GETs of a client with a policy and the plain road otherwise. On the way back
 * `mappedFailures` turns transport errors into `APIError`, and `checkReply` judges the HTTP
 * answer. The request that was sent must be kept until that check, because signing out reads the
 * cookie it carried. Shared state lies outside the client: the session cookie cache, the
 * interaction recorder's in-flight count and the resume policy.
 */
#include "TolvaneKit/networking/APIClient.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/GETFailureClassifier.h"
#include "TolvaneKit/networking/RequestTelemetrySpan.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TelemetryClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tolvane {

namespace {

constexpr const char* telemetryEventsPath = "/api/home/telemetry/events";

// Uploads of telemetry are left out of the in-flight count and the request records; otherwise each
// upload would produce new events to upload.
bool isTelemetryUpload(const URLRequest& request) { return request.url.path() == QLatin1String(telemetryEventsPath); }

// NaN, infinite, zero and negative values give 60 seconds; larger values are capped at one day
// before the conversion, so the product fits easily in 64 bits. 2.5 gives 2500, and 100000 gives
// 86400000.
qint64 timeoutMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0) return 60'000;
    return qint64(std::llround(std::min(seconds, 86'400.0) * 1000.0));
}

// Falls back to the shared policy only for clock and telemetry questions. `send` tests the
// client's own pointer instead, so a client without a policy still uses the plain road.
ResumeNetworkPolicy& policyOf(const APIClient& client)
{
    return client.resumePolicy() ? *client.resumePolicy() : ResumeNetworkPolicy::shared();
}

Clock& clockOf(const APIClient& client)
{
    // A policy may have no clock of its own; the system clock then stands in.
    Clock* clock = policyOf(client).clock();
    return clock ? *clock : *Clock::system();
}

// Plain text prefixes, not whole path segments: "/api/home/session-file" also matches a path that
// goes on with more letters.
bool hasPrefix(const QString& path, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (path.startsWith(QLatin1String(p))) return true;
    return false;
}

// Decides whether a GET borrows the download session. The route's case settles it where the case
// is telling; for other routes, and for requests without a route, the path of the URL decides.
bool isDownload(const std::optional<Endpoint>& route, const URLRequest& request)
{
    const auto byPath = [&] {
        return hasPrefix(request.url.path(), {"/api/home/chat/attachment", "/api/home/session-file",
                                              "/api/home/diagnostics/speedtest/payload"});
    };
    if (!route) return byPath();
    const Endpoint& endpoint = *route;
    switch (endpoint.route()) {
    case Endpoint::Case::speedtestPayload:
    case Endpoint::Case::sessionAttachmentPreview:
    case Endpoint::Case::sessionAttachmentServerPreview:
        return true;
    // This case can carry different paths, so the route's own path has to be looked at.
    case Endpoint::Case::railPath:
        return endpoint.path().startsWith(QLatin1String("/api/home/session-file"));
    default:
        return byPath();
    }
}

/// The sent request's failures below HTTP as `APIError`s.
QCoro::Task<URLSessionResponse> mappedFailures(QCoro::Task<URLSessionResponse> sending)
{
    try {
        co_return co_await std::move(sending);
    } catch (const APIError&) {
        // Already in the form callers expect; converting it again could lose its kind and status.
        throw;
    } catch (...) {
        throw APIError::from(std::current_exception());
    }
}

/// `requestData` with failures mapped.
QCoro::Task<URLSessionResponse> sendMapped(APIClient client, URLRequest request, Endpoint endpoint, QString method,
                                           CancellationToken token)
{
    // Only the sending is wrapped. Building a request happens before this, so errors of the auth
    // provider reach the caller as they were thrown.
    auto sending = mappedFailures(client.requestData(std::move(request), std::move(endpoint), std::move(method), token));
    co_return co_await std::move(sending);
}

/// Sign-out step, status check and success-page step on an answer.
struct Checks {
    bool signOut = true;
    bool status = true;
    bool successPage = true;
};

// The steps run from the most specific to the least, and the first that fails throws. A 401 with
// `signOut` set ends as `notAuthenticated`; without it the same 401 falls through to the status
// step and becomes an HTTP status error. Returning normally means that the reply passed each step
// asked for.
QCoro::Task<void> checkReply(APIClient client, URLRequest sent, URLSessionResponse reply, Checks checks)
{
    const HTTPResponseHead& head = reply.head;
    if (head.statusCode == 0) co_return; // not an HTTP answer
    // The URL in the reply head is compared, not the one requested: a redirect to the sign-in page
    // can end with status 200, which the status step alone would accept.
    const bool toLogin = head.url.path() == QLatin1String("/login");
    if (checks.signOut && (toLogin || head.statusCode == 401)) {
        // Await into a named local first: GCC 12 frees the exception object of
        // `throw co_await ...` with the coroutine frame.
        auto signOut = client.handleUnauthorizedResponse(sent);
        APIError failure = co_await std::move(signOut);
        throw failure;
    }
    // Still an error when the caller wants no sign-out, but the stored session is left as it is.
    if (!checks.signOut && toLogin) throw APIError::notAuthenticated();
    const QString bodyText = APIError::errorBodyText(reply.data);
    if (checks.status && (head.statusCode < 200 || head.statusCode > 299))
        throw APIError::fromStatus(head.statusCode, bodyText);
    // By now the status is known to be good if it was checked. HTML where data was expected is
    // reported as a restarting server; the body is searched too, for pages sent with another
    // content type.
    if (checks.successPage
        && (head.value("Content-Type").toLower().contains("text/html") || APIError::containsHTMLMarker(bodyText)))
        throw APIError::serverRestarting();
}

} // namespace

APIClient::APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, URLSession* session,
                     ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin)
    : m_baseURL(std::move(baseURL))
    , m_auth(std::move(auth))
    , m_session(session ? session : defaultMutationSession())
    , m_resumePolicy(resumePolicy)
    , m_followsMigratedAppOrigin(followsMigratedAppOrigin)
{
}

// `work` returns nothing, so a caller that needs a result passes it out through state shared with
// the closure, as `decodeAnswer` does with its `Outcome`.
QCoro::Task<void> APIClient::runOffThread(std::function<void()> work)
{
    co_await QtConcurrent::run(std::move(work));
}

URLSession* APIClient::defaultMutationSession()
{
    // A function-local static, so it is built once even if two threads ask first at the same time.
    static URLSession* session = [] {
        URLSessionConfiguration configuration;
        configuration.maxConnectionsPerHost = 12;
        auto* s = new URLSession(configuration);
        // The first caller may be on a worker thread. The session is moved to the application's
        // thread while the creating thread still owns it, as Qt allows only an object's current
        // thread to push it elsewhere. Without an application object it stays where it was made.
        if (auto* app = QCoreApplication::instance(); app && s->thread() != app->thread()) s->moveToThread(app->thread());
        return s; // lives as long as the process
    }();
    return session;
}

// ---- Authorised requests ----------------------------------------------------

namespace {
// Only a client that follows the move, and whose base is a known legacy default or the new base,
// has its base resolved again. A custom server address is returned untouched.
QCoro::Task<QUrl> chooseBase(QUrl baseURL, bool follows)
{
    if (follows && (EndpointContract::isKnownLegacyDefault(baseURL) || baseURL == ServerConfig::newBaseURL())) {
        // Passed by address into the task, so it must stay in this frame until the await below has
        // finished.
        Preferences defaults;
        auto resolving = ServerConfig::resolveBaseURLAfterReadiness(&defaults);
        co_return co_await std::move(resolving);
    }
    co_return baseURL;
}
} // namespace

QCoro::Task<URLRequest> APIClient::authorizedRequest(Endpoint endpoint, QString method) const
{
    // Copied before the first suspension. After that the object behind `this` may be gone, so the
    // code below uses only `self`; the other coroutines here follow the same rule.
    const APIClient self = *this;
    const Endpoint route = endpoint;
    auto build = self.authorizedPathRequest(route.path(), timeoutMs(route.requestTimeoutInterval(method)));
    co_return co_await std::move(build);
}

QCoro::Task<URLRequest> APIClient::authorizedPathRequest(QString path, qint64 timeoutMs, bool withOrigin) const
{
    const APIClient self = *this;
    const QUrl base = co_await chooseBase(self.m_baseURL, self.m_followsMigratedAppOrigin);
    const std::optional<QUrl> url = ServerOrigin::resolve(base, path);
    // Thrown before the provider is asked, so a bad path costs no authorisation. `m_auth` must not
    // be null: it is used unconditionally below.
    if (!url) throw APIError::badURL(path);
    URLRequest request;
    request.url = *url;
    request.timeoutMs = timeoutMs;
    if (auto trace = ConnectionTraceContext::currentTraceId())
        request.setHeader(ConnectionTraceContext::headerName, trace->toUtf8());
    // Taken from the resolved URL rather than from `m_baseURL`, as `chooseBase` may have picked
    // another origin.
    if (withOrigin) request.setHeader("Origin", ServerOrigin::originText(*url).toUtf8());
    // Comes last, so the provider sees the final URL and headers. The method and the body are set
    // later by the callers, so authorisation cannot depend on them.
    auto authorising = self.m_auth->authorize(std::move(request));
    co_return co_await std::move(authorising);
}

QCoro::Task<APIError> APIClient::handleUnauthorizedResponse(URLRequest refused) const
{
    const std::shared_ptr<const AuthProvider> auth = m_auth;
    // Read from the request, not from the cache: the cache may already hold a newer session by the
    // time this refusal arrives.
    const std::optional<QString> rejected = sentSessionCookie(refused);
    try {
        if (rejected) {
            // The rejected value goes to both the cache and the provider, so a late refusal of an
            // old session can be told apart from one of the current session.
            SessionCookieCache::clearIfMatching(*rejected);
            co_await auth->handleUnauthorized(rejected);
        } else {
            // The request carried no session cookie, so there is nothing to match against: the
            // cache is emptied and the provider signs out fully.
            SessionCookieCache::write(std::nullopt);
            co_await auth->signOut();
        }
    } catch (...) {
        // Signing out is best effort; the caller still reports the refusal.
    }
    co_return APIError::notAuthenticated();
}

// Splits the header at semicolons, trims spaces and tabs, and takes the first piece that starts
// with the cookie name and "=". From "a=1; cli_session=abc" the second piece loses its leading
// space and gives "abc". Since the "=" is part of the prefix, a longer name such as "cli_session2"
// does not match.
std::optional<QString> APIClient::sentSessionCookie(const URLRequest& request)
{
    if (!request.hasHeader("Cookie")) return std::nullopt;
    const QString header = QString::fromUtf8(request.header("Cookie"));
    const QString prefix = QString::fromLatin1(AuthProvider::cookieName) + QLatin1Char('=');
    for (const QString& raw : header.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        qsizetype begin = 0, end = raw.size();
        while (begin < end && (raw[begin] == QLatin1Char(' ') || raw[begin] == QLatin1Char('\t'))) ++begin;
        while (end > begin && (raw[end - 1] == QLatin1Char(' ') || raw[end - 1] == QLatin1Char('\t'))) --end;
        const QString piece = raw.mid(begin, end - begin);
        if (!piece.startsWith(prefix)) continue;
        const QString value = piece.mid(prefix.size());
        // An empty value counts as no cookie, which sends `handleUnauthorizedResponse` down its
        // full sign-out branch.
        if (value.isEmpty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

bool APIClient::consumeResumeRefreshRequest() const
{
    // Asks only the client's own policy. Falling back to the shared one, as `policyOf` does, would
    // use up a request meant for other clients.
    return m_resumePolicy ? m_resumePolicy->consumeForegroundRefreshRequest() : false;
}

TelemetryClient APIClient::telemetryClient() const
{
    const APIClient self = *this;
    TelemetryClient client;
    client.baseURL = m_baseURL;
    // The closure holds its own copy of the client, but that copy only watches the session and
    // does not keep it alive.
    client.postEvents = [self](QByteArray body) -> QCoro::Task<QByteArray> {
        // The recorder keeps the newest client for its uploads, and may keep
        // it longer than the session it posts through: a session gone since
        // is a failure the recorder retries (through whichever client it
        // holds by then).
        if (!self.m_session) throw APIError::transport(QStringLiteral("the connection of this client was closed"));
        // A refused batch (4xx, signed out) is given up by the recorder; every
        // other failure is retried, so only those two are told apart here.
        std::optional<QString> refused;
        try {
            co_return co_await self.postData(Endpoint::interactionTelemetry(), std::move(body));
        } catch (const APIError& error) {
            // `postData` checks with sign-out, so a 401 arrives as `notAuthenticated` and has to
            // be named separately. A 413 is refused for good; a 503 or a transport error is
            // rethrown and tried again.
            const bool clientError = (error.kind() == APIError::Case::httpStatus && error.status() >= 400 && error.status() <= 499)
                || error.kind() == APIError::Case::notAuthenticated;
            if (!clientError) throw;
            refused = error.errorDescription();
        }
        throw TelemetryBatchRefused(refused->toStdString());
    };
    return client;
}

// ---- Typed verbs ------------------------------------------------------------

QCoro::Task<APIClient::CheckedAnswer> APIClient::sendChecked(APIClient self, Endpoint endpoint, QString method,
                                                             std::optional<QByteArray> body, bool signOut,
                                                             CancellationToken token)
{
    auto build = self.authorizedRequest(endpoint, method);
    URLRequest request = co_await std::move(build);
    // Set after authorisation, as `authorizedRequest` fills in neither the method nor the body.
    request.method = method.toUtf8();
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(body);
    }
    // `request` is copied here, not moved: `checkReply` needs it afterwards to find the refused
    // cookie.
    auto send = sendMapped(self, request, endpoint, method, token);
    const URLSessionResponse reply = co_await std::move(send);
    auto check = checkReply(self, request, reply, signOut ? Checks{} : Checks{false, true, true});
    co_await std::move(check);
    co_return CheckedAnswer{reply.head.statusCode, reply.data, endpoint.path()};
}

namespace {
// Keeps the request beside its reply because each verb runs its own checks later, and the sign-out
// step needs the request that was sent.
struct SentGET {
    URLRequest request;
    URLSessionResponse reply;
};

/// Builds the authorised GET for `route` (with "If-None-Match" when given)
/// and sends it; the reply is not checked yet.
QCoro::Task<SentGET> sendGET(APIClient self, Endpoint route, std::optional<QString> ifNoneMatch,
                             CancellationToken token)
{
    const QString method = QStringLiteral("GET");
    auto build = self.authorizedRequest(route, method);
    SentGET sent;
    sent.request = co_await std::move(build);
    sent.request.method = "GET";
    if (ifNoneMatch) sent.request.setHeader("If-None-Match", ifNoneMatch->toUtf8());
    auto send = sendMapped(self, sent.request, route, method, token);
    sent.reply = co_await std::move(send);
    co_return sent;
}
} // namespace

QCoro::Task<QByteArray> APIClient::getData(Endpoint endpoint, CancellationToken token) const
{
    const APIClient self = *this;
    auto send = sendGET(self, endpoint, std::nullopt, token);
    const SentGET sent = co_await std::move(send);
    co_await checkReply(self, sent.request, sent.reply, Checks{true, true, false});
    co_return sent.reply.data;
}

QCoro::Task<QByteArray> APIClient::postData(Endpoint endpoint, QByteArray body, CancellationToken token) const
{
    auto send = sendChecked(*this, std::move(endpoint), QStringLiteral("POST"), std::move(body), true, token);
    const CheckedAnswer answer = co_await std::move(send);
    co_return answer.data;
}

QCoro::Task<ConditionalResponse> APIClient::getConditional(Endpoint endpoint, std::optional<QString> ifNoneMatch,
                                                           CancellationToken token) const
{
    const APIClient self = *this;
    auto send = sendGET(self, endpoint, ifNoneMatch, token);
    const SentGET sent = co_await std::move(send);
    const URLRequest& request = sent.request;
    const URLSessionResponse& reply = sent.reply;
    // No HTTP answer, so there is no status or tag to judge; the bytes are passed on with status
    // 0.
    if (reply.head.statusCode == 0) co_return ConditionalResponse{0, reply.data, std::nullopt};
    // The checks are split around the 304. Sign-out must come first, but a 304 lies outside 200 to
    // 299, so the status step would turn "not modified" into an error.
    co_await checkReply(self, request, reply, Checks{true, false, false});
    if (reply.head.statusCode == 304) co_return ConditionalResponse{304, {}, ifNoneMatch};
    // Sign-out is off because the first call has already thrown for a 401 or a sign-in page; only
    // the status and the HTML page are left to judge.
    co_await checkReply(self, request, reply, Checks{false, true, true});
    std::optional<QString> etag;
    if (reply.head.hasHeader("ETag")) etag = QString::fromUtf8(reply.head.value("ETag"));
    co_return ConditionalResponse{reply.head.statusCode, reply.data, etag};
}

QCoro::Task<QString> APIClient::getText(Endpoint endpoint, CancellationToken token) const
{
    const APIClient self = *this;
    auto send = sendGET(self, endpoint, std::nullopt, token);
    const SentGET sent = co_await std::move(send);
    co_await checkReply(self, sent.request, sent.reply, Checks{false, true, false});
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(sent.reply.data);
    // Bytes that are not valid UTF-8 give a null string, not an exception, so callers cannot tell
    // them from an empty text by content alone.
    if (decoder.hasError()) co_return QString();
    co_return text;
}

QCoro::Task<QByteArray> APIClient::requestPathRaw(APIClient self, QString path, QString method,
                                                  std::optional<QByteArray> body, CancellationToken token)
{
    // Requests other than GET also carry the "Origin" header. The time-out is fixed at 30 seconds,
    // as there is no route to ask.
    auto build = self.authorizedPathRequest(path, 30'000, method != QLatin1String("GET"));
    URLRequest request = co_await std::move(build);
    request.method = method.toUtf8();
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(body);
    }
    // Without a route, `send` chooses the session kind from the URL alone.
    auto send = mappedFailures(self.send(request, std::nullopt, method, token));
    const URLSessionResponse reply = co_await std::move(send);
    co_await checkReply(self, request, reply, Checks{});
    co_return reply.data;
}

// ---- Execution ----------------------------------------------------------------

QCoro::Task<URLSessionResponse> APIClient::requestData(URLRequest request, Endpoint endpoint, QString method,
                                                       CancellationToken token) const
{
    auto sending = send(std::move(request), std::optional<Endpoint>(std::move(endpoint)), std::move(method), token);
    co_return co_await std::move(sending);
}

QCoro::Task<URLSessionResponse> APIClient::send(URLRequest request, std::optional<Endpoint> route, QString method,
                                                CancellationToken token) const
{
    const APIClient self = *this;
    const QString upper = method.toUpper();
    const bool telemetryPath = isTelemetryUpload(request);
    // Counted before a road is chosen, so each way out of both roads has to balance it, either
    // through the request's record or by lowering the count by hand.
    if (!telemetryPath) InteractionRecorder::shared().requestStarted();
    if (upper == QLatin1String("GET") && self.m_resumePolicy) {
        ResumeNetworkPolicy* policy = self.m_resumePolicy;
        // The policy is not owned and the fetch may start later, inside the coalescer, so it is
        // watched rather than trusted to exist.
        QPointer<ResumeNetworkPolicy> guard(policy);
        // Long-held polls are tested first, so a request that is both a poll and a download
        // borrows the poll session.
        const ResumeNetworkPolicy::SessionKind kind = isLongHeldPoll(route, request)
            ? ResumeNetworkPolicy::SessionKind::longPoll
            : (isDownload(route, request) ? ResumeNetworkPolicy::SessionKind::download
                                          : ResumeNetworkPolicy::SessionKind::get);
        // One attempt, run by the coalescer and possibly shared by several callers; hence it obeys
        // the flight's token and not that of a single caller. The captures are read only before
        // the `co_await`. After it the code touches only `borrow`, which lives in this coroutine's
        // frame, so it does not depend on the closure still existing.
        Fetch fetch = [guard, kind, request](CancellationToken flightToken) -> QCoro::Task<CoalescedResponse> {
            if (!guard) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
            std::unique_ptr<ResumeNetworkPolicy::SessionBorrow> borrow = guard->borrow(kind);
            try {
                CoalescedResponse response = co_await fetchWithMetrics(borrow->session(), request, flightToken);
                // The borrow is ended on success and on failure alike, once the transfer is over
                // and the session is no longer needed.
                borrow->end();
                co_return response;
            } catch (...) {
                borrow->end();
                throw;
            }
        };
        co_return co_await self.performResumePolicyGET(std::move(request), policy, telemetryPath, std::move(fetch),
                                                       token);
    }
    co_return co_await self.performNonResumeRequest(std::move(request), upper, telemetryPath, token);
}

QCoro::Task<URLSessionResponse> APIClient::data(URLRequest request, URLSession* via, CancellationToken token) const
{
    const APIClient self = *this;
    // The method is taken from the request itself here. An empty method does not count as GET and
    // goes straight to `via`.
    if (via == defaultMutationSession() && request.method.toUpper() == "GET" && self.m_resumePolicy)
        co_return co_await self.send(std::move(request), std::nullopt, QStringLiteral("GET"), token);
    co_return co_await via->data(std::move(request), token);
}

QCoro::Task<URLSessionResponse> APIClient::performNonResumeRequest(URLRequest request, QString method,
                                                                   bool telemetryPath, CancellationToken token) const
{
    const APIClient self = *this;
    const QString upper = method;
    const RequestTelemetrySpan span(self, request.url.path(), upper, isLongPoll(request));
    // Lives in this frame for the whole transfer, because the options hold only a pointer to it.
    RequestMetricsCollector collector;
    URLTaskOptions options;
    options.metrics = &collector;
    try {
        // Thrown inside the `try`, so a closed session is recorded like any other failure, with
        // status 0.
        if (!self.m_session) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        URLSessionResponse reply = co_await self.m_session->data(request, token, options);
        if (!telemetryPath) span.record(reply.head.statusCode, collector.networkMilliseconds());
        co_return reply;
    } catch (...) {
        if (!telemetryPath) span.record(0, collector.networkMilliseconds());
        throw;
    }
}

QCoro::Task<CoalescedResponse> APIClient::fetchWithMetrics(URLSession* session, URLRequest request,
                                                           CancellationToken token)
{
    RequestMetricsCollector collector;
    URLTaskOptions options;
    options.metrics = &collector;
    std::exception_ptr failure;
    try {
        URLSessionResponse reply = co_await session->data(std::move(request), token, options);
        co_return CoalescedResponse{std::move(reply.data), std::move(reply.head), collector.networkMilliseconds()};
    } catch (...) {
        failure = std::current_exception();
    }
    // The network time measured so far travels with the original error, as the collector ends with
    // this frame. `performResumePolicyGET` unwraps both.
    throw RequestMetricsError(failure, collector.networkMilliseconds());
}

// Runs attempts until one succeeds or the policy stops them. Each attempt has its own span, but a
// silently retried one is left unrecorded, so callers and telemetry see a single result. Errors
// leave here unwrapped, and `mappedFailures` gives them their `APIError` form.
QCoro::Task<URLSessionResponse> APIClient::performResumePolicyGET(URLRequest request, ResumeNetworkPolicy* policy,
                                                                  bool telemetryPath, Fetch fetch,
                                                                  CancellationToken token) const
{
    const APIClient self = *this;
    QPointer<ResumeNetworkPolicy> guard(policy);
    Clock& clock = clockOf(self);
    // Taken once, before the loop: the policy judges a retry by the time since the first attempt,
    // while each span times only its own.
    const QDateTime firstStartedAt = clock.now();
    const bool longPoll = isLongPoll(request);
    // For exits that make no telemetry record: takes back the count added in `send`. It stops at
    // zero, and skips the uploads that were not counted.
    auto countOut = [&] {
        if (telemetryPath) return;
        InteractionRecorder& recorder = InteractionRecorder::shared();
        recorder.updateSignature([](StateSignature& s) { s.requestsInFlight = std::max<qint64>(s.requestsInFlight - 1, 0); });
    };
    if (token.isCancelled()) {
        countOut();
        throw APIError::cancelled();
    }
    // Computed once, so retries keep the cookie generation that was current when the request
    // began.
    const QString key = coalesceKey(request);
    // Bulk transfers are left out of the failure bookkeeping below.
    const bool bookkeepingPath = !hasPrefix(request.url.path(), {"/api/home/chat/attachment", "/api/home/session-file",
                                                                 "/api/home/diagnostics/speedtest/payload"});
    for (int attempt = 1;; ++attempt) {
        const RequestTelemetrySpan span(self, request.url.path(), QStringLiteral("GET"), longPoll);
        // Read again for each attempt, since the app may have moved to another epoch between them.
        // The 0 is only a placeholder: a missing policy throws just below.
        const qint64 epoch = guard ? guard->currentEpoch() : 0;
        std::exception_ptr failure;
        try {
            if (!guard) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
            CoalescedResponse response = co_await guard->coalescer().run(key, epoch, fetch, token);
            if (!telemetryPath) span.record(response.response.statusCode, response.networkMilliseconds);
            co_return URLSessionResponse{std::move(response.data), std::move(response.response)};
        } catch (...) {
            failure = std::current_exception();
        }
        // An error that is not a `RequestMetricsError` stands for itself and has no network time.
        std::exception_ptr underlying = failure;
        std::optional<qint64> networkMs;
        try {
            std::rethrow_exception(failure);
        } catch (const RequestMetricsError& e) {
            underlying = e.underlying;
            networkMs = e.networkMilliseconds;
        } catch (...) {
        }
        auto recordFailure = [&] {
            if (!telemetryPath) span.record(0, networkMs);
        };
        // The caller's own cancellation wins over whatever error came back, and is checked before
        // the policy can ask for a retry.
        if (token.isCancelled()) {
            recordFailure();
            throw APIError::cancelled();
        }
        // The policy may have been destroyed during the await. Nobody is left to classify or
        // retry, so the error goes out as it is.
        if (!guard) {
            recordFailure();
            std::rethrow_exception(underlying);
        }
        const QDateTime finishedAt = clock.now();
        const GETFailure classified = GETFailureClassifier::classify(underlying);
        // Only the first attempt is reported, so one request that keeps failing counts once. Long
        // polls are left out.
        if (attempt == 1 && bookkeepingPath && !longPoll) {
            const bool spanned = guard->spannedSuspension(span.startedAt(), finishedAt, span.startUptimeMs(), std::nullopt);
            guard->recordStatusZeroGETFailure(classified, spanned, finishedAt);
        }
        switch (guard->failureAction(classified, firstStartedAt, attempt, finishedAt)) {
        case ResumeNetworkPolicy::FailureAction::retrySilently:
            if (token.isCancelled()) {
                countOut();
                throw APIError::cancelled();
            }
            // Starts the next attempt at once, with the same key and request but a new span and
            // epoch.
            continue;
        case ResumeNetworkPolicy::FailureAction::surface:
            recordFailure();
            std::rethrow_exception(underlying);
        // The failure is recorded, but the caller sees a cancellation instead of an error.
        case ResumeNetworkPolicy::FailureAction::ignore:
            recordFailure();
            throw APIError::cancelled();
        }
    }
}

// The finish time is the moment of this call, so it has to be made as soon as the request ends. It
// also works for a client without a policy, through the shared one.
RequestTelemetryContext APIClient::telemetryContext(const QDateTime& startedAt, std::optional<qint64> startBackgroundEpoch,
                                                    std::optional<qint64> startUptimeMs) const
{
    ResumeNetworkPolicy& policy = policyOf(*this);
    Clock& clock = clockOf(*this);
    RequestTelemetryContext context;
    context.spannedBackground = policy.spannedBackground(startedAt, startBackgroundEpoch, clock.now());
    context.appResumedAt = policy.appResumedAtISO(startedAt);
    const QDateTime finishedAt = clock.now();
    context.spannedSuspension = policy.spannedSuspension(startedAt, finishedAt, startUptimeMs, std::nullopt);
    return context;
}

// "wait=1" matches; "wait=25" and "wait=true" do not.
bool APIClient::isLongPoll(const URLRequest& request)
{
    if (!request.url.isValid() || !request.url.hasQuery()) return false;
    const QUrlQuery query(request.url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        if (name == QLatin1String("wait") && value == QLatin1String("1")) return true;
    return false;
}

// Used only to choose the session. A feed request with "wait=25" borrows the long-poll session,
// yet spans and failure bookkeeping go by `isLongPoll` and treat it as an ordinary GET.
bool APIClient::isLongHeldPoll(const std::optional<Endpoint>& route, const URLRequest& request)
{
    if (isLongPoll(request)) return true;
    const bool isFeed = route ? route->route() == Endpoint::Case::notifyFeed
                              : request.url.path() == QLatin1String("/api/home/notify/feed");
    if (!isFeed) return false;
    const QUrlQuery query(request.url);
    if (!query.hasQueryItem(QStringLiteral("wait"))) return false;
    bool ok = false;
    const qint64 wait = query.queryItemValue(QStringLiteral("wait"), QUrl::FullyDecoded).toLongLong(&ok);
    // "wait=0" is false, and so is "wait=abc", as the conversion fails.
    return ok && wait > 0;
}

// GETs with equal keys may share one flight, so whatever can change the answer belongs here. The
// tag is included because a 304 makes sense only to a caller that sent that tag; the generation
// keeps requests of different sessions apart. With tag "v7" and generation 3 the key ends in
// "|v7|3". Other headers and the time-out are not part of it, so requests that differ only in
// their trace id still match.
QString APIClient::coalesceKey(const URLRequest& request)
{
    const QString method = request.method.isEmpty() ? QStringLiteral("GET") : QString::fromUtf8(request.method).toUpper();
    const QString url = request.url.isEmpty() ? QString() : request.url.toString(QUrl::FullyEncoded);
    const QString tag = QString::fromUtf8(request.header("If-None-Match"));
    return method + QLatin1Char('|') + url + QLatin1Char('|') + tag + QLatin1Char('|')
        + QString::number(SessionCookieCache::snapshot().generation);
}

} // namespace tolvane
