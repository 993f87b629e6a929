#pragma once
// One explicit speed test against one chosen session, in three stages:
// five pings and a one-million-byte download (`ConnectionSpeedProbe`) into a
// "speedtest" trace, then three open cycles of the session, each its own
// "open" trace: the newest history page ("history_first_page", its bytes the
// event count), then a terminal attached at 80 × 24 that waits at most 20 s
// for its first output frame, polled every 50 ms on the injected monotonic
// clock. The terminal's spans: "terminal_ws_connect" until connected,
// "terminal_first_frame" until the first frame, "terminal_replay_bytes" (the
// frame's size) and "ready_total" (connect plus first frame). A reconnect
// while waiting records "reconnect_attempt" ("attempt <n>", 0 ms, failed) and
// the wait goes on; a close fails the cycle with its reason, a signed-out
// terminal with "sign-in required", a silent one with "timeout". A cycle
// whose history fails attaches no terminal. The speed-test trace ends with
// "speedtest_total", always ok; every trace goes to the ring.
//
// The test types nothing into the session: it connects, waits and closes.
// The traces name the machine and CLI only. While the run's traces are
// current, requests carry their ids ("X-TN-Trace"); the id is cleared when
// the run ends, also when it is cancelled. A cancelled run closes its
// terminal and ends within one poll with CancelledError; traces not yet
// complete are dropped.
//
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/diagnostics/ConnectionSpeedProbe.h"
#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class ConnectionTraceRecorder;
class ConnectionTraceRing;
class InteractionRecorder;

class ConnectionSpeedTestRunner {
public:
    static constexpr int cycleCount = 3;
    static constexpr qint64 terminalColumns = 80;
    static constexpr qint64 terminalRows = 24;
    static constexpr qint64 firstFrameWaitMs = 20'000;
    static constexpr qint64 pollMs = 50;

    struct Services {
        APIClient client;
        /// Where the traces go; null: nowhere.
        std::shared_ptr<ConnectionTraceRing> ring;
        /// The network path when a trace begins; empty: unknown.
        std::function<ConnectionTrace::Network()> network;
        /// Times spans and the attach wait; null: the system clock.
        Clock* clock = nullptr;
        /// "<version> (<build>)".
        QString appVersion = QStringLiteral("? (?)");
        /// The terminals' interaction telemetry; null: none.
        InteractionRecorder* telemetry = nullptr;
    };

    struct CycleResult {
        double historyMs = 0;
        double attachMs = 0;
        double firstFrameMs = 0;
        qint64 replayBytes = 0;
        bool ok = false;
        std::optional<QString> error;
        bool operator==(const CycleResult&) const = default;
    };

    struct RunResult {
        QString traceId;
        QList<ConnectionSpeedProbe::PingResult> pings;
        double downloadMs = 0;
        QList<CycleResult> cycles;
        /// The download's failure; failed pings and cycles do not set it.
        std::optional<QString> error;
    };

    explicit ConnectionSpeedTestRunner(Services services);

    /// Never fails but on cancellation.
    QCoro::Task<RunResult> run(SessionConversationTarget target, CancellationToken token = CancellationToken::none()) const;

    /// The machine a terminal of `machine` is opened on: none for "server".
    static std::optional<QString> socketMachine(const QString& machine);

private:
    std::shared_ptr<ConnectionTraceRecorder> makeRecorder(ConnectionTraceContract::Kind kind, const SessionConversationTarget& target) const;
    QCoro::Task<CycleResult> openCycle(SessionConversationTarget target, std::shared_ptr<ConnectionTraceRecorder> recorder,
                                       CancellationToken token) const;
    QCoro::Task<CycleResult> attachCycle(SessionConversationTarget target, std::shared_ptr<ConnectionTraceRecorder> recorder,
                                         double historyMs, CancellationToken token) const;

    Services m_services;
};

} // namespace tolvane
