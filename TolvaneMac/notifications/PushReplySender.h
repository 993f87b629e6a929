#pragma once
// Sends the owner's answer to a notification (a reply with its text, yes or
// no) to "/api/home/notify/reply". A failure is logged (without the reply's
// text), raised as a local notice ("Couldn't send your reply to <title>",
// key "push-reply-error-<uuid>") and reported once through the error outbox
// (kind "notification_reply_error"). Until `configure` gives a client every
// answer fails with "Tolvane could not connect to the server." and nothing is
// reported. Main thread.

#include "TolvaneKit/models/notify/PushReply.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tolvane {

class DesktopNotifier;
class ErrorOutbox;

class PushReplySender : public QObject {
    Q_OBJECT
public:
    using ClientProvider = std::function<APIClient()>;
    static constexpr const char* reportKind = "notification_reply_error";

    PushReplySender(DesktopNotifier* notifier, ErrorOutbox* errors, QObject* parent = nullptr);

    /// The client of every later answer (replaced by a later call).
    void configure(ClientProvider provider) { m_provider = std::move(provider); }
    bool configured() const { return bool(m_provider); }

    /// Sends `action`'s answer when it is a reply, yes or no with a session;
    /// none when sent (or nothing to send), else the failure text, already
    /// logged, noticed and reported. `title` is the notification's.
    QCoro::Task<std::optional<QString>> handle(PushReplyAction action, QString title);

Q_SIGNALS:
    /// An answer went through.
    void sent(const QString& action);

private:
    void reportFailure(const QString& failure, const QString& title);

    DesktopNotifier* m_notifier = nullptr;
    ErrorOutbox* m_errors = nullptr;
    ClientProvider m_provider;
};

} // namespace tolvane
