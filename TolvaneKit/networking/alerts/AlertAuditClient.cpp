/*
 * Runs the four alert audit calls in the same way: build the endpoint, send through the API
 * client, await the typed answer and check its "ok" flag. An answer with the flag false leaves as
 * an exception through one shared helper, so callers get either a result or a throw. The calls
 * keep no state between them.
 */
#include "TolvaneKit/networking/alerts/AlertAuditClient.h"

#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

namespace tolvane {

namespace {

[[noreturn]] void alertAuditRefuse(const std::optional<QString>& error, const char* fixedText)
{
    // An error that is present but empty still wins over the fixed sentence, as value_or looks
    // only at presence.
    throw NotificationSettingsError(error.value_or(QString::fromUtf8(fixedText)));
}

} // namespace

AlertAuditFeedbackRequest AlertAuditClient::feedbackBody(AlertVerdict verdict, const std::optional<QString>& note)
{
    // A note of "  late " becomes "late"; one of three spaces leaves this unset, the same as no
    // note.
    std::optional<QString> trimmed;
    if (note) {
        const QString t = note->trimmed();
        if (!t.isEmpty()) trimmed = t;
    }
    return AlertAuditFeedbackRequest(verdict, trimmed);
}

QCoro::Task<AlertAuditPage> AlertAuditClient::list(qint64 limit, std::optional<QString> cursor, std::optional<AlertVerdict> verdict,
                                                   CancellationToken token) const
{
    // The copy lives in the coroutine frame, so nothing after the co_await reads this object,
    // which may be gone by then.
    const APIClient client = m_client;
    const std::optional<QString> wire = verdict ? std::optional<QString>(AlertVerdictNames::rawValue(*verdict)) : std::nullopt;
    auto sent = client.get<AlertAuditPage>(Endpoint::notifyAudit(limit, cursor, wire), token);
    AlertAuditPage page = co_await std::move(sent);
    if (!page.ok) alertAuditRefuse(page.error, AlertAuditTexts::listFailed);
    co_return page;
}

QCoro::Task<AlertAuditItem> AlertAuditClient::item(QString id, CancellationToken token) const
{
    const APIClient client = m_client;
    auto sent = client.get<AlertAuditItemResponse>(Endpoint::notifyAuditItem(id), token);
    const AlertAuditItemResponse answer = co_await std::move(sent);
    // An "ok" answer without an item is refused too, so the dereference below has a value.
    if (!answer.ok || !answer.item) alertAuditRefuse(answer.error, AlertAuditTexts::itemFailed);
    co_return *answer.item;
}

QCoro::Task<void> AlertAuditClient::recheck(QString id, CancellationToken token) const
{
    const APIClient client = m_client;
    auto sent = client.post<AlertAuditAck>(Endpoint::notifyAuditRecheck(id), QByteArray("{}"), token);
    const AlertAuditAck answer = co_await std::move(sent);
    if (!answer.ok) alertAuditRefuse(answer.error, AlertAuditTexts::recheckFailed);
}

QCoro::Task<void> AlertAuditClient::feedback(QString id, AlertVerdict verdict, std::optional<QString> note, CancellationToken token) const
{
    const APIClient client = m_client;
    const QByteArray body = feedbackBody(verdict, note).toJsonBytes();
    auto sent = client.post<AlertAuditAck>(Endpoint::notifyAuditFeedback(id), body, token);
    const AlertAuditAck answer = co_await std::move(sent);
    if (!answer.ok) alertAuditRefuse(answer.error, AlertAuditTexts::feedbackFailed);
}

} // namespace tolvane
