/*
 * Posts one answer to the server and gives the caller either no value or a failure text. handle()
 * builds the request, sends it with a client fetched for that call, and on failure passes the text
 * to reportFailure(), which logs it, raises a notice and starts a separate task for the error
 * report.
 */
#include "TolvaneMac/notifications/PushReplySender.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/notify/NotifyFeedAPI.h"
#include "TolvaneKit/platform/DesktopNotifier.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

namespace tolvane {

PushReplySender::PushReplySender(DesktopNotifier* notifier, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_errors(errors)
{
}

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid across
// the wait.
QCoro::Task<std::optional<QString>> PushReplySender::handle(PushReplyAction action, QString title)
{
    const std::optional<PushReplyRequest> request = PushReplyRequest::make(action);
    // An action that makes no request ends like a success for the caller, but sent() is not
    // emitted.
    if (!request) co_return std::nullopt;
    if (!m_provider) {
        const QString failure = QString::fromLatin1(PushReplyTexts::notConfigured);
        reportFailure(failure, title);
        co_return failure;
    }
    QPointer<PushReplySender> self(this);
    std::optional<QString> failure;
    try {
        auto sending = NotifyFeedAPI::sendReply(m_provider(), *request);
        // The request stays in this frame until the send has finished, so a reference to it
        // remains valid meanwhile.
        co_await std::move(sending);
    } catch (const PushReplyFailure& refused) {
        // A PushReplyFailure brings its own message; other exceptions are put into words by
        // ErrorUserText.
        failure = refused.message();
    } catch (...) {
        failure = ErrorUserText::of(std::current_exception());
    }
    // If the sender was destroyed during the wait, the caller still gets the result, but no member
    // is touched.
    if (!self) co_return failure;
    if (failure) self->reportFailure(*failure, title);
    else Q_EMIT self->sent(request->action);
    co_return failure;
}

void PushReplySender::reportFailure(const QString& failure, const QString& title)
{
    Log::failure(QStringLiteral("push reply failed: ") + failure);
    if (m_notifier != nullptr) {
        DesktopNotification notice;
        // A new UUID gives each notice its own key, so two failures do not share one.
        notice.key = QStringLiteral("push-reply-error-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        notice.title = PushReplyTexts::noticeTitle(title);
        notice.body = failure;
        if (!m_notifier->post(notice))
            Log::failure(QStringLiteral("push reply failure notice failed: no notification service answered"));
    }
    if (!m_provider || m_errors == nullptr) return;
    ErrorOutbox* errors = m_errors;
    // Copied because the task can outlive the reference passed to this method.
    const QString detail = failure;
    OwnedTask::start(this, QStringLiteral("reply error report"), [errors, detail](CancellationToken) -> QCoro::Task<void> {
        auto reporting = errors->report(QString::fromLatin1(reportKind), AppLogBuild::current(), detail);
        co_await std::move(reporting);
    });
}

} // namespace tolvane
