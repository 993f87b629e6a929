/*
 * Answers continuity lookups from public fields and turns each requested action into a list entry.
 * Session lookups use the key "machine|cli|id" and availability lookups "machine|cli", so a test
 * must fill the hashes with keys of that form. The coroutines never wait, so an entry is already
 * there when the call returns. Actions leave the scripted state alone, except that cancelling the
 * busy restart clears it and emits changed(). After setting a field, a test calls announce() to
 * make listeners read again.
 */
#pragma once
// A continuity store for tests: states, availabilities, a pending busy
// restart and the restart progress are set by the test; every request is
// recorded, and restarts answer the outcome the test queued.

#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace tolvane::test {

class FakeContinuityStore final : public ContinuityStore {
public:
    using ContinuityStore::ContinuityStore;

    // Keyed like "m1|c1|s1", the three parts joined by bars.
    QHash<QString, ContinuitySessionState> states;
    // Keyed like "m1|c1", without a session id.
    QHash<QString, SessionRestartAvailability> availabilities;
    std::optional<SessionRestartBusy> busy;
    std::optional<QString> progress;
    std::optional<int> percent;
    std::optional<QString> restarting;
    // Not used up by a restart: each one gets this outcome until the test sets another.
    SessionRestartOutcome nextOutcome{SessionRestartOutcome::Resumed{}};

    // Actions in order, as "name:key" or the bare "cancelBusy". Prefetches, setAuto() and
    // restartSession() go to their own lists below.
    QStringList calls;
    QList<QList<Pair>> prefetches;
    struct Restart {
        QString machine, cli, id;
        bool update = false;
        bool force = false;
    };
    QList<Restart> restarts;
    QList<std::pair<QString, bool>> autos;

    // Changing a field notifies nobody; this does.
    void announce() { Q_EMIT changed(); }

    QCoro::Task<void> prefetchRestartAvailability(QList<Pair> pairs) override
    {
        prefetches.append(pairs);
        co_return;
    }
    ContinuityRow state(const QString& m, const QString& c, const QString& i) const override
    {
        const auto it = states.constFind(m + QLatin1Char('|') + c + QLatin1Char('|') + i);
        // An unknown session gives a default row, not an error.
        if (it == states.constEnd()) return {};
        return ContinuityRow::of(*it);
    }
    std::optional<QString> rowFeedback(const QString&, const QString&, const QString&) const override { return std::nullopt; }
    std::optional<QString> restartingKey() const override { return restarting; }
    QCoro::Task<void> restartNow(ContinuitySessionState s) override
    {
        calls.append(QStringLiteral("restartNow:") + s.key());
        co_return;
    }
    std::optional<SessionRestartBusy> busyRestart(const QString& m, const QString& c, const QString& i) const override
    {
        // All three parts must match, so a busy restart shows up for its own session and no other.
        if (busy && busy->machine == m && busy->cli == c && busy->id == i) return busy;
        return std::nullopt;
    }
    QCoro::Task<std::optional<SessionRestartAvailability>> restartAvailability(QString m, QString c) override
    {
        // Recorded before the lookup, so a question without a scripted answer is listed too.
        calls.append(QStringLiteral("availability:") + m + QLatin1Char('|') + c);
        const auto it = availabilities.constFind(m + QLatin1Char('|') + c);
        if (it == availabilities.constEnd()) co_return std::nullopt;
        co_return *it;
    }
    void cancelBusyRestart() override
    {
        calls.append(QStringLiteral("cancelBusy"));
        // Cleared before the signal, so a listener that asks busyRestart() again already gets
        // nothing.
        busy.reset();
        Q_EMIT changed();
    }
    QCoro::Task<void> cancelQueuedRestart(ContinuitySessionState s) override
    {
        calls.append(QStringLiteral("cancelQueued:") + s.key());
        co_return;
    }
    QCoro::Task<void> setAuto(ContinuitySessionState s, bool on) override
    {
        autos.append({s.key(), on});
        co_return;
    }
    QCoro::Task<SessionRestartOutcome> restartSession(QString m, QString c, QString i, bool update, bool force) override
    {
        // Filled by position: `update` comes before `force`, and swapping the two would still
        // compile.
        restarts.append({m, c, i, update, force});
        co_return nextOutcome;
    }
    std::optional<QString> restartProgress() const override { return progress; }
    std::optional<int> restartPercent() const override { return percent; }
    std::optional<SessionRestartAvailability> cachedRestartAvailability(const QString& m, const QString& c) const override
    {
        // Same hash as restartAvailability(), but this lookup leaves no entry in `calls`.
        const auto it = availabilities.constFind(m + QLatin1Char('|') + c);
        if (it == availabilities.constEnd()) return std::nullopt;
        return *it;
    }
};

} // namespace tolvane::test
