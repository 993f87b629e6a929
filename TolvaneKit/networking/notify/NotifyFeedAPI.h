#pragma once
// The notification feed and the answers to its notifications. `poll` holds
// one GET of the device's feed (the server keeps it up to `wait` seconds);
// `sendReply` posts a reply, yes or no and throws `PushReplyFailure` with
// the text the owner reads when the server did not take it.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/notify/NotifyFeed.h"
#include "TolvaneKit/models/notify/PushReply.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace tolvane {

/// A reply the server did not take; `what()` is the owner's sentence.
class PushReplyFailure : public std::runtime_error {
public:
    explicit PushReplyFailure(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

namespace NotifyFeedAPI {

inline constexpr qint64 holdSeconds = 25;

/// GET "/api/home/notify/feed?after=…&wait=…&device=…" (40 s), decoded strictly.
QCoro::Task<NotifyFeedPage> poll(APIClient client, qint64 after, QString device, qint64 wait,
                                 CancellationToken token = CancellationToken::none());

/// POST "/api/home/notify/reply". Errors of the request itself go up as the
/// client throws them; an answer that does not decode or is not `ok` throws
/// `PushReplyFailure`.
QCoro::Task<void> sendReply(APIClient client, PushReplyRequest request);

/// The answer's verdict: nothing when `ok`, else the failure text.
std::optional<QString> judgeReplyAnswer(const QByteArray& body);

} // namespace NotifyFeedAPI
} // namespace tolvane
