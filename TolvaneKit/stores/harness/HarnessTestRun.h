#pragma once
// The live self-test of one CLI: `read` shows a machine's last report,
// `start` starts a new test there; while the report says running it is read
// again every 2 s (on the injected clock, from the end of the previous read)
// until it stops, `stop` is called or the run goes away. At most one poll is
// pending: each new cycle cancels the one before. Failures become one text
// in `error` ("Could not start the test: …", "Could not read the test: …"),
// a log line and an error report through the outbox
// ("cli_connections_test_error"). Main thread; signals only on real changes.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/harness/HarnessTestReport.h"
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;

class HarnessTestRun : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 2'000;

    HarnessTestRun(HarnessManageAPI api, QString id, Clock* clock, ErrorOutbox* errors, QObject* parent = nullptr);
    ~HarnessTestRun() override;

    const std::optional<HarnessTestReport>& report() const { return m_report; }
    const std::optional<QString>& error() const { return m_error; }
    bool loaded() const { return m_loaded; }
    bool running() const { return m_report && m_report->running; }
    const QString& id() const { return m_id; }
    bool polling() const { return m_poller.has_value(); }

    QCoro::Task<void> start(QString machine);
    /// A cancelled `token` drops the answer: nothing changes.
    QCoro::Task<void> read(QString machine, CancellationToken token = CancellationToken::none());
    void stop();

Q_SIGNALS:
    void changed();

private:
    void setReport(std::optional<HarnessTestReport> report);
    void setError(std::optional<QString> error);
    void setLoaded();
    void beginPoll(const QString& machine);
    void reportFailure(const QString& text);

    HarnessManageAPI m_api;
    QString m_id;
    Clock* m_clock;
    ErrorOutbox* m_errors;
    std::optional<HarnessTestReport> m_report;
    std::optional<QString> m_error;
    bool m_loaded = false;
    std::optional<CancellationToken> m_poller;
};

} // namespace tolvane
