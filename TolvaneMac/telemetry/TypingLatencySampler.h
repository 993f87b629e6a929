#pragma once
// Measures, for every keystroke in the composer, the time until the main
// thread has finished the work the keystroke caused and is about to wait for
// events again (QAbstractEventDispatcher::aboutToBlock), and summarises every
// 20 measurements into one `typing` event: "keys", "p50Ms", "p95Ms",
// "maxMs" (latencyMs is the 95th percentile). Keystrokes before the same
// pause share one wake-up; each still gives its own measurement.

#include "TolvaneKit/telemetry/TypingLatencyWindow.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <functional>

namespace tolvane {

class Clock;
class InteractionRecorder;

class TypingLatencySampler : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const TypingLatencyWindow::Summary&)>;

    /// Without `report`, each summary is recorded as a `typing` event.
    TypingLatencySampler(InteractionRecorder* recorder, Clock* clock, Report report = {}, QObject* parent = nullptr);

    /// One keystroke now.
    void keystroke();
    /// The main thread finished a pass at `nowMs` (uptime of the clock).
    void turnEnded(qint64 nowMs);
    bool isMeasuring() const { return m_observerScheduled; }

    /// The sampler the application installed (InteractionTelemetry), if any.
    static TypingLatencySampler* installed();
    static void setInstalled(TypingLatencySampler* sampler);
    /// What the composer's text view calls on every change of its text.
    static void noteComposerKeystroke();

private:
    InteractionRecorder* m_recorder;
    Clock* m_clock;
    Report m_report;
    TypingLatencyWindow m_window{20};
    QList<qint64> m_starts;
    bool m_observerScheduled = false;
    QMetaObject::Connection m_observer;
};

} // namespace tolvane
