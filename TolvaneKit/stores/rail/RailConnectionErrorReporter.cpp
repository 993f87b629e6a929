/*
 * Turns a rail load failure that was shown to the owner into a JSON report and starts its post. A
 * report passes three gates in turn: the shown flag, a time window held here per endpoint and
 * error code, and an optional throttle shared with other reporters. The post runs as a detached
 * coroutine, so a caller learns whether a send was started but not how it ended.
 */
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/BundleInfo.h"

namespace tolvane {

namespace {

QString infoText(const QVariantMap& info, const char* key)
{
    const QVariant v = info.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("?");
}

// Parameters are taken by value because the coroutine outlives the call that starts it: the
// client, the body and the shared throttle must live until the post ends. The catch takes every
// exception, as no one awaits the task to receive it.
QCoro::Task<void> send(APIClient client, QByteArray body, std::shared_ptr<NativeErrorThrottle> throttle,
                       QString detail)
{
    try {
        co_await client.postData(Endpoint::appLog(), body);
    } catch (...) {
        // The report is lost; its throttle slot is given back.
        if (throttle) throttle->forget(RailConnectionErrorReporter::kind, detail);
    }
}

} // namespace

// The clock is neither owned nor guarded, so one passed in must outlive the reporter.
RailConnectionErrorReporter::RailConnectionErrorReporter(std::shared_ptr<NativeErrorThrottle> throttle, Clock* clock,
                                                         QObject* parent)
    : QObject(parent)
    , m_throttle(std::move(throttle))
    , m_clock(clock ? clock : Clock::system())
{
}

QString RailConnectionErrorReporter::buildStamp(const QVariantMap& info)
{
    return QStringLiteral("macOS ") + infoText(info, BundleInfo::kShortVersionKey) + QStringLiteral(" (") +
           infoText(info, BundleInfo::kBuildVersionKey) + QLatin1Char(')');
}

QString RailConnectionErrorReporter::currentBuildStamp()
{
    return buildStamp(BundleInfo::main());
}

// The attempt is part of this text, so the throttle is asked about a different text for attempt 2
// than for attempt 1.
QString RailConnectionErrorReporter::detail(const RailConnectionErrorReport& report)
{
    const PlatformError platform = PlatformErrors::of(report.error);
    return report.endpoint + QLatin1Char(' ') + platform.domain + QLatin1Char('#') + QString::number(platform.code) +
           QStringLiteral(" attempt=") + QString::number(report.attempt) + QStringLiteral(" shown=") +
           (report.shown ? QStringLiteral("true") : QStringLiteral("false"));
}

QByteArray RailConnectionErrorReporter::body(const RailConnectionErrorReport& report, const QString& build)
{
    const PlatformError platform = PlatformErrors::of(report.error);
    json::ObjectWriter w;
    w.set(QStringLiteral("kind"), kind);
    w.set(QStringLiteral("build"), build);
    w.set(QStringLiteral("endpoint"), report.endpoint);
    w.setOptional(QStringLiteral("machine"), report.machine);
    w.set(QStringLiteral("errorDomain"), platform.domain);
    w.set(QStringLiteral("errorCode"), platform.code);
    w.set(QStringLiteral("errorMessage"), PlatformErrors::userDescription(report.error));
    w.set(QStringLiteral("elapsedMs"), report.elapsedMs);
    w.set(QStringLiteral("attempt"), report.attempt);
    w.set(QStringLiteral("appState"), report.appState);
    w.set(QStringLiteral("secondsSinceForeground"), report.secondsSinceForeground);
    w.set(QStringLiteral("shown"), report.shown);
    w.set(QStringLiteral("detail"), detail(report));
    return w.toOrderedBytes();
}

bool RailConnectionErrorReporter::report(const RailConnectionErrorReport& report, const APIClient& client)
{
    if (!report.shown) return false;
    const PlatformError platform = PlatformErrors::of(report.error);
    // The error domain is left out: code 5 on endpoint "rows" gives "rows|5" under whatever
    // domain.
    const QString key = report.endpoint + QLatin1Char('|') + QString::number(platform.code);
    const qint64 now = m_clock->uptimeMs();
    const auto last = m_lastSentAt.constFind(key);
    // With a report accepted at 10,000 ms, one at 69,999 is refused (59,999 < 60,000) and one at
    // 70,000 passes.
    if (last != m_lastSentAt.cend() && now - *last < windowMs) return false;
    // Written before the throttle is asked, so a refusal there also starts the window for this
    // key.
    m_lastSentAt.insert(key, now);
    const QString text = detail(report);
    if (m_throttle && !m_throttle->allow(kind, text, now)) return false;
    // Not awaited: the task finishes on its own and its result is dropped.
    [[maybe_unused]] auto started = send(client, body(report, currentBuildStamp()), m_throttle, text);
    return true;
}

std::optional<qint64> RailConnectionErrorReporter::lastSentAt(const QString& key) const
{
    const auto it = m_lastSentAt.constFind(key);
    if (it == m_lastSentAt.cend()) return std::nullopt;
    return *it;
}

} // namespace tolvane
