#pragma once
// The alert audit routes of the home server, one request each:
//   GET  "/api/home/notify/audit?limit=&cursor=&verdict=" (cursor and verdict
//        only when given) -> the page, accepted with "ok": true;
//   GET  "/api/home/notify/audit/<id>" -> the alert, with "ok": true and "item";
//   POST ".../<id>/recheck" with {} and ".../<id>/feedback" with
//        {"verdict", "note"?} (the note trimmed, left out when empty)
//        -> accepted with "ok": true.
// A failure of the request itself goes up as the client's error; a refused
// answer throws `NotificationSettingsError` with the server's "error" text,
// else the call's own sentence (`AlertAuditTexts`).

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/alerts/AlertAuditServing.h"

namespace tolvane {

namespace AlertAuditTexts {
inline constexpr const char* listFailed = "The alert list could not load.";
inline constexpr const char* itemFailed = "That alert could not load.";
inline constexpr const char* recheckFailed = "Could not start the check.";
inline constexpr const char* feedbackFailed = "Your answer could not be saved.";
} // namespace AlertAuditTexts

class AlertAuditClient final : public AlertAuditServing {
public:
    explicit AlertAuditClient(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    QCoro::Task<AlertAuditPage> list(qint64 limit, std::optional<QString> cursor, std::optional<AlertVerdict> verdict,
                                     CancellationToken token = CancellationToken::none()) const override;
    QCoro::Task<AlertAuditItem> item(QString id, CancellationToken token = CancellationToken::none()) const override;
    QCoro::Task<void> recheck(QString id, CancellationToken token = CancellationToken::none()) const override;
    QCoro::Task<void> feedback(QString id, AlertVerdict verdict, std::optional<QString> note,
                               CancellationToken token = CancellationToken::none()) const override;

    /// The feedback body: the note trimmed of white space at both ends and
    /// left out when nothing remains.
    static AlertAuditFeedbackRequest feedbackBody(AlertVerdict verdict, const std::optional<QString>& note);

private:
    APIClient m_client;
};

} // namespace tolvane
