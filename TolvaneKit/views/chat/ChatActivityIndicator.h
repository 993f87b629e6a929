#pragma once
// The one-line capsule that tells the owner a session's agent is working,
// waits for the owner or waits for its helpers: a live glyph (the terminal
// caret, a pause symbol or a pulsing dot), the text ("Codex is working…",
// "Waiting for you"), the agent's phrase and the time spent working
// ("45s", "2m 05s"). It recomputes its line from the latest reading at every
// tick: once a second on whole seconds of the injected clock while a line
// shows, the surface is visible, the animation gate is active and the owner
// is not typing; otherwise it stands still and redraws only when an input
// changes. It takes no space while hidden or while the reading (as valid
// now) is not working, waiting or waiting on helpers. Waiting on helpers
// makes the capsule a button that asks for the side panel's helpers.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ChatWorkingIndicatorModel.h"
#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class ChatGlassFrame;
class Clock;
class TerminalCaretGlyph;
class WorkingAnimationGate;

class ChatActivityIndicator : public QWidget {
    Q_OBJECT
public:
    /// `gate` (not owned) may be null: animations always allowed.
    ChatActivityIndicator(Clock* clock, WorkingAnimationGate* gate, QWidget* parent = nullptr);
    ~ChatActivityIndicator() override;

    void setReading(const SessionChatActivity& activity, const QDateTime& receivedAt, const QString& provider,
                    const std::optional<QDateTime>& workingSince);
    /// The three visibility flags of the surrounding surface.
    void setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible);

    /// The line shown now; none when the indicator is empty.
    const std::optional<ChatWorkingIndicatorModel>& line() const { return m_line; }
    /// Whether the once-a-second tick runs.
    bool isTicking() const { return m_ticking; }
    /// 1000 ms while a line shows, else 10,000 ms.
    qint64 tickMs() const;
    QLabel* textLabel() const { return m_text; }
    QLabel* phraseLabel() const { return m_phrase; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    /// How many times the line was recomputed (tests and benchmarks).
    int refreshCount() const { return m_refreshes; }

    /// Recomputes the line at the clock's present time.
    void refresh();

Q_SIGNALS:
    /// The waiting-on-helpers capsule was pressed.
    void helpersRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool surfaceVisible() const;
    void syncTicker();
    /// Colours the line's texts for its state in the scheme drawn now.
    void applyInk();

    Clock* m_clock;
    QPointer<WorkingAnimationGate> m_gate;
    SessionChatActivity m_activity = SessionChatActivity::checking();
    QDateTime m_receivedAt;
    QString m_provider;
    std::optional<QDateTime> m_workingSince;
    bool m_tabActive = true;
    bool m_chatShown = true;
    bool m_surfaceVisible = true;

    std::optional<ChatWorkingIndicatorModel> m_line;
    ChatGlassFrame* m_frame;
    TerminalCaretGlyph* m_caret;
    class Glyph;
    Glyph* m_glyph;
    QLabel* m_text;
    QLabel* m_phrase;
    QLabel* m_elapsed;
    bool m_ticking = false;
    int m_refreshes = 0;
    CancellationToken m_tick = CancellationToken::none();
};

} // namespace tolvane
