#pragma once
// The two measurements of the speed test that involve no session, each timed
// as spans on the speed-test trace's recorder and returned to the runner:
//
// - five pings, one after another: GET "/api/home/diagnostics/speedtest/ping"
//   (10 s) through the client; each ends a "speedtest_ping" span, failed ones
//   with the client's text; a failed ping does not end the series;
// - one download of the payload route: the route's authorised request sent
//   as a POST with "Content-Length: 0" and no body, on the client's plain
//   session, outside the client's resume road; the body's bytes are counted
//   as they arrive and dropped. A 2xx answer ends "speedtest_download" with
//   the byte count; any other status with "HTTP <status>" (0 when the answer
//   was not HTTP) and no bytes; a transport failure with its text.
//
// Neither throws but on cancellation. Main thread (network work runs there).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvane {

class ConnectionTraceRecorder;

class ConnectionSpeedProbe {
public:
    static constexpr int pingCount = 5;
    /// One million, not 1,048,576.
    static constexpr qint64 payloadBytes = 1'000'000;

    struct PingResult {
        double ms = 0;
        bool ok = false;
        std::optional<QString> error;
        bool operator==(const PingResult&) const = default;
    };
    struct DownloadResult {
        bool ok = false;
        double ms = 0;
        std::optional<QString> error;
        /// Body bytes received on success.
        std::optional<qint64> bytes;
        bool operator==(const DownloadResult&) const = default;
    };

    static QCoro::Task<QList<PingResult>> ping(APIClient client, std::shared_ptr<ConnectionTraceRecorder> recorder,
                                               CancellationToken token = CancellationToken::none());
    static QCoro::Task<DownloadResult> download(APIClient client, std::shared_ptr<ConnectionTraceRecorder> recorder,
                                                qint64 bytes, CancellationToken token = CancellationToken::none());
};

} // namespace tolvane
