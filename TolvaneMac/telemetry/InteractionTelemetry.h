#pragma once
// The desktop's interaction telemetry, brought up once by the application
// (TolvaneMacApp::Options::installInteractionMonitor): the application event
// filter of clicks and keys, the main-thread hang reporter on the watchdog's
// ticks and the composer's typing latency sampler, all recording into the
// context's recorder on the context's clock.

#include <QtCore/QObject>

#include <memory>

namespace tolvane {

class AppContext;
class MacInteractionMonitor;
class MainThreadHangReporter;
class TypingLatencySampler;

class InteractionTelemetry : public QObject {
    Q_OBJECT
public:
    explicit InteractionTelemetry(AppContext& context, QObject* parent = nullptr);
    ~InteractionTelemetry() override;

    /// Installs the monitor, starts the hang reporter and makes the sampler
    /// the one the composer reports to.
    void start();

    MacInteractionMonitor& monitor() const { return *m_monitor; }
    MainThreadHangReporter& hangs() const { return *m_hangs; }
    TypingLatencySampler& typing() const { return *m_typing; }

private:
    MacInteractionMonitor* m_monitor;
    MainThreadHangReporter* m_hangs;
    TypingLatencySampler* m_typing;
};

} // namespace tolvane
