/*
 * Records interaction events and keeps the state they are stamped with. Callers report the screen,
 * the session and other signature fields as they change; `record` combines these with a sequence
 * number and the time, then appends the event to a capped list of recent events and to a capped
 * upload queue. Finished requests come in through `recordRequest`, which also ends in `record`.
 * Text from callers is cut to fixed limits on the way in, and `changed` tells observers that state
 * has moved. The main entry points assert that they run on the thread owning the recorder.
 */
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionDetailContract.h"
#include "TolvaneKit/telemetry/TelemetryText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <algorithm>

namespace tolvane {

namespace {

// These limits are applied through `TelemetryText::prefix`. A value compared with a stored one
// must first be cut to the same limit.
constexpr qsizetype kTargetTextLimit = 60;
constexpr qsizetype kPathLimit = 180;
constexpr qsizetype kDetailTextLimit = 100;
constexpr qint64 kRateWindowMs = 1000;
constexpr qsizetype kScreenLimit = 60;
constexpr qsizetype kSessionKeyLimit = 40;
constexpr qsizetype kSessionIDLimit = 80;

const QString kSettingsScreen = QStringLiteral("settings");
const QString kOtherScreen = QStringLiteral("other");

/// The stored Boolean, or nothing when the value is absent or not a Boolean.
/// Settings files keep Booleans as the texts "true" and "false".
std::optional<bool> storedBoolean(const Preferences& defaults, const QString& key)
{
    const QVariant v = defaults.value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        // Only these two exact spellings count; "TRUE" or "1" gives nothing, and the caller's
        // default applies.
        const QString text = v.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

/// The stored text, or nothing when the value is absent, not text or empty.
std::optional<QString> storedText(const Preferences& defaults, const QString& key)
{
    const QVariant v = defaults.value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
    QString text = v.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString modeOf(const QString& screen)
{
    // Four screen names double as modes; any other name is reported as "other".
    static const QStringList modes{QStringLiteral("chat"), QStringLiteral("terminal"), kSettingsScreen,
                                   QStringLiteral("computer")};
    return modes.contains(screen) ? screen : kOtherScreen;
}

QString applicationShortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An application that has not set its version reports "0" instead of an empty text.
    return version.isEmpty() ? QStringLiteral("0") : version;
}

std::optional<QString> cut(const std::optional<QString>& text, qsizetype limit)
{
    // Absent stays absent, so a missing field does not become an empty text.
    if (!text) return std::nullopt;
    return TelemetryText::prefix(*text, limit);
}

} // namespace

InteractionRecorder::InteractionRecorder(Preferences* defaults,
                                         std::optional<InteractionPlatform> platform,
                                         std::optional<QString> deviceID,
                                         Clock* clock,
                                         QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock ? clock : Clock::system())
    , m_underlyingScreen(kOtherScreen)
{
    m_signature.screen = kOtherScreen;
    // Gives `acceptRate` a valid time to measure from when the first event arrives.
    m_rateWindow = m_clock->now();

    // Recording is on unless a stored Boolean says otherwise; an unreadable setting counts as
    // absent.
    m_enabled = storedBoolean(*m_defaults, enabledKey).value_or(true);
    m_platform = platform.value_or(currentPlatform);

    // A passed id wins for this recorder but is saved only where none was stored. With "A" stored
    // and "B" passed, events carry "B" while the settings keep "A".
    const std::optional<QString> stored = storedText(*m_defaults, deviceIDKey);
    if (deviceID) m_deviceID = *deviceID;
    else if (stored) m_deviceID = *stored;
    else m_deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // An id already stored is never replaced.
    if (!stored) m_defaults->setValue(deviceIDKey, m_deviceID);
    // Comes last, so that the id, the platform and the enabled flag are set before the loop
    // starts.
    startBatchLoop();
}

InteractionRecorder::~InteractionRecorder()
{
    if (m_retryTask) m_retryTask->cancel();
}

InteractionRecorder& InteractionRecorder::shared()
{
    // Created by the first call and not deleted. As a QObject it belongs to the thread that made
    // that call, which is the thread the assertions then require.
    static InteractionRecorder* recorder = [] {
        // Lives for the whole process, like the recorder that uses it.
        static Preferences* defaults = new Preferences();
        return new InteractionRecorder(defaults);
    }();
    return *recorder;
}

void InteractionRecorder::setEnabled(bool enabled)
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_defaults->setValue(enabledKey, enabled);
    bool changedState = m_enabled != enabled;
    m_enabled = enabled;
    // Turning recording off discards the events still waiting and counts them as dropped;
    // `m_recent` keeps its contents.
    if (!enabled) {
        if (!m_pending.isEmpty()) {
            m_droppedCount += m_pending.size();
            m_pending.clear();
            changedState = true;
        }
        resetUploadRetry();
    }
    if (changedState) Q_EMIT changed();
}

void InteractionRecorder::resetUploadRetry()
{
    // The generation moves on even when no retry is waiting, and the delay returns to its initial
    // value.
    ++m_retryGeneration;
    if (m_retryTask) {
        m_retryTask->cancel();
        m_retryTask.reset();
    }
    m_retryDelayMs = initialRetryDelayMs;
}

bool InteractionRecorder::acceptRate()
{
    // A fixed window: it opens with the first event at least one second after
    // the previous window opened. A clock set back keeps the window closed.
    const QDateTime now = m_clock->now();
    // With a window opened at 0 ms, an event at 999 ms still counts against it, while one at 1000
    // ms opens a new window. Because windows do not slide, up to twice `rateLimit` events can pass
    // close together around such a boundary.
    if (m_rateWindow.msecsTo(now) >= kRateWindowMs) {
        m_rateWindow = now;
        m_rateCount = 0;
    }
    if (m_rateCount < rateLimit) {
        ++m_rateCount;
        return true;
    }
    return false;
}

std::optional<InteractionDetail> InteractionRecorder::safeDetail(const std::optional<InteractionDetail>& detail) const
{
    if (!detail) return std::nullopt;
    InteractionDetail kept;
    for (auto it = detail->cbegin(); it != detail->cend(); ++it) {
        // The contract sees the text before it is cut, so a "?" beyond the limit still gets a path
        // refused.
        if (!InteractionDetailContract::accepts(it.value(), it.key())) continue;
        if (const QString* text = it.value().stringValue()) {
            const qsizetype limit = it.key() == QLatin1String("path") ? kPathLimit : kDetailTextLimit;
            kept.insert(it.key(), InteractionDetailValue(TelemetryText::prefix(*text, limit)));
        } else {
            kept.insert(it.key(), it.value());
        }
    }
    // Nothing left is reported as no detail, not as an empty map.
    if (kept.isEmpty()) return std::nullopt;
    return kept;
}

std::optional<InteractionEvent> InteractionRecorder::record(InteractionKind kind,
                                                            std::optional<InteractionEvent::Target> target,
                                                            std::optional<QString> key,
                                                            std::optional<InteractionOutcome> outcome,
                                                            std::optional<qint64> latencyMs,
                                                            std::optional<InteractionDetail> detail)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Tested before the rate, so calls made while recording is off do not use up the window.
    if (!m_enabled) return std::nullopt;
    // An event refused here takes no sequence number and is not added to `m_droppedCount`, so the
    // rate limit leaves no gap in the numbering.
    if (!acceptRate()) return std::nullopt;

    InteractionEvent event;
    event.v = 1;
    event.seq = ++m_sequence;
    event.t = timestamp(m_clock->now());
    event.device = InteractionEvent::Device{m_deviceID, m_platform, applicationShortVersion()};
    event.view = InteractionEvent::View{m_signature.screen, m_activeSession, modeOf(m_signature.screen)};
    event.kind = kind;
    if (target) {
        event.target = InteractionEvent::Target{cut(target->action, kTargetTextLimit), cut(target->label, kTargetTextLimit),
                                                cut(target->role, kTargetTextLimit), cut(target->path, kTargetTextLimit)};
    }
    // A key passed with another kind is discarded before the event reaches either list.
    if (kind == InteractionKind::key) event.key = std::move(key);
    event.outcome = outcome;
    event.latencyMs = latencyMs;
    event.detail = safeDetail(detail);

    m_recent.append(event);
    // Removes from the front, so the newest `ringLimit` events remain.
    if (m_recent.size() > ringLimit) m_recent.remove(0, m_recent.size() - ringLimit);
    m_pending.append(event);
    if (m_pending.size() > ringLimit) {
        // Only events pushed out of the upload queue count as dropped; leaving `m_recent` does not
        // affect what is sent.
        const qsizetype surplus = m_pending.size() - ringLimit;
        m_pending.remove(0, surplus);
        m_droppedCount += surplus;
    }
    Q_EMIT changed();

    // Evaluated after `changed`, whose receivers may already have altered the queue, for instance
    // by turning recording off. While a retry is waiting or a flush is running, events only
    // accumulate.
    if (m_pending.size() >= earlyUploadThreshold && !m_retryTask && !m_isFlushing) {
        Q_EMIT batchUploadDue();
        startEarlyUpload();
    }
    return event;
}

void InteractionRecorder::requestStarted()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Counted even while recording is off, because `recordRequest` lowers the number before
    // `record` can refuse the event.
    ++m_signature.requestsInFlight;
    Q_EMIT changed();
}

std::optional<InteractionEvent> InteractionRecorder::recordRequest(const QString& path,
                                                                   const QString& method,
                                                                   qint64 status,
                                                                   qint64 milliseconds,
                                                                   const TelemetryClient& client,
                                                                   bool spannedBackground,
                                                                   const std::optional<QString>& appResumedAt,
                                                                   std::optional<qint64> networkMilliseconds,
                                                                   bool spannedSuspension,
                                                                   bool longPoll)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Recording the telemetry uploads would create new events to upload, without end. This return
    // skips the in-flight count, so such a request must not be announced through `requestStarted`.
    if (path == telemetryEventsPath) return std::nullopt;

    const QString host = client.baseURL.host();
    // A request to a reserved test host leaves the previously remembered client in place. An empty
    // host is not treated as reserved.
    if (!isReservedTestHost(host.isEmpty() ? std::nullopt : std::optional<QString>(host))) m_senderClient = client;

    // A request that ends without a matching `requestStarted` must not push the count below zero.
    if (m_signature.requestsInFlight > 0) {
        --m_signature.requestsInFlight;
        Q_EMIT changed();
    } else {
        m_signature.requestsInFlight = 0;
    }

    // The query and fragment may hold search text: they never leave the device.
    qsizetype end = path.size();
    // The earlier of the two marks decides: "/a#b?c" has "?" at 4 and "#" at 2, so "/a" remains.
    // An uncut path would be refused by the contract.
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = path.indexOf(stop);
        if (at >= 0) end = std::min(end, at);
    }
    const QString detailPath = TelemetryText::prefix(path.left(end), kPathLimit);

    const qint64 total = std::max<qint64>(0, milliseconds);
    const std::optional<qint64> network =
        networkMilliseconds ? std::optional<qint64>(std::max<qint64>(0, *networkMilliseconds)) : std::nullopt;

    // Stays empty for a request that ran through, whatever its status: a 500 shows only in the
    // "status" detail.
    std::optional<InteractionOutcome> outcome;
    std::optional<qint64> latency;
    // The elapsed time of an interrupted request may include time the app spent suspended or in
    // the background, so no latency is given.
    if (spannedSuspension || spannedBackground) outcome = InteractionOutcome::interrupted;
    else latency = network ? *network : total;

    InteractionDetail detail;
    detail.insert(QStringLiteral("path"), detailPath);
    // The contract refuses a method that is not in upper case.
    detail.insert(QStringLiteral("method"), method.toUpper());
    detail.insert(QStringLiteral("status"), status);
    if (latency) detail.insert(QStringLiteral("ms"), *latency);
    // The time beyond the network's share: a total of 300 and a network time of 220 give 80. A
    // network time above the total gives 0.
    if (network) detail.insert(QStringLiteral("mainThreadBlockedMs"), std::max<qint64>(0, total - *network));
    if (spannedSuspension) detail.insert(QStringLiteral("spannedSuspension"), true);
    if (longPoll) detail.insert(QStringLiteral("longPoll"), true);
    if (spannedBackground) detail.insert(QStringLiteral("spannedBackground"), true);
    if (appResumedAt && !appResumedAt->isEmpty()) detail.insert(QStringLiteral("appResumedAt"), *appResumedAt);

    return record(InteractionKind::request, std::nullopt, std::nullopt, outcome, latency, detail);
}

void InteractionRecorder::pause()
{
    // `record` does not test this flag, so events are still taken while paused.
    if (m_paused) return;
    m_paused = true;
    Q_EMIT changed();
}

void InteractionRecorder::resume()
{
    if (!m_paused) return;
    m_paused = false;
    Q_EMIT changed();
}

void InteractionRecorder::setSignature(const StateSignature& signature)
{
    // Settings is treated as lying over another screen, so it does not replace the remembered one.
    // This precedes the equality test because the remembered screen can differ even when the
    // signature is the same.
    if (signature.screen != kSettingsScreen) m_underlyingScreen = signature.screen;
    if (m_signature == signature) return;
    m_signature = signature;
    Q_EMIT changed();
}

void InteractionRecorder::updateSignature(const std::function<void(StateSignature&)>& change)
{
    // The change is made on a copy, so that setters can call this freely and `changed` is emitted
    // only for a real difference.
    StateSignature next = m_signature;
    change(next);
    if (next == m_signature) return;
    m_signature = std::move(next);
    Q_EMIT changed();
}

void InteractionRecorder::setScreen(const QString& name)
{
    const QString screen = TelemetryText::prefix(name, kScreenLimit);
    if (screen != kSettingsScreen) m_underlyingScreen = screen;
    updateSignature([&](StateSignature& s) { s.screen = screen; });
}

QString InteractionRecorder::pushScreen(const QString& name)
{
    const QString screen = TelemetryText::prefix(name, kScreenLimit);
    const auto fallback = [&] { return m_activeSession ? QStringLiteral("chat") : QStringLiteral("other"); };
    // The returned name is meant to come back to `popScreen` as `restoring`: pushing "settings"
    // over "terminal" returns "terminal".
    QString replaced = m_signature.screen;
    if (replaced == screen) {
        // Pushing the screen already shown would return that same screen, and a later pop would
        // lead nowhere. The remembered screen is returned instead, or one chosen by whether a
        // session is active.
        replaced = m_underlyingScreen == screen || m_underlyingScreen.isEmpty() ? fallback() : m_underlyingScreen;
    } else {
        // The screen pushed over becomes the one underneath, whatever it is.
        m_underlyingScreen = replaced;
    }
    updateSignature([&](StateSignature& s) { s.screen = screen; });
    return replaced;
}

void InteractionRecorder::setPresentedSheets(const QStringList& names)
{
    QStringList cutNames;
    cutNames.reserve(names.size());
    for (const QString& name : names) cutNames.append(TelemetryText::prefix(name, kScreenLimit));
    updateSignature([&](StateSignature& s) { s.presentedSheets = cutNames; });
}

void InteractionRecorder::setComposerLength(qint64 length)
{
    updateSignature([&](StateSignature& s) { s.composerLength = std::max<qint64>(0, length); });
}

void InteractionRecorder::setFirstResponder(bool focused)
{
    updateSignature([&](StateSignature& s) { s.firstResponder = focused; });
}

void InteractionRecorder::popScreen(const QString& expected, const QString& restoring)
{
    const QString screen = TelemetryText::prefix(expected, kScreenLimit);
    // A pop that arrives after another screen has taken over must not replace that screen.
    if (m_signature.screen != screen) return;
    QString back = TelemetryText::prefix(restoring, kScreenLimit);
    // Restoring the screen being left would change nothing, so this falls back in the same way as
    // `pushScreen`.
    if (back == screen) back = m_underlyingScreen == screen || m_underlyingScreen.isEmpty() ? (m_activeSession ? QStringLiteral("chat") : QStringLiteral("other")) : m_underlyingScreen;
    setScreen(back);
}

void InteractionRecorder::setBackgroundStreamScreen(const QString& name)
{
    const QString screen = TelemetryText::prefix(name, kScreenLimit);
    if (screen != kSettingsScreen) m_underlyingScreen = screen;
    // While settings is in front, only the screen underneath is updated, so a background stream
    // does not change what is reported as visible.
    if (m_signature.screen == kSettingsScreen) return;
    updateSignature([&](StateSignature& s) { s.screen = screen; });
}

void InteractionRecorder::setActiveSession(const QString& machine, const QString& cli, const QString& id)
{
    const InteractionEvent::Session session{TelemetryText::prefix(machine, kSessionKeyLimit),
                                            TelemetryText::prefix(cli, kSessionKeyLimit),
                                            TelemetryText::prefix(id, kSessionIDLimit)};
    // The signature holds only the session's id. Moving to the same id on another machine leaves
    // it equal, and this flag makes sure `changed` is still emitted, once in either case.
    const bool changedSession = m_activeSession != session;
    m_activeSession = session;
    StateSignature next = m_signature;
    next.activeSession = session.id;
    if (next != m_signature) {
        m_signature = std::move(next);
        Q_EMIT changed();
    } else if (changedSession) {
        Q_EMIT changed();
    }
}

bool InteractionRecorder::ownsLocation(const QString& screen, const QString& machine, const QString& cli,
                                       const QString& id) const
{
    // The arguments are cut exactly as `setActiveSession` cuts them; otherwise an id over the
    // limit would not match its own stored form.
    return m_signature.screen == screen && m_activeSession
        && m_activeSession->machine == TelemetryText::prefix(machine, kSessionKeyLimit)
        && m_activeSession->cli == TelemetryText::prefix(cli, kSessionKeyLimit)
        && m_activeSession->id == TelemetryText::prefix(id, kSessionIDLimit);
}

void InteractionRecorder::resetLocation(const QString& screen)
{
    const QString name = TelemetryText::prefix(screen, kScreenLimit);
    const bool hadSession = m_activeSession.has_value();
    m_activeSession.reset();
    // Settings cannot lie over itself, so "other" is remembered underneath it.
    m_underlyingScreen = name == kSettingsScreen ? kOtherScreen : name;
    StateSignature next = m_signature;
    // `requestsInFlight` is deliberately absent from the fields reset here: running requests still
    // lower it when they finish.
    next.activeSession.reset();
    next.screen = name;
    next.presentedSheets.clear();
    next.composerLength = 0;
    next.firstResponder = false;
    next.terminalSocketOpen = false;
    if (next != m_signature) {
        m_signature = std::move(next);
        Q_EMIT changed();
    } else if (hadSession) {
        Q_EMIT changed();
    }
}

bool InteractionRecorder::isReservedTestHost(const std::optional<QString>& host)
{
    if (!host || host->isEmpty()) return false;
    const QString lower = host->toLower();
    for (const char* name : {"invalid", "test", "example"}) {
        const QLatin1String reserved(name);
        // The added dot makes only whole labels match: "test" and "api.test" are reserved,
        // "latest" and "example.com" are not.
        if (lower == reserved || lower.endsWith(QString(QLatin1Char('.')) + reserved)) return true;
    }
    return false;
}

QString InteractionRecorder::timestamp(const QDateTime& time)
{
    // The quoted Z is literal text, so the time has to be converted to UTC first. Fractions are
    // cut off, not rounded: 09:30:05.900 is written as 09:30:05.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace tolvane
