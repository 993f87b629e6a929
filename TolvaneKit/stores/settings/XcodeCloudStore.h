#pragma once
// What the Xcode Cloud pane shows: the server's status (kept when a later
// load fails), whether a load runs, whether the server's App Store Connect
// check runs, the app being filled, and the last error and notice.
//
// `load` reads "/api/home/xcode-cloud/status" ("?refresh=1" asks the server
// to check again); of overlapping loads the newest started sets what is
// shown, and `loading` clears when the last one ends. `poll` loads at once,
// then every 20 s (2 s while the server's check runs) on the given clock,
// until its token is cancelled. `fill` asks the server to create the app's
// workflow and start its first run, then reloads with a refresh; the app
// stays busy until that reload ends. A failure shows its text in `error`,
// clears `notice`, writes "Xcode Cloud <action> failed: <text>" and sends one
// report ("settings_xcode_cloud_error", the text as detail) through the
// application's throttled error outbox. A load cancelled because its pane
// closed records nothing. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/xcodecloud/XcodeCloudStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;

class XcodeCloudStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reportKind = "settings_xcode_cloud_error";
    static constexpr qint64 kPollMs = 20'000;
    static constexpr qint64 kCheckingPollMs = 2'000;

    /// Reports go to `outbox` (none: no reports); pauses on `clock` (none: the system clock).
    XcodeCloudStore(APIClient client, ErrorOutbox* outbox, Clock* clock, QObject* parent = nullptr);

    const std::optional<XcodeCloudStatus>& status() const { return m_status; }
    bool loading() const { return m_loading > 0; }
    bool refreshRunning() const { return m_refreshRunning; }
    const std::optional<QString>& busyBundleID() const { return m_busyBundleID; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }

    QCoro::Task<void> load(bool refresh, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> poll(CancellationToken token);
    QCoro::Task<void> fill(XcodeCloudApp app);

Q_SIGNALS:
    /// After any shown field changed.
    void changed();

private:
    QCoro::Task<void> fail(std::exception_ptr failure, QString action);

    APIClient m_client;
    ErrorOutbox* m_outbox;
    Clock* m_clock;
    std::optional<XcodeCloudStatus> m_status;
    int m_loading = 0;
    quint64 m_loadGeneration = 0;
    bool m_refreshRunning = false;
    std::optional<QString> m_busyBundleID;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

} // namespace tolvane
