/*
 * Holds the continuity store that does nothing and the record of restart progress. The inert
 * store's coroutines finish without waiting: availability comes back unsupported and a restart as
 * failed, both with the same reason text. The progress record keeps five optional fields, and its
 * setters share one helper that tells whether the value differs, so changed is emitted only then.
 */
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <algorithm>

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
    // The co_return makes this a coroutine, so the caller gets a finished task it can await.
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
    // The outcome is a failure whatever session or flags are given, so a caller that skips the
    // availability check still gets the reason.
    co_return SessionRestartOutcome{SessionRestartOutcome::Failed{unsupportedReason()}};
}

namespace {

template <class T> bool restartCenterAssign(std::optional<T>& field, std::optional<T> value)
{
    // Two empty optionals compare equal, so clearing an already empty field signals nothing.
    if (field == value) return false;
    field = std::move(value);
    return true;
}

} // namespace

QString RestartProgressCenter::key(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

std::optional<SessionRestartStatus> RestartProgressCenter::status(const QString& key) const
{
    // A result is given out only for the session it belongs to; it can still be empty when the key
    // matches.
    if (!m_resultKey || *m_resultKey != key) return std::nullopt;
    return m_result;
}

void RestartProgressCenter::setKey(std::optional<QString> key)
{
    if (restartCenterAssign(m_key, std::move(key))) Q_EMIT changed();
}

void RestartProgressCenter::setLabel(std::optional<QString> label)
{
    if (restartCenterAssign(m_label, std::move(label))) Q_EMIT changed();
}

void RestartProgressCenter::setPercent(std::optional<int> percent)
{
    // Clamped before the comparison: with 100 stored, a new 140 becomes 100 and emits nothing. An
    // empty value passes through and clears the field.
    if (percent) percent = std::clamp(*percent, 0, 100);
    if (restartCenterAssign(m_percent, percent)) Q_EMIT changed();
}

void RestartProgressCenter::setResultKey(std::optional<QString> key)
{
    // The result and its key are set by separate calls that each signal, so an observer can run
    // between the two and see only one of them updated.
    if (restartCenterAssign(m_resultKey, std::move(key))) Q_EMIT changed();
}

void RestartProgressCenter::setResult(std::optional<SessionRestartStatus> result)
{
    if (restartCenterAssign(m_result, std::move(result))) Q_EMIT changed();
}

} // namespace tolvane
