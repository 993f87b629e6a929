#pragma once
// The one client of the owner's home server: a small immutable value that
// stores, views and feature APIs hold and copy freely. It knows the server's
// base URL, how to authorise a request, which network manager carries
// requests that do not take the resume road, the shared resume network
// policy (GETs), and whether it follows the service's move from its legacy
// origin to the public web origin.
//
// Sending: `authorizedRequest` builds a request for a route (URL, time-out,
// trace header, authorisation); `requestData` counts it in flight and sends a
// GET of a client with a resume policy on the resume road (single-flight
// coalescing, borrowed sessions, failure actions), everything else on the
// plain road; both roads record one telemetry event per request. The typed
// verbs check the reply the same way everywhere and throw `APIError`.
//
// Every coroutine here works on a copy of the client, so a caller may drop
// its client while a request runs. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/CoalescedResponse.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvane {

class Endpoint;
class ResumeNetworkPolicy;
struct SessionAttachment;
struct SessionAttachmentInput;
struct SessionConversationTarget;
struct TelemetryClient;

/// The answer of a conditional GET.
struct ConditionalResponse {
    int status = 0;
    QByteArray data;
    std::optional<QString> etag;
    friend bool operator==(const ConditionalResponse&, const ConditionalResponse&) = default;
};

/// A decoded answer with the HTTP status of the successful reply.
template <class T> struct PreservedResponse {
    int status = 0;
    T value;
};

/// Whether a finished request spanned a move to the background, a recent
/// resume of the app, or a sleep of the machine.
struct RequestTelemetryContext {
    bool spannedBackground = false;
    std::optional<QString> appResumedAt;
    bool spannedSuspension = false;
    friend bool operator==(const RequestTelemetryContext&, const RequestTelemetryContext&) = default;
};

class APIClient {
public:
    /// `session` and `resumePolicy` are shared, not owned: both must outlive
    /// the client (the process-wide ones do). A null `session` is the
    /// process-wide mutation session; a null `resumePolicy` sends every
    /// request on the plain road. The client watches its session: a request
    /// still running when the session goes ends with a cancellation, and
    /// `session()` is null from then on, never a deleted object.
    APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, URLSession* session,
              ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin);

    /// The process-wide session for requests that do not take the resume road:
    /// made on first use, at most 12 requests at a time to one host.
    static URLSession* defaultMutationSession();

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<const AuthProvider>& auth() const { return m_auth; }
    URLSession* session() const { return m_session.data(); }
    ResumeNetworkPolicy* resumePolicy() const { return m_resumePolicy; }
    bool followsMigratedAppOrigin() const { return m_followsMigratedAppOrigin; }

    // ---- Authorised requests ------------------------------------------------

    /// A request for `endpoint` with URL, the route's time-out for `method`,
    /// the trace header and the provider's authorisation; the caller sets the
    /// HTTP method and any body. Throws `APIError::badURL` for a path that
    /// forms no URL on the server's origin; provider errors pass unchanged.
    QCoro::Task<URLRequest> authorizedRequest(Endpoint endpoint, QString method) const;
    /// The same for a path the caller built (with its query) and a time-out of
    /// its own; with `withOrigin` also the "Origin" header of the URL. The one
    /// place a request is built and authorised: the routes, the path requests
    /// and the desktop's hand-built calls all start here.
    QCoro::Task<URLRequest> authorizedPathRequest(QString path, qint64 timeoutMs, bool withOrigin = false) const;
    /// Signs out after the refused request's session and returns the error the
    /// caller throws (`notAuthenticated`). Never throws.
    QCoro::Task<APIError> handleUnauthorizedResponse(URLRequest refused) const;
    /// The "cli_session" cookie value a request carried, if any.
    static std::optional<QString> sentSessionCookie(const URLRequest& request);
    /// Whether the resume policy asks screens to refresh (clears the request).
    bool consumeResumeRefreshRequest() const;

    // ---- Typed verbs ------------------------------------------------------------
    // Bodies are JSON bytes made by the caller (`json::toOrderedBytes`, ...).

    // The route is a template parameter only so that this header needs no
    // route catalogue (`Endpoint.h`): it is always `Endpoint`, taken by value
    // so that a task started with a temporary route stays valid.
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<T> get(Route endpoint, CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendTyped<T>(*this, std::move(endpoint), QStringLiteral("GET"), std::nullopt, token);
        co_return co_await std::move(send);
    }
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<T> post(Route endpoint, std::optional<QByteArray> body = std::nullopt,
                        CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendTyped<T>(*this, std::move(endpoint), QStringLiteral("POST"), std::move(body), token);
        co_return co_await std::move(send);
    }
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<T> put(Route endpoint, std::optional<QByteArray> body = std::nullopt,
                       CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendTyped<T>(*this, std::move(endpoint), QStringLiteral("PUT"), std::move(body), token);
        co_return co_await std::move(send);
    }
    /// DELETE, with a body when one is given.
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<T> del(Route endpoint, std::optional<QByteArray> body = std::nullopt,
                       CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendTyped<T>(*this, std::move(endpoint), QStringLiteral("DELETE"), std::move(body), token);
        co_return co_await std::move(send);
    }

    /// The reply bytes; no success-page check (an HTML page comes back as is).
    QCoro::Task<QByteArray> getData(Endpoint endpoint, CancellationToken token = CancellationToken::none()) const;
    /// POST with a JSON body; the reply bytes.
    QCoro::Task<QByteArray> postData(Endpoint endpoint, QByteArray body,
                                     CancellationToken token = CancellationToken::none()) const;
    /// GET with "If-None-Match" when a tag is given; 304 gives (304, empty, tag).
    QCoro::Task<ConditionalResponse> getConditional(Endpoint endpoint, std::optional<QString> ifNoneMatch,
                                                    CancellationToken token = CancellationToken::none()) const;
    /// The reply as text. Only the status check applies: a 401 is an HTTP
    /// status error without sign-out. A final path "/login" is still an error
    /// (`notAuthenticated`, without sign-out): a sign-in page is never text.
    QCoro::Task<QString> getText(Endpoint endpoint, CancellationToken token = CancellationToken::none()) const;

    /// A JSON request on a path the caller built; the reply decoded as T.
    template <class T>
    QCoro::Task<T> request(QString path, QString method, std::optional<QByteArray> body = std::nullopt,
                           CancellationToken token = CancellationToken::none()) const
    {
        auto send = requestPathRaw(*this, path, method, std::move(body), token);
        const QByteArray bytes = co_await std::move(send);
        auto decode = decodeAnswer<T>(bytes, path);
        co_return co_await std::move(decode);
    }
    /// GET keeping the success status (200 vs 202); no sign-out, "/login" is
    /// `notAuthenticated`, a 401 an HTTP status error.
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<PreservedResponse<T>> getPreservingResponse(Route endpoint,
                                                            CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendChecked(*this, std::move(endpoint), QStringLiteral("GET"), std::nullopt, false, token);
        const CheckedAnswer answer = co_await std::move(send);
        auto decode = decodeAnswer<T>(answer.data, answer.route);
        T value = co_await std::move(decode);
        co_return PreservedResponse<T>{answer.status, std::move(value)};
    }
    template <class T, class Route>
        requires std::same_as<Route, Endpoint>
    QCoro::Task<PreservedResponse<T>> postPreservingResponse(Route endpoint, QByteArray body,
                                                             CancellationToken token = CancellationToken::none()) const
    {
        auto send = sendChecked(*this, std::move(endpoint), QStringLiteral("POST"), std::move(body), false, token);
        const CheckedAnswer answer = co_await std::move(send);
        auto decode = decodeAnswer<T>(answer.data, answer.route);
        T value = co_await std::move(decode);
        co_return PreservedResponse<T>{answer.status, std::move(value)};
    }

    /// Uploads one file for a conversation (raw body, MIME type or
    /// "application/octet-stream") and returns the checked receipt.
    /// `progress` gets fractions 0...1 while the body is sent.
    QCoro::Task<SessionAttachment> uploadSessionAttachment(SessionConversationTarget target,
                                                           SessionAttachmentInput input,
                                                           std::function<void(double)> progress = {},
                                                           CancellationToken token = CancellationToken::none()) const;

    // ---- Execution ----------------------------------------------------------------

    /// Sends a built request for `endpoint`: counts it in flight (unless it is
    /// the telemetry upload) and picks the road. Errors are the transport's.
    QCoro::Task<URLSessionResponse> requestData(URLRequest request, Endpoint endpoint, QString method,
                                                CancellationToken token = CancellationToken::none()) const;
    /// The door for feature wrappers with sessions of their own: GETs on the
    /// shared mutation session take the resume road; anything else goes
    /// straight to `via` without telemetry.
    QCoro::Task<URLSessionResponse> data(URLRequest request, URLSession* via,
                                         CancellationToken token = CancellationToken::none()) const;

    RequestTelemetryContext telemetryContext(const QDateTime& startedAt, std::optional<qint64> startBackgroundEpoch,
                                             std::optional<qint64> startUptimeMs) const;
    /// What the telemetry recorder keeps of this client.
    TelemetryClient telemetryClient() const;

private:
    /// `requestData` for a request with or without a route (a path the
    /// caller built); the route only decides the GET session kind.
    QCoro::Task<URLSessionResponse> send(URLRequest request, std::optional<Endpoint> route, QString method,
                                         CancellationToken token) const;
    // The two roads behind `send`.
    using Fetch = std::function<QCoro::Task<CoalescedResponse>(CancellationToken)>;
    /// The plain road: one attempt on `session()`, one record.
    QCoro::Task<URLSessionResponse> performNonResumeRequest(URLRequest request, QString method, bool telemetryPath,
                                                            CancellationToken token = CancellationToken::none()) const;
    /// The resume road for GETs: coalesced attempts, failure actions, one record.
    QCoro::Task<URLSessionResponse> performResumePolicyGET(URLRequest request, ResumeNetworkPolicy* policy,
                                                           bool telemetryPath, Fetch fetch,
                                                           CancellationToken token = CancellationToken::none()) const;
    /// One metered attempt on `session`; failures throw RequestMetricsError.
    static QCoro::Task<CoalescedResponse> fetchWithMetrics(URLSession* session, URLRequest request,
                                                           CancellationToken token = CancellationToken::none());

    /// A query item "wait" with exactly the value "1".
    static bool isLongPoll(const URLRequest& request);
    /// A long poll, or a notify-feed request whose "wait" is above 0.
    /// `route` is none for a request built on a path without a route.
    static bool isLongHeldPoll(const std::optional<Endpoint>& route, const URLRequest& request);
    /// "METHOD|url|If-None-Match|cookie generation".
    static QString coalesceKey(const URLRequest& request);

public:
    /// Answers at least this large are decoded on a worker thread (from
    /// their bytes, or parsed and read through their value form), so a large
    /// page or list does not stall the window.
    static constexpr qsizetype offThreadDecodeBytes = 512 * 1024;
    /// Runs `work` on the shared worker pool; resumes on the caller's thread
    /// once it is done.
    static QCoro::Task<void> runOffThread(std::function<void()> work);

private:
    template <class T> static QCoro::Task<T> decodeAnswer(QByteArray bytes, QString what)
    {
        if (bytes.size() >= offThreadDecodeBytes) {
            // Shared with the worker: it outlives this task if the task goes first.
            struct Outcome {
                std::optional<T> value;
                std::exception_ptr failure;
            };
            auto outcome = std::make_shared<Outcome>();
            auto work = runOffThread([outcome, bytes, what] {
                try {
                    outcome->value.emplace(decodeReply<T>(bytes, what));
                } catch (...) {
                    outcome->failure = std::current_exception();
                }
            });
            co_await std::move(work);
            if (outcome->failure) std::rethrow_exception(outcome->failure);
            co_return std::move(*outcome->value);
        }
        co_return decodeReply<T>(bytes, what);
    }
    template <class T> static T decodeReply(const QByteArray& bytes, const QString& what)
    {
        try {
            // Answers that read their own bytes (the hot ones) skip the value form.
            if constexpr (requires { { T::fromBytes(bytes) } -> std::same_as<T>; }) return T::fromBytes(bytes);
            else return json::decode<T>(json::parse(bytes), QString());
        } catch (const JsonError& e) {
            throw APIError::decoding(what, e.text());
        }
    }

    /// A checked answer: its status, its body and the route's path (for errors).
    struct CheckedAnswer {
        int status = 0;
        QByteArray data;
        QString route;
    };
    /// Builds, sends and checks a request for a route. `signOut`: a 401 or a
    /// final "/login" runs the sign-out step (else "/login" is
    /// `notAuthenticated` and a 401 a status error).
    static QCoro::Task<CheckedAnswer> sendChecked(APIClient self, Endpoint endpoint, QString method,
                                                  std::optional<QByteArray> body, bool signOut, CancellationToken token);
    template <class T, class Route>
    static QCoro::Task<T> sendTyped(APIClient self, Route endpoint, QString method, std::optional<QByteArray> body,
                                    CancellationToken token)
    {
        auto send = sendChecked(std::move(self), std::move(endpoint), std::move(method), std::move(body), true, token);
        const CheckedAnswer answer = co_await std::move(send);
        auto decode = decodeAnswer<T>(answer.data, answer.route);
        co_return co_await std::move(decode);
    }
    static QCoro::Task<QByteArray> requestPathRaw(APIClient self, QString path, QString method,
                                                  std::optional<QByteArray> body, CancellationToken token);

    QUrl m_baseURL;
    std::shared_ptr<const AuthProvider> m_auth;
    QPointer<URLSession> m_session;
    ResumeNetworkPolicy* m_resumePolicy;
    bool m_followsMigratedAppOrigin;
};

} // namespace tolvane
