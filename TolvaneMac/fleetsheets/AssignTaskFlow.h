#pragma once
// One "Assign a task" presentation's work: a headless run on a machine (the
// answer shown in place) or a live session whose delivery the server
// confirms (then opened in a tab), with a seconds counter on the given
// clock. Owned by the fleet sheets' controller, so a live start confirmed
// after the sheet closed still opens its tab. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sessionactions/LiveTask.h"
#include "TolvaneMac/services/AgentRunResult.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class Clock;

class AssignTaskFlow : public QObject {
    Q_OBJECT
public:
    explicit AssignTaskFlow(Clock& clock, QObject* parent = nullptr);
    ~AssignTaskFlow() override;

    // The choice; the sheet writes these as the owner types.
    QString machine = QStringLiteral("server");
    QString cli = QStringLiteral("claude");
    QString prompt;
    QString cwd;

    bool running() const { return m_running; }
    const std::optional<FleetAPI::AgentRunResult>& result() const { return m_result; }
    const std::optional<QString>& error() const { return m_error; }
    qint64 seconds() const { return m_seconds; }
    bool idle() const { return !m_running; }

    /// The prompt trimmed of white space and line breaks.
    QString trimmedPrompt() const { return prompt.trimmed(); }
    bool isDisconnected() const;
    /// The chosen CLI can start a live session.
    bool canStartLive() const;
    /// The kind waits for a terminal-service update on the chosen machine.
    bool launchWaits() const;
    bool liveEnabled() const;
    bool headlessEnabled() const;

    void startLive();
    void runHeadlessly();

Q_SIGNALS:
    void changed();
    /// A live session whose prompt the server confirmed: open it.
    void openSession(const tolvane::LiveTaskSession& session);
    void dismissed();

private:
    /// The common start: false (with the refusal) for a disconnected machine.
    bool begin();
    void end();
    QCoro::Task<void> tick(CancellationToken ticker, CancellationToken owner);
    QCoro::Task<void> live(QString machine, QString cli, QString prompt, std::optional<QString> dir);
    QCoro::Task<void> headless(QString machine, QString cli, QString prompt, std::optional<QString> dir);

    Clock& m_clock;
    bool m_running = false;
    std::optional<FleetAPI::AgentRunResult> m_result;
    std::optional<QString> m_error;
    qint64 m_seconds = 0;
    CancellationToken m_ticker;
};

} // namespace tolvane
