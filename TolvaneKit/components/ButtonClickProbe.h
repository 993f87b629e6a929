#pragma once
// Records a "click" interaction for every button pressed and released with
// the mouse inside one window: the target's action is the button's object
// name and its label the button's accessible name (else its text), never
// anything typed. The click is recorded after it has been handled. Installed
// once per window; it lives as long as the window.
// Main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class InteractionRecorder;

class ButtonClickProbe : public QObject {
    Q_OBJECT
public:
    /// Watches `window`'s buttons (and those of the sheets and popups it owns).
    static ButtonClickProbe* install(InteractionRecorder& recorder, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonClickProbe(InteractionRecorder& recorder, QWidget* window);

    QPointer<InteractionRecorder> m_recorder;
    QWidget* m_window;
};

} // namespace tolvane
