#pragma once
// "Send again" of a message that was not delivered: idle, then "Sending…"
// while the action runs, then "Sent" once it succeeded (a failure returns
// to idle so the owner can try once more).

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/chat/ChatAsyncAction.h"

namespace tolvane {

class SendAgainButton final : public TNPillButton {
    Q_OBJECT
public:
    enum class Phase { idle, sending, sent };

    explicit SendAgainButton(ChatAsyncAction action, QWidget* parent = nullptr);
    Phase phase() const { return m_phase; }

private:
    void run();
    void setPhase(Phase phase);
    ChatAsyncAction m_action;
    Phase m_phase = Phase::idle;
};

} // namespace tolvane
