#pragma once
// The one application event filter of interaction telemetry. It sees the
// left and right mouse presses and releases and the key presses that reach
// our own windows (nothing is grabbed), copies a few values out of each and
// lets the event go on unchanged: it never consumes or delays one. Each
// press is read once, at its first delivery (the window's, or the widget's
// when it was sent straight to one).
//
// - A key press becomes a `key` event carrying only its class (KeyClass,
//   from the key code: never the typed text); so does a key that triggers a
//   shortcut (it never arrives as a key press).
// - A press takes the state signature and the control under the pointer; 1.5
//   seconds (of the injected clock) after the release the signature is taken
//   again, and a `click` event records the control with outcome "responded"
//   when anything changed (a sheet opened, the view tree changed, the focus
//   moved...) or "noStateChange". A click that names no control (the
//   background, a text input) records nothing.
// - The control is the innermost tagged one (MacTelemetryTagRegistry); else
//   the nearest button, link or other control among the clicked widget and
//   its ancestors (12 at most, never a text input), named by its role and its
//   object name ("telemetryPath" when set), never by its accessible label.

#include "TolvaneKit/telemetry/InteractionEvent.h"
#include "TolvaneKit/telemetry/StateSignature.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <optional>

class QWidget;

namespace tolvane {

class Clock;
class InteractionRecorder;

class MacInteractionMonitor : public QObject {
    Q_OBJECT
public:
    MacInteractionMonitor(InteractionRecorder* recorder, Clock* clock, QObject* parent = nullptr);
    ~MacInteractionMonitor() override;

    /// Installs the filter on the application (once per monitor).
    void install();
    bool isInstalled() const { return m_installed; }

    /// The recorder's signature completed from `window`: focus on a text
    /// input, an open sheet, the view-tree fingerprint.
    StateSignature signature(const QWidget* window) const;
    /// A bounded breadth-first fingerprint of the widget tree under `root`
    /// (1,500 widgets at most): object names, classes, hidden flags and child
    /// counts. Comparable only within one run.
    static qint64 viewTreeRevision(const QWidget* root);
    /// The control a click at `pointInWindow` of the top-level `window` names.
    static std::optional<InteractionEvent::Target> target(QPoint pointInWindow, const QWidget* window);

    static constexpr qint64 outcomeDelayMs = 1500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ClickStart {
        StateSignature signature;
        std::optional<InteractionEvent::Target> target;
    };
    void handleKey(int key, Qt::KeyboardModifiers modifiers);
    void handlePress(QPointer<QWidget> window, int button, QPoint position);
    void handleRelease(QPointer<QWidget> window, int button, QPoint position);

    struct MouseStamp {
        int type = 0;
        quint64 timestamp = 0;
        int button = 0;
        bool operator==(const MouseStamp&) const = default;
    };

    InteractionRecorder* m_recorder;
    Clock* m_clock;
    std::optional<MouseStamp> m_lastMouse;
    bool m_installed = false;
    QHash<int, ClickStart> m_clickStarts;
};

} // namespace tolvane
