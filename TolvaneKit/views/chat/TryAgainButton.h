#pragma once
// "Try again" of a message that was never sent: busy ("Sending…", disabled)
// from the tap until the action completes.

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/chat/ChatAsyncAction.h"

namespace tolvane {

class TryAgainButton final : public TNPillButton {
    Q_OBJECT
public:
    explicit TryAgainButton(ChatAsyncAction action, QWidget* parent = nullptr);
    bool busy() const { return m_busy; }

private:
    void run();
    ChatAsyncAction m_action;
    bool m_busy = false;
};

} // namespace tolvane
