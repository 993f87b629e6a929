#pragma once
// The line under a conversation tab's transcript until the composer takes
// its place: a notice line (the store's visible delivery notice, or why the
// conversation could not load) and a one-line send field. A text starting
// with "/" belongs in the session's terminal (a slash command the CLI
// handles there) and goes out through `terminalInput` with a carriage
// return; any other text goes through the session's outbox to the server.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace tolvane {

class SessionConversationStore;

class ConversationSendBar : public QWidget {
    Q_OBJECT
public:
    /// `store` may be null (no conversation store could be made): the notice says so.
    ConversationSendBar(SessionConversationTarget target, std::shared_ptr<SessionConversationStore> store,
                        QWidget* parent = nullptr);

    QLineEdit* sendField() const { return m_field; }
    QLabel* noticeLine() const { return m_notice; }

    /// Sends the field's text (a slash command to the terminal).
    void submit();

Q_SIGNALS:
    void terminalInput(const QString& text);

private:
    void updateNotice();

    SessionConversationTarget m_target;
    std::shared_ptr<SessionConversationStore> m_store;
    QLabel* m_notice = nullptr;
    QLineEdit* m_field = nullptr;
};

} // namespace tolvane
