#pragma once
// What the session rail asks of the continuity service: the continuity state
// of each session, the restart availability of a machine's CLI (cached for
// 30 s), restarts (now, queued, automatic, forced while busy) with their one
// progress label and percent, and the restart the server refused because
// the session was working. Main thread only; observers redraw on `changed`.
//
// `InertContinuityStore` stands in where no continuity service is reachable
// (benchmarks of the rail): it knows no states, answers every availability as
// unsupported (so no restart entry is offered), is not live (so no row shows
// "Restart now", whatever the painted status says) and starts nothing.

#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"
#include "TolvaneKit/models/sessionactions/SessionRestartOutcome.h"
#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class ContinuityStore : public QObject {
    Q_OBJECT
public:
    /// A machine id and a CLI key.
    using Pair = QPair<QString, QString>;

    using QObject::QObject;
    ~ContinuityStore() override = default;

    /// Fetches the availability of pairs not met before in this call and not
    /// fetched in the last 30 s; reports nothing to the caller.
    virtual QCoro::Task<void> prefetchRestartAvailability(QList<Pair> pairs) = 0;
    /// The session's row of the last loaded status, if any, read in place
    /// (the rail asks once per drawn row): no copy, and safe to hold while
    /// the store takes a newer status.
    virtual ContinuityRow state(const QString& machine, const QString& cli, const QString& id) const = 0;
    /// The feedback of the last answer to a tap on the session's continuity row.
    virtual std::optional<QString> rowFeedback(const QString& machine, const QString& cli, const QString& id) const = 0;
    /// The key ("machine|cli|id") of the session whose restart runs now.
    virtual std::optional<QString> restartingKey() const = 0;
    /// Restarts the state's session now; failures are the store's to report.
    virtual QCoro::Task<void> restartNow(ContinuitySessionState state) = 0;
    /// The pending refused restart when it is this session's.
    virtual std::optional<SessionRestartBusy> busyRestart(const QString& machine, const QString& cli,
                                                          const QString& id) const = 0;
    /// A fresh cached answer, a running check's or a new check's; none when none can be had.
    virtual QCoro::Task<std::optional<SessionRestartAvailability>> restartAvailability(QString machine, QString cli) = 0;
    virtual void cancelBusyRestart() = 0;
    virtual QCoro::Task<void> cancelQueuedRestart(ContinuitySessionState state) = 0;
    virtual QCoro::Task<void> setAuto(ContinuitySessionState state, bool on) = 0;
    virtual QCoro::Task<SessionRestartOutcome> restartSession(QString machine, QString cli, QString id, bool update,
                                                              bool force) = 0;
    /// The label of the restart step in progress (one for the whole store).
    virtual std::optional<QString> restartProgress() const = 0;
    virtual std::optional<int> restartPercent() const = 0;
    /// The availability last fetched for the pair, without a request.
    virtual std::optional<SessionRestartAvailability> cachedRestartAvailability(const QString& machine,
                                                                                const QString& cli) const = 0;

    /// Whether a continuity service stands behind the store: only then do
    /// rows offer their own "Restart now".
    virtual bool isLive() const { return true; }

    /// The label that ends a restart.
    static QString backOnlineLabel() { return QStringLiteral("Back online"); }

Q_SIGNALS:
    /// Anything a row or card reads changed.
    void changed();
};

class InertContinuityStore final : public ContinuityStore {
    Q_OBJECT
public:
    using ContinuityStore::ContinuityStore;

    /// The reason every availability carries.
    static QString unsupportedReason();
    static SessionRestartAvailability unsupported();

    QCoro::Task<void> prefetchRestartAvailability(QList<Pair> pairs) override;
    bool isLive() const override { return false; }
    ContinuityRow state(const QString&, const QString&, const QString&) const override { return {}; }
    std::optional<QString> rowFeedback(const QString&, const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    std::optional<QString> restartingKey() const override { return std::nullopt; }
    QCoro::Task<void> restartNow(ContinuitySessionState state) override;
    std::optional<SessionRestartBusy> busyRestart(const QString&, const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    QCoro::Task<std::optional<SessionRestartAvailability>> restartAvailability(QString machine, QString cli) override;
    void cancelBusyRestart() override {}
    QCoro::Task<void> cancelQueuedRestart(ContinuitySessionState state) override;
    QCoro::Task<void> setAuto(ContinuitySessionState state, bool on) override;
    QCoro::Task<SessionRestartOutcome> restartSession(QString machine, QString cli, QString id, bool update,
                                                      bool force) override;
    std::optional<QString> restartProgress() const override { return std::nullopt; }
    std::optional<int> restartPercent() const override { return std::nullopt; }
    std::optional<SessionRestartAvailability> cachedRestartAvailability(const QString&, const QString&) const override
    {
        return unsupported();
    }
};

// The one record of the session restart running now and of how the last
// restart ended badly, so every view of the same session (its rail row, its
// header, its dock) follows a restart without holding the continuity store.
// The continuity store is its only writer: at the start of a restart it
// clears the result and the percent and sets the label and key; while it
// runs it keeps the label and percent current; at the end it clears key,
// label and percent and, after a bad ending, sets the result and its key;
// when the session is back online it clears the result. Each property
// notifies only when it takes a different value. Main thread; owned by the
// application context.
class RestartProgressCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// machine + "|" + cli + "|" + id, unescaped.
    static QString key(const QString& machine, const QString& cli, const QString& id);

    /// The key of the restart running now.
    const std::optional<QString>& key() const { return m_key; }
    /// The running restart's step ("Restarting…", "Updating…", the server's step).
    const std::optional<QString>& label() const { return m_label; }
    /// The running restart's percent, 0…100, when the server gives one.
    const std::optional<int>& percent() const { return m_percent; }
    /// The key the result belongs to.
    const std::optional<QString>& resultKey() const { return m_resultKey; }
    /// How the last restart ended badly ("failed", "still_starting").
    const std::optional<SessionRestartStatus>& result() const { return m_result; }

    /// The result when it belongs to `key`, else none.
    std::optional<SessionRestartStatus> status(const QString& key) const;

    void setKey(std::optional<QString> key);
    void setLabel(std::optional<QString> label);
    /// Clamped to 0…100.
    void setPercent(std::optional<int> percent);
    void setResultKey(std::optional<QString> key);
    void setResult(std::optional<SessionRestartStatus> result);

Q_SIGNALS:
    /// A property took a different value.
    void changed();

private:
    std::optional<QString> m_key;
    std::optional<QString> m_label;
    std::optional<int> m_percent;
    std::optional<QString> m_resultKey;
    std::optional<SessionRestartStatus> m_result;
};

} // namespace tolvane
