/*
 * Holds the pending hand-off, the notice and the progress text, and emits a signal only when a
 * setter really changes one of them. A confirmed hand-off goes through perform: the overload with
 * a coordinator wraps it in a Run and passes it to the other, which shows progress, awaits the
 * response, and then calls the opener or sets a notice. Progress is cleared last. The presenter
 * may be destroyed during the await, so its state is touched afterwards only behind a guarded
 * pointer.
 */
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"

#include <QtCore/QPointer>

namespace tolvane {

MacSessionHandoffPresenter::MacSessionHandoffPresenter(QObject* parent) : QObject(parent) {}

void MacSessionHandoffPresenter::setPending(std::optional<MacPendingSessionHandoff> pending)
{
    if (m_pending == pending) return;
    m_pending = std::move(pending);
    Q_EMIT pendingChanged();
}

void MacSessionHandoffPresenter::setNotice(std::optional<MacSessionHandoffNotice> notice)
{
    if (m_notice == notice) return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void MacSessionHandoffPresenter::setProgress(std::optional<QString> progress)
{
    if (m_progress == progress) return;
    m_progress = std::move(progress);
    Q_EMIT progressChanged();
}

// Without a pending hand-off the quoted title is empty, which gives: Hand off “” to another CLI?
QString MacSessionHandoffPresenter::confirmationTitle(const std::optional<MacPendingSessionHandoff>& pending)
{
    const QString title = pending ? pending->source.title : QString();
    const QString name = pending ? pending->target.displayName() : QStringLiteral("another CLI");
    return QStringLiteral("Hand off \u201C") + title + QStringLiteral("\u201D to ") + name + QLatin1Char('?');
}

QString MacSessionHandoffPresenter::confirmationMessage()
{
    return QStringLiteral("Tolvane asks this source session for its project files and continuation context first. The "
                          "source stays open. Both sessions share those files, so edits in either are immediately visible "
                          "to the other.");
}

QString MacSessionHandoffPresenter::confirmButtonTitle(const MacPendingSessionHandoff& pending)
{
    return QStringLiteral("Hand off to ") + pending.target.displayName();
}

QString MacSessionHandoffPresenter::noTargetMessage()
{
    return QStringLiteral("The server reported success without a target session.");
}

QCoro::Task<void> MacSessionHandoffPresenter::perform(MacPendingSessionHandoff pending, SessionHandoffCoordinator* coordinator,
                                                      Open open)
{
    QPointer<SessionHandoffCoordinator> guarded(coordinator);
    Run run = [guarded](SessionHandoffSource source, CLIKind target) -> QCoro::Task<SessionHandoffResponse> {
        // A coordinator destroyed before the run starts ends up as a notice: the other overload
        // catches this like any failure that is not a SessionHandoffFailure.
        if (!guarded) throw CancelledError();
        QCoro::Task<SessionHandoffResponse> handoff = guarded->handoff(std::move(source), std::move(target));
        co_return co_await std::move(handoff);
    };
    QCoro::Task<void> task = perform(std::move(pending), std::move(run), std::move(open));
    co_await std::move(task);
}

// Takes run by value, so the closure and its captures stay in this coroutine's frame until the
// task it returned has finished.
QCoro::Task<void> MacSessionHandoffPresenter::perform(MacPendingSessionHandoff pending, Run run, Open open)
{
    QPointer<MacSessionHandoffPresenter> self(this);
    setProgress(SessionHandoffProgress::message(pending.target, pending.source.machine));
    std::optional<MacSessionHandoffNotice> notice;
    std::optional<SessionHandoffResponse> answer;
    try {
        QCoro::Task<SessionHandoffResponse> handoff = run(pending.source, pending.target);
        answer = co_await std::move(handoff);
    } catch (const SessionHandoffFailure& failure) {
        const SessionHandoffResponse& r = failure.response();
        Log::failure(QStringLiteral("session handoff failed: HTTP %1 %2")
                         .arg(failure.statusCode())
                         .arg(r.error.value_or(r.code.value_or(QStringLiteral("unknown error")))));
        const bool partial = failure.isPartial();
        // The new id makes two notices with equal texts differ, so setNotice does not drop the
        // second as unchanged. Target and briefing are passed on only for a partial failure, and
        // with them the box's extra buttons. If a partial response has a target but no machine,
        // the source's machine stands in and the target can still be opened.
        notice = MacSessionHandoffNotice{QUuid::createUuid(),
                                         partial ? QStringLiteral("Target started; briefing needs help")
                                                 : QStringLiteral("Handoff failed"),
                                         failure.errorDescription(),
                                         r.machine.value_or(pending.source.machine),
                                         partial ? r.target : std::nullopt,
                                         partial ? r.briefing : std::nullopt};
    } catch (...) {
        const QString text = MacFlowErrorText::of(std::current_exception());
        Log::failure(QStringLiteral("session handoff failed: %1").arg(text));
        notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"), text, std::nullopt,
                                         std::nullopt, std::nullopt};
    }
    if (!self) co_return;
    if (answer) {
        // Success needs both values. A response with a target but no machine, or the reverse, ends
        // as a notice; an empty opener opens nothing and sets no notice.
        if (answer->target && answer->machine) {
            if (open) open(*answer->target, *answer->machine);
        } else {
            notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"), noTargetMessage(),
                                             std::nullopt, std::nullopt, std::nullopt};
        }
    }
    // The opener runs code from outside this class, which may have destroyed the presenter, so the
    // pointer is checked again.
    if (!self) co_return;
    if (notice) self->setNotice(std::move(notice));
    self->setProgress(std::nullopt);
}

} // namespace tolvane
