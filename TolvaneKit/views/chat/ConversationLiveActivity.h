#pragma once
// The block that closes a session's transcript: the owner warning the
// server attached to the conversation, "Loading earlier conversation…"
// while the store reports more history than it holds, and, while the
// session's CLI works and its terminal screen is known, the live terminal
// strip ("conversation-live-terminal-strip"): a glass card with the working
// status that a click opens into the last 12 lines of the screen and a note
// that this is the screen, not the conversation's history ("Show terminal"
// / "Hide terminal"). When the screen only repeats the reply above, the
// strip says so instead. The strip collapses when working ends.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

class ChatGlassFrame;
class Clock;
class SessionConversationStore;
class TerminalCaretGlyph;
class WorkingAnimationGate;
class WorkingLayerHost;

class ConversationLiveActivity : public QWidget {
    Q_OBJECT
public:
    /// `isWorking` given: replaces the store's own working decision.
    ConversationLiveActivity(std::shared_ptr<SessionConversationStore> store, bool initiallyExpanded,
                             std::optional<bool> isWorking, Clock* clock, WorkingAnimationGate* gate,
                             QWidget* parent = nullptr);

    bool isWorking() const;
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool stripShown() const;
    /// The screen text shown while expanded (empty otherwise).
    QString screenText() const;
    QString noteText() const;
    bool showsRepeat() const;
    QPushButton* header() const { return m_header; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* earlierLabel() const { return m_earlier; }
    /// The three visibility flags of the surrounding surface.
    void setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible);

    /// Reads the store again.
    void refresh();

Q_SIGNALS:
    /// The block's height changed (the transcript follows the newest row).
    void heightChanged();

private:
    QString phrase() const;
    bool repeats() const;

    std::shared_ptr<SessionConversationStore> m_store;
    std::optional<bool> m_override;
    QPointer<WorkingAnimationGate> m_gate;
    bool m_expanded = false;
    bool m_wasWorking = false;
    bool m_visibleFlags = true;
    int m_lastHeight = -1;

    QLabel* m_warning;
    QLabel* m_earlier;
    ChatGlassFrame* m_strip;
    QPushButton* m_header;
    TerminalCaretGlyph* m_caret;
    WorkingLayerHost* m_status;
    QLabel* m_toggle;
    QWidget* m_divider;
    QLabel* m_repeat;
    QPlainTextEdit* m_screen;
    QLabel* m_note;
};

} // namespace tolvane
