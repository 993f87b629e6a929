#pragma once
// The client of "/api/home/session-tags": the tag index (GET), adding and
// removing one tag (POST "add" / "remove") and clean-ups of finished
// workers (POST "cleanup", with "dryRun" true for a preview). It reads
// refused answers itself: every failure is a SessionTagError with the
// owner's text, except a cancelled call (APIError::cancelled) and a failure
// to authorise the request, which passes on unchanged. HTML answers and a
// final "/login" page are classified before the status. Answers are not
// compared with the request.

#include "TolvaneKit/models/organizer/SessionTagCleanup.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class SessionTagsAPI {
public:
    /// Requests are authorised by `client` and sent through `session` (not
    /// owned; it must outlive every call).
    SessionTagsAPI(APIClient client, URLSession* session);

    const APIClient& client() const { return m_client; }

    QCoro::Task<SessionTagIndex> index(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SessionTagUpdate> add(QString tag, SessionTagIdentity session,
                                      CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SessionTagUpdate> remove(QString tag, SessionTagIdentity session,
                                         CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SessionTagCleanupResult> cleanup(SessionTagCleanupTarget target, bool dryRun,
                                                 CancellationToken token = CancellationToken::none()) const;

    /// The clean-up body: "dryRun" true only for a dry run, absent otherwise.
    static SessionTagCleanupRequest cleanupBody(const SessionTagCleanupTarget& target, bool dryRun);
    /// The index read straight from its bytes (the rail reads it after every
    /// list load); any fault is read again through the value form, which
    /// names it. Throws JsonError.
    static SessionTagIndex decodeIndex(const QByteArray& bytes);
    /// "Unexpected answer from /api/home/session-tags."
    static QString unexpectedAnswerMessage();

    /// A 2xx answer that is not HTML: its status and body.
    struct Answer {
        int status = 0;
        QByteArray data;
    };
    /// One exchange, every failure mapped as described above.
    static QCoro::Task<Answer> call(APIClient client, URLSession* session, QString method,
                                        std::optional<QByteArray> body, CancellationToken token);

private:
    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
