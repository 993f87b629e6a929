#pragma once
// What a helper row drag shows. `HelperModelDragImage` is a picture of the
// dragged row, drawn once when the drag starts into a small frameless window
// above everything (as a platform drag image is) and afterwards only moved,
// so a mouse move repaints nothing of the list beneath it; it takes no input
// and no focus, the pointer stays with the row's handle. The window follows
// the pointer at most once a frame (`HelperModelFramePacing`, timed on the
// injected clock): a mouse faster than the screen asks for places no frame
// would show, and each window move costs a round trip through the window
// system. The last place asked for is always reached at the next frame.
// objectName "helper-model-drag-image". `HelperModelDragSlot` covers the
// dragged row's resting place in the list while the row is away: an opaque,
// faintly tinted rounded area the size of the row. Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class Clock;
class Waker;

namespace HelperModelFramePacing {
/// One frame of a 60 Hz screen, rounded down.
inline constexpr qint64 frameMs = 16;
/// Milliseconds to wait at `nowMs` before the window may move again, given
/// when it last moved: 0 when it never moved or a frame has passed (also when
/// the clock reads earlier than the last move), at most `frameMs`.
qint64 waitMs(std::optional<qint64> lastMoveMs, qint64 nowMs);
} // namespace HelperModelFramePacing

class HelperModelDragImage final : public QWidget {
public:
    /// A window of its own, transient for `owner`'s window and deleted with
    /// `owner`; its moves are paced on `clock`, which outlives it.
    HelperModelDragImage(Clock* clock, QWidget* owner);
    ~HelperModelDragImage() override;

    /// Takes the picture of `row` and shows it with its top-left corner at `globalTopLeft` at once.
    void showRow(QWidget* row, QPoint globalTopLeft);
    /// Follows the pointer: the window moves to `globalTopLeft` now when a
    /// frame has passed since its last move, otherwise at the next frame to
    /// the latest place followed by then. Nothing is drawn again.
    void follow(QPoint globalTopLeft);
    /// Moves the shown picture at once; nothing is drawn again.
    void moveTo(QPoint globalTopLeft);
    /// Hides the window, drops a move still waiting for its frame and lets the picture go.
    void dismiss();
    const QPixmap& picture() const { return m_picture; }
    /// Where the picture is asked to be: the window's place, or the place a waiting move goes to.
    QPoint wantedPos() const { return m_wanted.value_or(pos()); }
    bool movePending() const { return m_flushPending; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place(QPoint globalTopLeft);
    void startFollower();
    void stopFollower();

    Clock* m_clock;
    QPixmap m_picture;
    std::optional<QPoint> m_wanted;
    std::optional<qint64> m_lastMoveMs;
    /// A move waits for its frame.
    bool m_flushPending = false;
    /// The follower that makes waiting moves runs (from the first move that
    /// waited until the picture is dismissed); `m_idle` wakes it while it
    /// waits for the next such move.
    bool m_following = false;
    Waker* m_idle = nullptr;
    CancellationToken m_flush;
};

class HelperModelDragSlot final : public QWidget {
public:
    explicit HelperModelDragSlot(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
