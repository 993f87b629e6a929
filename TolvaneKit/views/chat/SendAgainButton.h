#pragma once
// "Send again" of a message that was not delivered: idle, then "Sending…"
// (disabled) while the action runs, then "Sent again" (disabled, for as long
// as the button lives) once it succeeded; a failure returns to "Send again"
// so the owner can try once more. The resend runs to its end even when the
// button goes away meanwhile; its answer is then dropped.

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/chat/ChatAsyncAction.h"

namespace tolvane {

class SendAgainButton final : public TNPillButton {
    Q_OBJECT
public:
    enum class Phase { idle, sending, sent };

    explicit SendAgainButton(ChatAsyncAction action, QWidget* parent = nullptr);
    Phase phase() const { return m_phase; }
    /// The title of each phase.
    static QString titleOf(Phase phase);

private:
    void run();
    void setPhase(Phase phase);
    ChatAsyncAction m_action;
    Phase m_phase = Phase::idle;
};

} // namespace tolvane
