#pragma once
// The Reply of a notification: the desktop's notification service has no
// inline reply, so the window asks for the text in a one-field sheet
// ("Message the session…", "Send"). Send stays off while the text is blank;
// the text goes as typed. A failed send keeps the dialog and its text and
// shows the reason under the field; a sent reply closes it.

#include "TolvaneMac/window/PushCenter.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;

namespace tolvane {

class ConsolePrimaryButton;
class PushReplySender;

class NotificationReplyDialog : public QWidget {
    Q_OBJECT
public:
    NotificationReplyDialog(PushReplyTarget target, PushReplySender& sender, QWidget* parent = nullptr);

    const PushReplyTarget& target() const { return m_target; }
    /// "Reply to " + the notification's title, or "Reply to the session".
    static QString heading(const QString& title);

Q_SIGNALS:
    /// The reply went through.
    void sent();
    void cancelled();

private:
    void send();
    void updateSend();

    PushReplyTarget m_target;
    PushReplySender& m_sender;
    QLineEdit* m_field = nullptr;
    QLabel* m_error = nullptr;
    ConsolePrimaryButton* m_send = nullptr;
    bool m_sending = false;
};

} // namespace tolvane
