#pragma once
// One "URL session": a small layer over a QNetworkAccessManager with
// - admission caps per host (requests beyond the cap wait their turn),
// - a per-request idle time-out and a whole-transfer (resource) time-out,
// - for `data`: an overall deadline per request and a limit on the answer's
//   body (ResponseLimits), read no further than that limit,
// - redirects followed only within the request's own origin,
// - no cookie jar and no cache (cookies travel only as explicit headers),
// - a list of running tasks, "finish then invalidate" and "invalidate now".
// Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/transport/HTTPResponseHead.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tolvane {

class RequestMetricsCollector;
class Waker;

struct URLSessionConfiguration {
    int maxConnectionsPerHost = 6;
    std::optional<qint64> requestTimeoutMs;  // idle limit for requests that carry none
    std::optional<qint64> resourceTimeoutMs; // limit for a whole transfer
};

struct URLSessionResponse {
    QByteArray data;
    HTTPResponseHead head;
};

struct URLTaskOptions {
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    RequestMetricsCollector* metrics = nullptr;
};

class URLSession : public QObject {
    Q_OBJECT
public:
    explicit URLSession(URLSessionConfiguration configuration = {}, QObject* parent = nullptr);
    ~URLSession() override;

    const URLSessionConfiguration& configuration() const { return m_configuration; }

    /// Sends the request (after admission) and reads the whole answer, at most
    /// `ResponseLimits::bodyLimit(request)` bytes of it (past that, or a
    /// declared length past it, fails as `URLError::dataLengthExceedsMaximum`
    /// without reading on) within `ResponseLimits::deadlineMs(request)` from
    /// the start of each hop (past it: `URLError::timedOut`, however steadily
    /// bytes arrive), besides the idle and resource time-outs. Any
    /// HTTP status is an answer; failures below HTTP throw URLError; a
    /// cancelled token throws URLError(cancelled). Same-origin redirects (at
    /// most 10) are followed here, each hop a request of its own, so the
    /// body read is always the last hop's alone: Qt's own following reuses
    /// one reply across hops, and a hop's late signals could reach the next
    /// one's body ("caching was enabled after some bytes had been written").
    QCoro::Task<URLSessionResponse> data(URLRequest request, CancellationToken token = CancellationToken::none(),
                                         URLTaskOptions options = {});

    /// Starts a request at once (no admission wait) with every rule of the
    /// session applied; the caller reads the reply (streams). No body limit
    /// and no overall deadline apply unless the request carries its own
    /// `deadlineMs` (its reader bounds the body itself). After the reply
    /// finished, `failureOf(reply)` tells whether it failed below HTTP.
    /// Returns nullptr when the session is invalidated.
    QNetworkReply* start(const URLRequest& request, CancellationToken token = CancellationToken::none(),
                         const URLTaskOptions& options = {});
    static std::optional<URLError> failureOf(QNetworkReply* reply);
    static HTTPResponseHead headOf(QNetworkReply* reply);

    struct TaskInfo {
        QByteArray method;
        QPointer<QNetworkReply> reply;
    };
    QList<TaskInfo> tasks() const;
    /// Cancels running tasks whose method satisfies `which` (all when empty).
    void cancelTasks(const std::function<bool(const QByteArray& method)>& which = {});
    /// No new task may start; running ones finish.
    void finishTasksAndInvalidate();
    /// No new task may start; running ones are cancelled.
    void invalidateAndCancel();
    bool isInvalidated() const { return m_invalidated; }
    int runningCount() const { return int(m_running.size()); }

    QNetworkAccessManager* manager() const { return m_manager; }

private:
    /// `start` with Qt's redirect following (streams) or without it (`data`,
    /// which follows redirects itself).
    /// `bodyLimit` and `deadlineMs`: the answer's limit and overall deadline
    /// (none for streams).
    QNetworkReply* startOne(const URLRequest& request, CancellationToken token, const URLTaskOptions& options,
                            bool qtFollowsRedirects, std::optional<qint64> bodyLimit = std::nullopt,
                            std::optional<qint64> deadlineMs = std::nullopt);
    QCoro::Task<void> admit(QString host, CancellationToken token);
    void release(const QString& host);
    void track(QNetworkReply* reply, const QByteArray& method, const QString& host, bool admitted);

    URLSessionConfiguration m_configuration;
    QNetworkAccessManager* m_manager;
    bool m_invalidated = false;
    QList<TaskInfo> m_running;
    QHash<QString, int> m_activePerHost;
    QHash<QString, QList<std::shared_ptr<Waker>>> m_waiting;
};

} // namespace tolvane
