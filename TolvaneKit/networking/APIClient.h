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
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/CoalescedResponse.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvane {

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
    /// request on the plain road.
    APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, URLSession* session,
              ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin);

    /// The process-wide session for requests that do not take the resume road:
    /// made on first use, at most 12 requests at a time to one host.
    static URLSession* defaultMutationSession();

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<const AuthProvider>& auth() const { return m_auth; }
    URLSession* session() const { return m_session; }
    ResumeNetworkPolicy* resumePolicy() const { return m_resumePolicy; }
    bool followsMigratedAppOrigin() const { return m_followsMigratedAppOrigin; }

    // ---- Authorised requests ------------------------------------------------

    /// A request for `endpoint` with URL, the route's time-out for `method`,
    /// the trace header and the provider's authorisation; the caller sets the
    /// HTTP method and any body. Throws `APIError::badURL` for a path that
    /// forms no URL on the server's origin; provider errors pass unchanged.
    QCoro::Task<URLRequest> authorizedRequest(const Endpoint& endpoint, const QString& method) const;
    /// Signs out after the refused request's session and returns the error the
    /// caller throws (`notAuthenticated`). Never throws.
    QCoro::Task<APIError> handleUnauthorizedResponse(const URLRequest& refused) const;
    /// The "cli_session" cookie value a request carried, if any.
    static std::optional<QString> sentSessionCookie(const URLRequest& request);
    /// Whether the resume policy asks screens to refresh (clears the request).
    bool consumeResumeRefreshRequest() const;

    // ---- Typed verbs ------------------------------------------------------------
    // Bodies are JSON bytes made by the caller (`json::toOrderedBytes`, ...).

    template <class T> QCoro::Task<T> get(const Endpoint& endpoint, CancellationToken token = CancellationToken::none()) const
    {
        co_return decodeReply<T>(co_await sendRaw(*this, endpoint, "GET", std::nullopt, token), endpoint.path());
    }
    template <class T>
    QCoro::Task<T> post(const Endpoint& endpoint, std::optional<QByteArray> body = std::nullopt,
                        CancellationToken token = CancellationToken::none()) const
    {
        co_return decodeReply<T>(co_await sendRaw(*this, endpoint, "POST", std::move(body), token), endpoint.path());
    }
    template <class T>
    QCoro::Task<T> put(const Endpoint& endpoint, std::optional<QByteArray> body = std::nullopt,
                       CancellationToken token = CancellationToken::none()) const
    {
        co_return decodeReply<T>(co_await sendRaw(*this, endpoint, "PUT", std::move(body), token), endpoint.path());
    }
    /// DELETE, with a body when one is given.
    template <class T>
    QCoro::Task<T> del(const Endpoint& endpoint, std::optional<QByteArray> body = std::nullopt,
                       CancellationToken token = CancellationToken::none()) const
    {
        co_return decodeReply<T>(co_await sendRaw(*this, endpoint, "DELETE", std::move(body), token), endpoint.path());
    }

    /// The reply bytes; no success-page check (an HTML page comes back as is).
    QCoro::Task<QByteArray> getData(const Endpoint& endpoint, CancellationToken token = CancellationToken::none()) const;
    /// POST with a JSON body; the reply bytes.
    QCoro::Task<QByteArray> postData(const Endpoint& endpoint, QByteArray body,
                                     CancellationToken token = CancellationToken::none()) const;
    /// GET with "If-None-Match" when a tag is given; 304 gives (304, empty, tag).
    QCoro::Task<ConditionalResponse> getConditional(const Endpoint& endpoint, std::optional<QString> ifNoneMatch,
                                                    CancellationToken token = CancellationToken::none()) const;
    /// The reply as text. Only the status check applies: a 401 is an HTTP
    /// status error without sign-out. A final path "/login" is still an error
    /// (`notAuthenticated`, without sign-out): a sign-in page is never text.
    QCoro::Task<QString> getText(const Endpoint& endpoint, CancellationToken token = CancellationToken::none()) const;

    /// A JSON request on a path the caller built; the reply decoded as T.
    template <class T>
    QCoro::Task<T> request(QString path, QString method, std::optional<QByteArray> body = std::nullopt,
                           CancellationToken token = CancellationToken::none()) const
    {
        QByteArray bytes = co_await requestPathRaw(*this, path, method, std::move(body), token);
        co_return decodeReply<T>(bytes, path);
    }
    /// GET keeping the success status (200 vs 202); no sign-out, "/login" is
    /// `notAuthenticated`, a 401 an HTTP status error.
    template <class T>
    QCoro::Task<PreservedResponse<T>> getPreservingResponse(const Endpoint& endpoint,
                                                            CancellationToken token = CancellationToken::none()) const
    {
        auto [status, bytes] = co_await preservingRaw(*this, endpoint, "GET", std::nullopt, token);
        co_return PreservedResponse<T>{status, decodeReply<T>(bytes, endpoint.path())};
    }
    template <class T>
    QCoro::Task<PreservedResponse<T>> postPreservingResponse(const Endpoint& endpoint, QByteArray body,
                                                             CancellationToken token = CancellationToken::none()) const
    {
        auto [status, bytes] = co_await preservingRaw(*this, endpoint, "POST", std::move(body), token);
        co_return PreservedResponse<T>{status, decodeReply<T>(bytes, endpoint.path())};
    }

    /// Uploads one file for a conversation (raw body, MIME type or
    /// "application/octet-stream") and returns the checked receipt.
    /// `progress` gets fractions 0...1 while the body is sent.
    QCoro::Task<SessionAttachment> uploadSessionAttachment(const SessionConversationTarget& target,
                                                           const SessionAttachmentInput& input,
                                                           std::function<void(double)> progress = {},
                                                           CancellationToken token = CancellationToken::none()) const;

    // ---- Execution ----------------------------------------------------------------

    /// Sends a built request for `endpoint`: counts it in flight (unless it is
    /// the telemetry upload) and picks the road. Errors are the transport's.
    QCoro::Task<URLSessionResponse> requestData(URLRequest request, const Endpoint& endpoint, const QString& method,
                                                CancellationToken token = CancellationToken::none()) const;
    /// The door for feature wrappers with sessions of their own: GETs on the
    /// shared mutation session take the resume road; anything else goes
    /// straight to `via` without telemetry.
    QCoro::Task<URLSessionResponse> data(URLRequest request, URLSession* via,
                                         CancellationToken token = CancellationToken::none()) const;

    using Fetch = std::function<QCoro::Task<CoalescedResponse>(CancellationToken)>;
    /// The plain road: one attempt on `session()`, one record.
    QCoro::Task<URLSessionResponse> performNonResumeRequest(URLRequest request, const Endpoint& endpoint,
                                                            const QString& method, bool telemetryPath,
                                                            CancellationToken token = CancellationToken::none()) const;
    /// The resume road for GETs: coalesced attempts, failure actions, one record.
    QCoro::Task<URLSessionResponse> performResumePolicyGET(URLRequest request, ResumeNetworkPolicy* policy,
                                                           bool telemetryPath, Fetch fetch,
                                                           CancellationToken token = CancellationToken::none()) const;
    /// One metered attempt on `session`; failures throw RequestMetricsError.
    static QCoro::Task<CoalescedResponse> fetchWithMetrics(URLSession* session, URLRequest request,
                                                           CancellationToken token = CancellationToken::none());

    RequestTelemetryContext telemetryContext(const QDateTime& startedAt, std::optional<qint64> startBackgroundEpoch,
                                             std::optional<qint64> startUptimeMs) const;
    /// A query item "wait" with exactly the value "1".
    static bool isLongPoll(const URLRequest& request);
    /// A long poll, or a notify-feed request whose "wait" is above 0.
    static bool isLongHeldPoll(const Endpoint& endpoint, const URLRequest& request);
    /// "METHOD|url|If-None-Match|cookie generation".
    static QString coalesceKey(const URLRequest& request);
    /// What the telemetry recorder keeps of this client.
    TelemetryClient telemetryClient() const;

private:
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

    static QCoro::Task<QByteArray> sendRaw(APIClient self, Endpoint endpoint, QString method,
                                           std::optional<QByteArray> body, CancellationToken token);
    static QCoro::Task<std::pair<int, QByteArray>> preservingRaw(APIClient self, Endpoint endpoint, QString method,
                                                                 std::optional<QByteArray> body,
                                                                 CancellationToken token);
    static QCoro::Task<QByteArray> requestPathRaw(APIClient self, QString path, QString method,
                                                  std::optional<QByteArray> body, CancellationToken token);

    QUrl m_baseURL;
    std::shared_ptr<const AuthProvider> m_auth;
    URLSession* m_session;
    ResumeNetworkPolicy* m_resumePolicy;
    bool m_followsMigratedAppOrigin;
};

} // namespace tolvane
