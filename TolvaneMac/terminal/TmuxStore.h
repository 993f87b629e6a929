#pragma once
// This computer's tmux sessions as the desktop shows them, kept fresh by a
// 5-second poll on the injected clock while the owner is signed in, plus the
// server's OpenCode conversations (listed through a strategy the application
// installs). The poll is the store's "timer": `start` replaces any running
// one, refreshes now and then every 5 s; `invalidateTimer` stops it.
// Late answers of a superseded refresh are dropped. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class TmuxStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 5000;

    /// Reads the local session list (default: `TmuxCommands::fetchSessions`
    /// over the catalogued CLI keys).
    using ListSessions = std::function<QCoro::Task<TmuxListResult>()>;
    /// Reads the server's OpenCode conversations; none installed: the list
    /// stays as it is.
    using ListOpenCodeSessions = std::function<QCoro::Task<QList<OpenCodeSession>>()>;

    /// An empty store with no timer. `clock` drives the poll (the system
    /// clock when none).
    explicit TmuxStore(Clock* clock = nullptr, ListSessions list = {}, QObject* parent = nullptr);
    ~TmuxStore() override;

    const QList<LocalSession>& sessions() const { return m_sessions; }
    const QList<OpenCodeSession>& openCodeSessions() const { return m_openCodeSessions; }
    /// The failure of the last listing, none after a good one.
    const std::optional<QString>& lastError() const { return m_lastError; }

    void setSessions(QList<LocalSession> sessions);
    void setOpenCodeSessions(QList<OpenCodeSession> sessions);
    void setOpenCodeLister(ListOpenCodeSessions lister) { m_listOpenCode = std::move(lister); }

    /// Whether the poll timer exists.
    bool hasTimer() const { return m_timer.has_value(); }
    /// Stops the poll timer and forgets it (nothing when there is none).
    void invalidateTimer();
    /// Invalidates any old timer, refreshes now and every 5 s from then on.
    void start();
    /// Starts a reload of the local lists; returns at once.
    void refresh();

    /// How many refreshes were started (each lists the sessions once).
    int refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    void sessionsChanged();
    void openCodeSessionsChanged();
    void timerChanged(bool running);
    void lastErrorChanged();

private:
    QCoro::Task<void> reload(quint64 generation, CancellationToken token);

    Clock* m_clock;
    ListSessions m_list;
    ListOpenCodeSessions m_listOpenCode;
    QList<LocalSession> m_sessions;
    QList<OpenCodeSession> m_openCodeSessions;
    std::optional<QString> m_lastError;
    std::optional<CancellationToken> m_timer;
    quint64 m_generation = 0;
    int m_refreshCount = 0;
};

} // namespace tolvane
