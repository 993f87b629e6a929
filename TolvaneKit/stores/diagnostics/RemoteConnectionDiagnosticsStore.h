#pragma once
// The home server's record of how well it reaches the owner's machines: the
// latest record (GET "/api/home/connection-diagnostics", 15 s) or a fresh test
// of every machine (POST, 60 s), kept whole with the time of the last
// successful probe, a loading flag and the text of the last failure.
//
// A call while one runs is dropped. A failure keeps the earlier record and
// sets `error` (cleared when the next request starts); an answer whose "ok"
// is false is a record like any other. `changed` fires on every real change
// (and on every new record). Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/RemoteConnectionDiagnosticsResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class RemoteConnectionDiagnosticsStore : public QObject {
    Q_OBJECT
public:
    /// `clock` dates the probes (null: the system clock).
    RemoteConnectionDiagnosticsStore(std::function<APIClient()> makeClient, Clock* clock = nullptr, QObject* parent = nullptr);

    const std::optional<RemoteConnectionDiagnosticsResponse>& snapshot() const { return m_snapshot; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QDateTime>& lastProbeAt() const { return m_lastProbeAt; }

    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> probe(CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> request(bool isProbe, CancellationToken token);

    std::function<APIClient()> m_makeClient;
    Clock* m_clock;
    std::optional<RemoteConnectionDiagnosticsResponse> m_snapshot;
    std::optional<QString> m_error;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastProbeAt;
};

} // namespace tolvane
