#include "TolvaneKit/networking/notify/NotifyFeedAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QCoro::Task<NotifyFeedPage> NotifyFeedAPI::poll(APIClient client, qint64 after, QString device, qint64 wait,
                                                CancellationToken token)
{
    auto page = client.get<NotifyFeedPage>(Endpoint::notifyFeed(after, device, wait), token);
    co_return co_await std::move(page);
}

std::optional<QString> NotifyFeedAPI::judgeReplyAnswer(const QByteArray& body)
{
    PushReplyAnswer answer;
    try {
        answer = PushReplyAnswer::fromJson(json::parse(body));
    } catch (const std::exception&) {
        return QString::fromLatin1(PushReplyTexts::unreadable);
    }
    if (answer.ok) return std::nullopt;
    return PushReplyTexts::refused(answer);
}

QCoro::Task<void> NotifyFeedAPI::sendReply(APIClient client, PushReplyRequest request)
{
    const QByteArray body = request.toJsonBytes();
    auto sent = client.postData(Endpoint::notifyReply(), body);
    const QByteArray answer = co_await std::move(sent);
    if (const std::optional<QString> failure = judgeReplyAnswer(answer)) throw PushReplyFailure(*failure);
}

} // namespace tolvane
