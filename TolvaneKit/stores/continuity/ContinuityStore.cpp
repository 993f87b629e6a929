#include "TolvaneKit/stores/continuity/ContinuityStore.h"

namespace tolvane {

QString InertContinuityStore::unsupportedReason()
{
    return QStringLiteral("Restarts are not available from this app yet.");
}

SessionRestartAvailability InertContinuityStore::unsupported()
{
    SessionRestartAvailability a;
    a.supported = false;
    a.reason = unsupportedReason();
    return a;
}

QCoro::Task<void> InertContinuityStore::prefetchRestartAvailability(QList<Pair>)
{
    co_return;
}

QCoro::Task<void> InertContinuityStore::restartNow(ContinuitySessionState)
{
    co_return;
}

QCoro::Task<std::optional<SessionRestartAvailability>> InertContinuityStore::restartAvailability(QString, QString)
{
    co_return unsupported();
}

QCoro::Task<void> InertContinuityStore::cancelQueuedRestart(ContinuitySessionState)
{
    co_return;
}

QCoro::Task<void> InertContinuityStore::setAuto(ContinuitySessionState, bool)
{
    co_return;
}

QCoro::Task<SessionRestartOutcome> InertContinuityStore::restartSession(QString, QString, QString, bool, bool)
{
    co_return SessionRestartOutcome{SessionRestartOutcome::Failed{unsupportedReason()}};
}

} // namespace tolvane
