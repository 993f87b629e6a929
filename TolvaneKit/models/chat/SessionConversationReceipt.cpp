#include "TolvaneKit/models/chat/SessionConversationReceipt.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/ConversationJson.h"

namespace tolvane {

namespace {
const QString kTerminalWritten = QStringLiteral("terminal_written");
}

std::optional<QString> SessionConversationReceipt::detail() const
{
    return error ? error : stage;
}

bool SessionConversationReceipt::isTerminalWritten() const
{
    const QString s = loweredStatus();
    if (s != u"accepted" && s != u"acceptance_unconfirmed" && s != u"delivered") return false;
    return stage == kTerminalWritten || transportStage == kTerminalWritten;
}

std::optional<QString> SessionConversationReceipt::heldDraft() const
{
    if (loweredStatus() == u"held" && code == QStringLiteral("waiting_for_input_box")) return draft.value_or(QString());
    return std::nullopt;
}

bool SessionConversationReceipt::heldClearFailed() const
{
    return heldDraft().has_value() && notCleared.value_or(false);
}

bool SessionConversationReceipt::heldQueued() const
{
    return loweredStatus() == u"held" && code == QStringLiteral("queued_until_turn_end");
}

bool SessionConversationReceipt::canClearInputBox() const
{
    return loweredStatus() == u"held" && code == QStringLiteral("waiting_for_main_view");
}

bool SessionConversationReceipt::isQueuedUntilTurnEnd() const
{
    if (code != QStringLiteral("queued_until_turn_end") || deliveryMode != QStringLiteral("queued")) return false;
    const QString s = loweredStatus();
    return s == u"held" || s == u"acceptance_unconfirmed";
}

bool SessionConversationReceipt::isSettledUnknownOutcome() const
{
    if (loweredStatus() != u"acceptance_unconfirmed") return false;
    if (settled.value_or(false)) return true;
    return code == QStringLiteral("confirmation_timeout") || code == QStringLiteral("confirmation_unavailable") ||
           code == QStringLiteral("restarted_while_typing");
}

SessionConversationReceipt::ClearedInput SessionConversationReceipt::ClearedInput::fromJson(const QJsonValue& value,
                                                                                          const QString& path)
{
    const json::ObjectReader r(value, path);
    ClearedInput c;
    c.kind = r.required<QString>(u"kind");
    c.text = r.optional<QString>(u"text");
    c.partial = r.optional<bool>(u"partial");
    return c;
}

QJsonObject SessionConversationReceipt::ClearedInput::toJson() const
{
    QJsonObject o{{QStringLiteral("kind"), kind}};
    if (text) o.insert(QStringLiteral("text"), *text);
    if (partial) o.insert(QStringLiteral("partial"), *partial);
    return o;
}

SessionConversationReceipt SessionConversationReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    using namespace ConversationJson;
    if (!value.isObject()) json::decodeObject(value, path);
    const QJsonObject o = value.toObject();
    SessionConversationReceipt c;
    c.clientEventID = optText(o, QLatin1String("clientEventId"), path);
    // A malformed "status" fails; only an absent one falls through to "state".
    if (auto s = optText(o, QLatin1String("status"), path)) c.status = *s;
    else if (auto s2 = optText(o, QLatin1String("state"), path)) c.status = *s2;
    else c.status = QStringLiteral("unknown");
    c.stage = optText(o, QLatin1String("stage"), path);
    if (!c.stage) c.stage = optText(o, QLatin1String("detail"), path);
    c.transportStage = optText(o, QLatin1String("transportStage"), path);
    c.error = optText(o, QLatin1String("error"), path);
    c.code = optText(o, QLatin1String("code"), path);
    c.message = optText(o, QLatin1String("message"), path);
    c.cleared = optObject<ClearedInput>(o, QLatin1String("cleared"), path);
    c.draft = optText(o, QLatin1String("draft"), path);
    c.deliveryMode = optText(o, QLatin1String("deliveryMode"), path);
    c.notCleared = optBool(o, QLatin1String("notCleared"), path);
    c.settled = optBool(o, QLatin1String("settled"), path);
    return c;
}

QJsonObject SessionConversationReceipt::toJson() const
{
    QJsonObject o;
    if (clientEventID) o.insert(QStringLiteral("clientEventId"), *clientEventID);
    o.insert(QStringLiteral("status"), status);
    if (stage) o.insert(QStringLiteral("stage"), *stage);
    if (transportStage) o.insert(QStringLiteral("transportStage"), *transportStage);
    if (error) o.insert(QStringLiteral("error"), *error);
    if (code) o.insert(QStringLiteral("code"), *code);
    if (message) o.insert(QStringLiteral("message"), *message);
    if (cleared) o.insert(QStringLiteral("cleared"), cleared->toJson());
    if (draft) o.insert(QStringLiteral("draft"), *draft);
    if (deliveryMode) o.insert(QStringLiteral("deliveryMode"), *deliveryMode);
    if (notCleared) o.insert(QStringLiteral("notCleared"), *notCleared);
    if (settled) o.insert(QStringLiteral("settled"), *settled);
    return o;
}

} // namespace tolvane
