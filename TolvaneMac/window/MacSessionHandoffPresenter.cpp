#include "TolvaneMac/window/MacSessionHandoffPresenter.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"

#include <QtCore/QPointer>

namespace tolvane {

void MacSessionHandoffPresenter::setPending(std::optional<MacPendingSessionHandoff> pending)
{
    m_pending = std::move(pending);
    Q_EMIT pendingChanged();
}

void MacSessionHandoffPresenter::setNotice(std::optional<MacSessionHandoffNotice> notice)
{
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void MacSessionHandoffPresenter::setProgress(std::optional<QString> progress)
{
    if (progress == m_progress) return;
    m_progress = std::move(progress);
    Q_EMIT progressChanged();
}

QCoro::Task<void> MacSessionHandoffPresenter::perform(MacPendingSessionHandoff handoff,
                                                      SessionHandoffCoordinator* coordinator, Open open)
{
    QPointer<MacSessionHandoffPresenter> self(this);
    QPointer<SessionHandoffCoordinator> runner(coordinator);
    if (!runner) co_return;
    setProgress(runner->progressText(handoff.source));
    const QMetaObject::Connection follow = connect(runner, &SessionHandoffCoordinator::changed, this, [self, runner, handoff] {
        if (self && runner && runner->isRunning(handoff.source)) self->setProgress(runner->progressText(handoff.source));
    });
    std::optional<MacSessionHandoffNotice> notice;
    std::optional<std::pair<SessionHandoffTarget, MachineID>> started;
    try {
        auto running = runner->handoff(handoff.source, handoff.target);
        const SessionHandoffResponse answer = co_await std::move(running);
        if (answer.target && answer.machine) started = std::make_pair(*answer.target, *answer.machine);
        else
            notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"),
                                             QStringLiteral("The server reported success without a target session."),
                                             std::nullopt, std::nullopt, std::nullopt};
    } catch (const SessionHandoffFailure& failure) {
        Log::failure(QStringLiteral("handoff failed: ") + failure.errorDescription());
        const SessionHandoffResponse& response = failure.response();
        if (response.target && response.machine) {
            notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Target started; briefing needs help"),
                                             failure.errorDescription(), response.machine, response.target,
                                             response.briefing};
        } else {
            notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"),
                                             failure.errorDescription(), std::nullopt, std::nullopt, response.briefing};
        }
    } catch (const SessionHandoffCoordinatorError& error) {
        Log::failure(QStringLiteral("handoff failed: ") + error.errorDescription());
        notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"), error.errorDescription(),
                                         std::nullopt, std::nullopt, std::nullopt};
    } catch (const std::exception&) {
        const QString text = TerminalErrorText::of(std::current_exception());
        Log::failure(QStringLiteral("handoff failed: ") + text);
        notice = MacSessionHandoffNotice{QUuid::createUuid(), QStringLiteral("Handoff failed"), text, std::nullopt,
                                         std::nullopt, std::nullopt};
    }
    QObject::disconnect(follow);
    if (!self) co_return;
    setProgress(std::nullopt);
    if (started && open) open(started->first, started->second);
    if (notice) setNotice(std::move(notice));
}

} // namespace tolvane
