#pragma once
// Tells the reader's own scrolling of a transcript apart from the scrolls the
// transcript makes itself. It watches the input events of the window that
// holds `area` (once each, at the window, before any widget sees them; none
// is consumed) and reports true when hand scrolling begins (again while it
// goes on) and false when it has ended:
//
// - a left press inside `area` begins a drag (true); moving with it held
//   reports true again; its release ends it 0.15 s later, wherever the
//   pointer is by then;
// - a wheel step inside `area` reports true and ends 0.15 s after the last
//   one (during a drag the release ends it instead);
// - Space, Home, End, Page Up/Down and the arrows report true and end 0.5 s
//   after the last one, only while the focus is on a scrollable view lying
//   within `area` and is not an editable text (the composer's keys edit).
//
// Watching starts when `area` is shown in a window and stops when it is
// hidden or moves to another window; each stop reports false once. The
// delays run on the injected clock. Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QWindow;
class QWidget;

namespace tolvane {

class Clock;

class ChatScrollInteractionTracking final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pointerEndMs = 150;
    static constexpr qint64 keyEndMs = 500;

    /// `clock` null: the system clock. Lives as long as `area`.
    explicit ChatScrollInteractionTracking(QWidget* area, Clock* clock = nullptr);
    ~ChatScrollInteractionTracking() override;

    bool isDragging() const { return m_dragging; }
    /// Whether a scroll key would scroll `area` now (see above).
    bool keyboardTargetsArea() const;

Q_SIGNALS:
    void changed(bool userScrolling);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void stop();
    void observe(QEvent* event);
    void reportStart();
    void finishAfter(qint64 ms);

    QWidget* m_area;
    Clock* m_clock;
    QPointer<QWindow> m_window;
    std::optional<CancellationToken> m_idle;
    bool m_dragging = false;
};

} // namespace tolvane
