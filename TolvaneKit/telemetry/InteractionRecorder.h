#pragma once
// The one collector of interaction telemetry in the process.
//
// Probes, views, streams, sockets, dictation and the API client hand it what
// happened; it decides whether the event may be kept (recording on, at most
// 30 events per one-second window), numbers it, stamps it with the time, the
// device and the place in the application, keeps the newest 500 in `recent`
// for diagnostics views and queues them (at most 500, oldest dropped and
// counted) for upload. Texts are cut (target texts to 60 characters, detail
// texts to 180 for "path" and 100 otherwise) and details are limited by
// InteractionDetailContract, so no typed or free-form text leaves the device.
//
// The API client reports every request twice: `requestStarted()` before it is
// sent and `recordRequest(...)` when it is done. The request's path is
// recorded without its query and fragment. The telemetry upload itself
// ("/api/home/telemetry/events") is never counted or recorded.
//
// Main thread only: callers on other threads hop to the main thread first.
// Every wall-clock reading goes through the injected Clock.

#include "TolvaneKit/telemetry/InteractionEvent.h"
#include "TolvaneKit/telemetry/StateSignature.h"
#include "TolvaneKit/telemetry/TelemetryClient.h"

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QDateTime>
#include <QtCore/QLatin1String>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class Preferences;

class InteractionRecorder : public QObject {
    Q_OBJECT
public:
    /// Boolean setting; absent (or not a Boolean) means on.
    static constexpr QLatin1String enabledKey{"interactionTelemetry.reportEveryTap"};
    /// Lower-case UUID text made on first launch.
    static constexpr QLatin1String deviceIDKey{"interactionTelemetry.deviceID"};
    /// The route of the telemetry upload, never recorded as a request.
    static constexpr QLatin1String telemetryEventsPath{"/api/home/telemetry/events"};
    /// The platform of this build.
    static constexpr InteractionPlatform currentPlatform = InteractionPlatform::mac;
    /// Cap of both `recent` and the upload queue.
    static constexpr qsizetype ringLimit = 500;
    /// Events accepted per rate window.
    static constexpr int rateLimit = 30;
    /// Queue length from which an early upload is asked for.
    static constexpr qsizetype earlyUploadThreshold = 30;

    /// `defaults` must outlive the recorder. A null clock means Clock::system().
    /// Without `platform` the recorder uses `currentPlatform`; without
    /// `deviceID` it uses the stored id, or makes and stores a new one.
    explicit InteractionRecorder(Preferences* defaults,
                                 std::optional<InteractionPlatform> platform = std::nullopt,
                                 std::optional<QString> deviceID = std::nullopt,
                                 Clock* clock = nullptr,
                                 QObject* parent = nullptr);
    ~InteractionRecorder() override;

    /// The process-wide recorder, made on first use (main thread) with the
    /// application's preferences and the system clock.
    static InteractionRecorder& shared();

    bool enabled() const { return m_enabled; }
    /// Stores the setting. Turning recording off empties the upload queue
    /// (counted in `droppedCount`) and resets the upload's retry state;
    /// `recent` is kept.
    void setEnabled(bool enabled);

    /// Records one event. Returns it, or nothing when it was not kept
    /// (recording off, or the rate window full).
    std::optional<InteractionEvent> record(InteractionKind kind,
                                           std::optional<InteractionEvent::Target> target = std::nullopt,
                                           std::optional<QString> key = std::nullopt,
                                           std::optional<InteractionOutcome> outcome = std::nullopt,
                                           std::optional<qint64> latencyMs = std::nullopt,
                                           std::optional<InteractionDetail> detail = std::nullopt);

    /// One more server request is in flight.
    void requestStarted();

    /// A server request is done: counts it out of flight and records one
    /// `request` event. `client` is what the recorder keeps of the API client
    /// that made the request (the upload target, unless its host is a reserved
    /// test host).
    std::optional<InteractionEvent> recordRequest(const QString& path,
                                                  const QString& method,
                                                  qint64 status,
                                                  qint64 milliseconds,
                                                  const TelemetryClient& client,
                                                  bool spannedBackground = false,
                                                  const std::optional<QString>& appResumedAt = std::nullopt,
                                                  std::optional<qint64> networkMilliseconds = std::nullopt,
                                                  bool spannedSuspension = false,
                                                  bool longPoll = false);

    /// The newest events, oldest first, at most 500.
    const QList<InteractionEvent>& recent() const { return m_recent; }
    /// Recorded events that were lost (queue cap, recording turned off, or
    /// given up or discarded by the upload).
    qint64 droppedCount() const { return m_droppedCount; }
    /// Events waiting for upload.
    qsizetype pendingCount() const { return m_pending.size(); }

    /// A display switch for diagnostics views; recording and uploading go on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    const StateSignature& signature() const { return m_signature; }
    /// Stores a whole signature; a screen other than "settings" also becomes
    /// the screen under the settings window.
    void setSignature(const StateSignature& signature);
    /// Changes parts of the signature in place (no other effect), e.g.
    /// `updateSignature([](StateSignature& s) { s.terminalSocketOpen = true; })`.
    void updateSignature(const std::function<void(StateSignature&)>& change);

    /// The screen shown (cut to 60 characters); any screen but "settings" also
    /// becomes the screen under the settings window.
    void setScreen(const QString& name);
    /// Makes `name` (cut to 60 characters) the screen shown and returns the
    /// one it replaced; when `name` is shown already, returns the screen
    /// under the settings window instead, and when that is `name` too,
    /// "chat" while a session is active, else "other".
    QString pushScreen(const QString& name);
    /// When `expected` (cut) is the screen shown, shows `restoring` again
    /// (the screen under the settings window, or "chat"/"other" as above,
    /// when `restoring` is `expected` itself); otherwise does nothing.
    void popScreen(const QString& expected, const QString& restoring);
    /// A live stream's screen: like `setScreen`, except that a shown
    /// "settings" stays shown (the name then only becomes the screen under it).
    void setBackgroundStreamScreen(const QString& name);
    /// The session later events refer to (machine and CLI cut to 40
    /// characters, id to 80); the screen is not touched.
    void setActiveSession(const QString& machine, const QString& cli, const QString& id);
    /// Whether the screen shown is exactly `screen` and the active session is
    /// still this one (compared after the same cuts).
    bool ownsLocation(const QString& screen, const QString& machine, const QString& cli, const QString& id) const;
    /// Clears the active session, sheets, composer and flags and shows `screen`.
    void resetLocation(const QString& screen);
    const std::optional<InteractionEvent::Session>& activeSession() const { return m_activeSession; }
    const QString& underlyingScreen() const { return m_underlyingScreen; }

    /// Uploads the oldest waiting events (at most 30) through `client`, or
    /// through `senderClient()` when none is given; one upload at a time.
    /// A receipt removes the batch and counts its "dropped"; a refused batch
    /// (4xx, signed out) is given up and counted; any other failure keeps the
    /// batch and schedules a retry after 4, 8, 16, 32, then 60 seconds.
    /// Never throws. The recorder also runs it every 2 seconds of its clock
    /// and as soon as 30 events wait.
    QCoro::Task<void> flush(std::optional<TelemetryClient> client = std::nullopt);
    /// The wait of the next retry, doubled before each one is scheduled.
    qint64 retryDelayMs() const { return m_retryDelayMs; }
    bool isRetryScheduled() const { return m_retryTask.has_value(); }
    bool isFlushing() const { return m_isFlushing; }
    /// Events waiting for upload, oldest first.
    const QList<InteractionEvent>& pending() const { return m_pending; }

    /// Names of the sheets presented, each cut to 60 characters, in order.
    void setPresentedSheets(const QStringList& names);
    /// The composer's text length (never below 0).
    void setComposerLength(qint64 length);
    /// Whether a text input holds the keyboard focus.
    void setFirstResponder(bool focused);

    /// The client uploads go through: the newest one given to `recordRequest`
    /// whose host is not a reserved test host.
    const std::optional<TelemetryClient>& senderClient() const { return m_senderClient; }
    const QString& deviceID() const { return m_deviceID; }
    InteractionPlatform platform() const { return m_platform; }

    /// "invalid", "test", "example" and their subdomains (any case). An absent
    /// or empty host is not reserved.
    static bool isReservedTestHost(const std::optional<QString>& host);
    /// ISO 8601 in UTC with whole seconds and "Z", e.g. "2026-03-01T09:30:05Z".
    static QString timestamp(const QDateTime& time);

Q_SIGNALS:
    /// Any readable state changed (recent, droppedCount, enabled, signature,
    /// paused). Not emitted when a value is assigned that equals the old one.
    void changed();
    /// The upload queue holds at least 30 events while no upload is in flight
    /// and no retry is scheduled: the batch upload should run now.
    void batchUploadDue();

private:
    bool acceptRate();
    std::optional<InteractionDetail> safeDetail(const std::optional<InteractionDetail>& detail) const;
    void resetUploadRetry();
    void startBatchLoop();
    void startEarlyUpload();
    void scheduleRetry();
    /// Removes the events with these numbers from the queue; returns how many were found.
    qsizetype removePending(const QList<qint64>& sequences);

    Preferences* m_defaults;
    Clock* m_clock;

    QList<InteractionEvent> m_recent;
    qint64 m_droppedCount = 0;
    bool m_enabled = true;
    StateSignature m_signature;
    QString m_underlyingScreen;
    std::optional<InteractionEvent::Session> m_activeSession;
    QList<InteractionEvent> m_pending;
    qint64 m_sequence = 0;
    QDateTime m_rateWindow;
    int m_rateCount = 0;
    QString m_deviceID;
    InteractionPlatform m_platform = currentPlatform;
    std::optional<TelemetryClient> m_senderClient;
    bool m_paused = false;

    // Upload state, driven by the batch upload. Turning recording off resets it.
    static constexpr qint64 initialRetryDelayMs = 2000;
    qint64 m_retryDelayMs = initialRetryDelayMs;
    qint64 m_retryGeneration = 0;
    std::optional<CancellationToken> m_retryTask;
    bool m_isFlushing = false;
    static constexpr qint64 maxRetryDelayMs = 60'000;
    static constexpr qint64 batchLoopIntervalMs = 2000;
    static constexpr qsizetype batchLimit = 30;
};

} // namespace tolvane
