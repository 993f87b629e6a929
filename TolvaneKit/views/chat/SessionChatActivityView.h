#pragma once
// The one-line activity indicator of a session chat, in two forms:
// - fed by a conversation: the session's conversation store keeps the
//   reading (the dock under a conversation uses this form); until the store
//   has one, "Checking activity…" (which draws nothing);
// - polling: only the session is known, so the view owns a
//   `SessionChatActivityPoll` that reads the activity route at once and 2 s
//   after each answer while the window is active and the view is shown
//   ("Activity paused" otherwise).
// Either way the reading is drawn by `ChatActivityIndicator` with the CLI's
// display name as the provider ("Codex is working…").

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace tolvane {

class ChatActivityIndicator;
class Clock;
class SceneActivitySource;
class SessionChatActivityPoll;
class SessionConversationStore;
class WorkingAnimationGate;

class SessionChatActivityView : public QWidget {
    Q_OBJECT
public:
    /// The polling form. `scene` (not owned) may be null: always active.
    SessionChatActivityView(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                            Clock* clock, WorkingAnimationGate* gate, QWidget* parent = nullptr);
    /// The conversation form.
    SessionChatActivityView(std::shared_ptr<SessionConversationStore> conversation, Clock* clock,
                            WorkingAnimationGate* gate, QWidget* parent = nullptr);
    ~SessionChatActivityView() override;

    const SessionConversationTarget& target() const { return m_target; }
    ChatActivityIndicator* indicator() const { return m_indicator; }
    /// The polling form's poll; null in the conversation form.
    SessionChatActivityPoll* poll() const { return m_poll; }
    /// The CLI's display name.
    QString provider() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build(Clock* clock, WorkingAnimationGate* gate);
    void follow();

    SessionConversationTarget m_target;
    std::shared_ptr<SessionConversationStore> m_conversation;
    SessionChatActivityPoll* m_poll = nullptr;
    ChatActivityIndicator* m_indicator = nullptr;
};

} // namespace tolvane
