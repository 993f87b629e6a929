/*
 * Turns staged attachments into terminal input by asking the server for the text. prepare() checks
 * the receipts, posts the body and passes the answer to acceptAnswer(), which lets the text
 * through only when its session fields match the request and it holds no control character. The
 * target sent and the target compared are the same copy, held by the coroutine.
 */
#include "TolvaneKit/networking/attachments/TerminalAttachmentDelivery.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/attachments/TerminalAttachmentReference.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::TerminalAttachmentDelivery {

bool isControlCharacter(char32_t c)
{
    // 0x1B and 0x9B count as control characters, 0x20 and 0xA0 do not.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool containsControlCharacter(const QString& text, QStringView allowed)
{
    for (const QChar c : text) // every control character is one UTF-16 unit
        if (isControlCharacter(c.unicode()) && !allowed.contains(c)) return true;
    return false;
}

QByteArray requestBody(const SessionConversationTarget& target, const QList<SessionAttachment>& attachments,
                       const QString& caption, const QString& clientEventID)
{
    QJsonArray ids;
    for (const SessionAttachment& a : attachments) ids.append(a.attachmentId);
    json::ObjectWriter writer;
    writer.set(QStringLiteral("machine"), target.machine);
    writer.set(QStringLiteral("cli"), target.cli);
    writer.set(QStringLiteral("id"), target.id);
    writer.set(QStringLiteral("attachmentIds"), ids);
    writer.set(QStringLiteral("text"), caption);
    writer.set(QStringLiteral("clientEventId"), clientEventID);
    return writer.toOrderedBytes();
}

QString acceptAnswer(const QByteArray& answer, const SessionConversationTarget& target)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    // object() gives an empty object for a failed parse or an array, so it can be called before
    // the checks on the next line.
    const QJsonObject o = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || !o.value(QStringLiteral("ok")).isBool())
        throw APIError::decoding(QStringLiteral("attachment input"), QStringLiteral("expected an object with \"ok\""));
    const auto text = [&o](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString()) return v.toString();
        return std::nullopt;
    };
    const std::optional<QString> prepared = text("text");
    const bool printable = prepared && !prepared->isEmpty() && !containsControlCharacter(*prepared);
    // A missing or non-text echo is an empty optional, which equals no QString, so it refuses the
    // answer even if the target's field is empty.
    if (o.value(QStringLiteral("ok")).toBool() && text("machine") == target.machine && text("cli") == target.cli &&
        text("id") == target.id && printable)
        return *prepared;
    // Also reached with "ok" true, when the echo or the text does not hold; the fallback sentence
    // is used unless the answer has an "error" text.
    throw APIError::transport(text("error").value_or(fallbackFailure));
}

QCoro::Task<QString> prepare(APIClient client, SessionConversationTarget target, QList<SessionAttachment> attachments,
                             QString caption, QString clientEventID)
{
    // The returned text is dropped; the call is made for its throw, so one bad receipt stops the
    // whole batch before anything is posted.
    for (const SessionAttachment& a : attachments) (void)TerminalAttachmentReference::text(a, target);
    auto posting = client.postData(Endpoint::sessionAttachmentInput(), requestBody(target, attachments, caption, clientEventID));
    const QByteArray answer = co_await std::move(posting);
    co_return acceptAnswer(answer, target);
}

} // namespace tolvane::TerminalAttachmentDelivery
