#pragma once
// How one loading section of the rail reports its server loads to the owner.
// The section calls `begin` when a request starts and `succeed` or `fail` when
// it ends; the gate turns these into three observed values:
//
// - `progress`: the request against the gate's budget (a quiet begin, over
//   rows already shown, leaves it as it was);
// - `notice`: the failure text the owner sees, or nothing; the rail's error
//   policy decides when a failure shows (a repeating gate holds a single
//   plain failure back; a one-shot gate and a time-out show at once);
// - `isSlow`: a non-quiet load still running one second after it began.
//
// Every failure but a cancellation writes "DROVANIX <endpoint> failed: <text>";
// a failure after which a notice is displayed also goes to the rail's
// connection-error reporter (its own per-endpoint throttle, then the error
// outbox's), with a client built for that report. Times are the injected
// clock's uptime; a slow mark belongs to the begin that started it, so a
// later begin or the end of the request makes an old one harmless.

#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class RailConnectionErrorReporter;

class RailLoadGate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 slowAfterMs = 1'000;

    struct Options {
        /// Seconds; the progress runs against at least 0.1 s.
        double budget = 15;
        /// The route named in log lines and reports.
        QString endpoint;
        /// Loads once when opened: every failure shows at once.
        bool oneShot = false;
        /// Where shown failures are reported (none: not reported).
        RailConnectionErrorReporter* reporter = nullptr;
        /// Builds the client of one report (needed with a reporter).
        std::function<APIClient()> makeClient;
    };

    RailLoadGate(Clock& clock, Options options, QObject* parent = nullptr);

    const RequestProgress& progress() const { return m_progress; }
    const std::optional<QString>& notice() const { return m_notice; }
    bool isSlow() const { return m_isSlow; }
    double budget() const { return m_options.budget; }
    const QString& endpoint() const { return m_options.endpoint; }
    bool oneShot() const { return m_options.oneShot; }
    const RailErrorPolicy& policy() const { return m_policy; }

    void begin(bool quiet);
    void succeed(bool quiet);
    /// `subject`: what failed to answer ("Home server", a machine's name).
    void fail(std::exception_ptr error, const QString& subject);

    /// The error in the client's error model: an HTTP failure of the desktop's
    /// own calls becomes the status error (or a restarting server), an
    /// APIError stays, anything else is mapped by `APIError::from`.
    static APIError normalised(std::exception_ptr error);
    /// The description of the error as it was passed in.
    static QString describe(std::exception_ptr error);

Q_SIGNALS:
    void changed();

private:
    void setSlow(bool slow);

    Clock& m_clock;
    Options m_options;
    RequestProgress m_progress;
    std::optional<QString> m_notice;
    bool m_isSlow = false;
    RailErrorPolicy m_policy;
    std::optional<qint64> m_started; // uptime ms of the latest begin
    quint64 m_beginSerial = 0;
};

} // namespace tolvane
