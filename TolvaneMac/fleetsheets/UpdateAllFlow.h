#pragma once
// One fleet CLI update run: asks the server to start it, then reads its
// state one second after each answer while it is "running", on the given
// clock. Owned by the fleet sheets' controller, so closing the sheet stops
// nothing. Main thread.

#include "TolvaneKit/models/cli/CLIUpdateOperation.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class UpdateAllFlow : public QObject {
    Q_OBJECT
public:
    struct Calls {
        std::function<QCoro::Task<CLIUpdateOperation>()> start;
        std::function<QCoro::Task<CLIUpdateOperation>(QString id)> status;
    };
    /// `calls` default to `FleetAPI::startCLIUpdate` and `FleetAPI::cliUpdateStatus`.
    explicit UpdateAllFlow(Clock& clock, Calls calls = {}, QObject* parent = nullptr);

    bool running() const { return m_running; }
    const std::optional<CLIUpdateOperation>& operation() const { return m_operation; }
    const std::optional<QString>& error() const { return m_error; }
    /// Whole seconds the last run took; none before the first ends.
    const std::optional<qint64>& elapsed() const { return m_elapsed; }
    /// "Finished in Ns" once a run ended, else empty.
    QString finishedLine() const;
    bool idle() const { return !m_running; }

    /// Starts a run unless one is running.
    void run();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runTask();

    Clock& m_clock;
    Calls m_calls;
    bool m_running = false;
    std::optional<CLIUpdateOperation> m_operation;
    std::optional<QString> m_error;
    std::optional<qint64> m_elapsed;
};

} // namespace tolvane
