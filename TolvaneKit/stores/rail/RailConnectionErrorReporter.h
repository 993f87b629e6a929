#pragma once
// Tells the home server about rail load failures the owner was shown: one
// report per endpoint and error code in 60 seconds, posted to "/api/app-log"
// as kind "rail_connection_error". The window is set before the send, so a
// send that fails still closes it. An accepted report also passes the error
// outbox's throttle (shared with every other error report); the answer and
// any send error are ignored. Main thread only.

#include "TolvaneKit/networking/PlatformError.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <exception>
#include <memory>
#include <optional>

namespace tolvane {

class APIClient;
class Clock;
class NativeErrorThrottle;

struct RailConnectionErrorReport {
    QString endpoint;
    std::optional<QString> machine;
    std::exception_ptr error;
    qint64 elapsedMs = 0;
    qint64 attempt = 0;
    QString appState;
    qint64 secondsSinceForeground = 0;
    bool shown = false;
};

class RailConnectionErrorReporter : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 windowMs = 60'000;
    inline static const QString kind = QStringLiteral("rail_connection_error");

    /// `throttle` is the error outbox's throttle (none: only the 60-second
    /// window applies). Time is `clock`'s uptime.
    RailConnectionErrorReporter(std::shared_ptr<NativeErrorThrottle> throttle, Clock* clock = nullptr,
                                QObject* parent = nullptr);

    /// Sends `report` with `client` unless it is not shown, its key was
    /// accepted less than 60 s ago, or the throttle refuses it. Returns at
    /// once; true when a send was started.
    bool report(const RailConnectionErrorReport& report, const APIClient& client);

    /// The wire body, keys in order: kind, build, endpoint, machine?,
    /// errorDomain, errorCode, errorMessage, elapsedMs, attempt, appState,
    /// secondsSinceForeground, shown, detail.
    static QByteArray body(const RailConnectionErrorReport& report, const QString& build);
    /// "<endpoint> <domain>#<code> attempt=<n> shown=<true|false>".
    static QString detail(const RailConnectionErrorReport& report);
    /// "macOS <short version> (<build>)", "?" for a missing or non-text value.
    static QString buildStamp(const QVariantMap& info);
    /// The stamp of this application, read afresh.
    static QString currentBuildStamp();

    /// When a report with this key ("endpoint|code") was last accepted.
    std::optional<qint64> lastSentAt(const QString& key) const;

private:
    std::shared_ptr<NativeErrorThrottle> m_throttle;
    Clock* m_clock;
    QHash<QString, qint64> m_lastSentAt;
};

} // namespace tolvane
