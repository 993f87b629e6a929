#pragma once
// Reads the owner's error inbox: the summary ("/api/home/errors/summary")
// and one app's groups of every status ("/api/home/errors/groups?app=…").
// An answer is read only when it is a 2xx with "ok": true; any other answer
// fails with the server's own "error" text (at most 240 characters) or "The
// error list could not be read.". A payload that does not decode fails with
// "Unexpected answer from Tolvane.". A cancelled request throws the
// cancellation unchanged, so its caller can stay silent.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class URLSession;

/// What the inbox store loads through (the client, or a test's loader).
class ErrorInboxLoading {
public:
    virtual ~ErrorInboxLoading() = default;
    virtual QCoro::Task<ErrorInboxSummary> summary(CancellationToken token) = 0;
    virtual QCoro::Task<ErrorInboxGroups> groups(QString app, CancellationToken token) = 0;
};

class ErrorInboxClient final : public ErrorInboxLoading {
public:
    static constexpr int kErrorTextLimit = 240;

    /// Requests go through `session` (none: the client's own session).
    explicit ErrorInboxClient(APIClient client, URLSession* session = nullptr);

    QCoro::Task<ErrorInboxSummary> summary(CancellationToken token) override;
    QCoro::Task<ErrorInboxGroups> groups(QString app, CancellationToken token) override;

    /// "app=<escaped name>&status=new,open,muted,resolved".
    static QString groupsQuery(const QString& app);
    /// The body of one answer judged as the rules above say; throws
    /// ErrorInboxError.
    static ErrorInboxSummary readSummary(int status, const QByteArray& body);
    static ErrorInboxGroups readGroups(int status, const QByteArray& body);

private:
    QCoro::Task<QPair<int, QByteArray>> fetch(Endpoint route, CancellationToken token);

    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
