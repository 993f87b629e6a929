/*
 * Sends the resume-on-restart requests and turns their answers into a plain return or an
 * exception. A request awaits the client's decoded answer, then asks that answer for a failure
 * text: a text is thrown as ResumeOnRestartError, none means success. Listing and marking share
 * one endpoint and differ by GET and POST. The menu entry point, apply, sends nothing itself and
 * goes through set or resumeNow.
 */
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"

#include "TolvaneKit/models/sessionactions/ResumeOnRestartRoutes.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

// The base is initialised before m_message, so its UTF-8 copy for what() is made while the text
// has not yet been moved away.
ResumeOnRestartError::ResumeOnRestartError(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

QCoro::Task<QList<SessionResumeOnRestart>> ResumeOnRestartAPI::list(CancellationToken token) const
{
    QCoro::Task<ResumeOnRestartListResponse> get =
        m_client.get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart(), token);
    const ResumeOnRestartListResponse answer = co_await std::move(get);
    // Checked before the list is read, so a refusal is not mistaken for an answer without
    // sessions.
    if (const std::optional<QString> failure = answer.failure()) throw ResumeOnRestartError(*failure);
    co_return answer.sessionsOrEmpty();
}

QCoro::Task<void> ResumeOnRestartAPI::set(QString machine, QString cli, QString id, bool enabled,
                                          CancellationToken token) const
{
    const SetResumeOnRestartRequest body{std::move(machine), std::move(cli), std::move(id), enabled};
    QCoro::Task<ResumeOnRestartResponse> post =
        m_client.post<ResumeOnRestartResponse>(Endpoint::resumeOnRestart(), body.toJsonBytes(), token);
    const ResumeOnRestartResponse answer = co_await std::move(post);
    if (const std::optional<QString> failure = answer.failure(ResumeOnRestartResponse::saveFailureText()))
        throw ResumeOnRestartError(*failure);
}

QCoro::Task<void> ResumeOnRestartAPI::resumeNow(QString machine, QString cli, QString id, CancellationToken token) const
{
    const ResumeNowRequest body{std::move(machine), std::move(cli), std::move(id)};
    QCoro::Task<ResumeOnRestartResponse> post =
        m_client.post<ResumeOnRestartResponse>(Endpoint::resumeOnRestartNow(), body.toJsonBytes(), token);
    const ResumeOnRestartResponse answer = co_await std::move(post);
    if (const std::optional<QString> failure = answer.failure(ResumeOnRestartResponse::resumeFailureText()))
        throw ResumeOnRestartError(*failure);
}

QCoro::Task<void> ResumeOnRestartAPI::apply(ResumeOnRestartMenuChoice choice, QString machine, QString cli, QString id,
                                            CancellationToken token) const
{
    // Must return here: going on would call set with strings already moved away.
    if (choice == ResumeOnRestartMenuChoice::resumeNow) {
        QCoro::Task<void> now = resumeNow(std::move(machine), std::move(cli), std::move(id), token);
        co_await std::move(now);
        co_return;
    }
    // turnOn gives true, and whatever else reaches this point gives false, so a new menu choice
    // needs its own branch above or it would clear the mark.
    QCoro::Task<void> change =
        set(std::move(machine), std::move(cli), std::move(id), choice == ResumeOnRestartMenuChoice::turnOn, token);
    co_await std::move(change);
}

} // namespace tolvane
