/*
 * Reads and writes a delivery receipt and sorts it into the situations the rest of the program
 * asks about, such as held, queued or of unknown outcome. The predicates combine the lower-cased
 * status with exact codes, stages or flags, and work them out from the fields on each call.
 * readNode() settles the alternative keys first, so the predicates look only at the primary
 * fields. Several predicates can hold for the same receipt.
 */
#include "TolvaneKit/models/chat/SessionConversationReceipt.h"

#include "TolvaneKit/core/JsonBytes.h"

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
    // The status must be one of these three before a stage counts. After that either stage field
    // is enough, and an absent one simply compares unequal.
    if (s != u"accepted" && s != u"acceptance_unconfirmed" && s != u"delivered") return false;
    return stage == kTerminalWritten || transportStage == kTerminalWritten;
}

std::optional<QString> SessionConversationReceipt::heldDraft() const
{
    // A held message without a draft gives an empty text, not none, so the presence of the result
    // alone tells that the input box is being waited for. heldClearFailed() relies on this.
    if (loweredStatus() == u"held" && code == QStringLiteral("waiting_for_input_box")) return draft.value_or(QString());
    return std::nullopt;
}

bool SessionConversationReceipt::heldClearFailed() const
{
    return heldDraft().has_value() && notCleared.value_or(false);
}

bool SessionConversationReceipt::heldQueued() const
{
    // Looks at status and code only. isQueuedUntilTurnEnd() also demands the queued delivery mode,
    // but accepts an unconfirmed status as well.
    return loweredStatus() == u"held" && code == QStringLiteral("queued_until_turn_end");
}

bool SessionConversationReceipt::canClearInputBox() const
{
    return loweredStatus() == u"held" && code == QStringLiteral("waiting_for_main_view");
}

bool SessionConversationReceipt::isQueuedUntilTurnEnd() const
{
    // With status "Held", this code and no deliveryMode, heldQueued() is true while this is false,
    // because an absent mode compares unequal to "queued".
    if (code != QStringLiteral("queued_until_turn_end") || deliveryMode != QStringLiteral("queued")) return false;
    const QString s = loweredStatus();
    return s == u"held" || s == u"acceptance_unconfirmed";
}

bool SessionConversationReceipt::isSettledUnknownOutcome() const
{
    if (loweredStatus() != u"acceptance_unconfirmed") return false;
    // A true flag decides at once, but a false or absent one does not rule the case out: settled
    // false with the code "confirmation_timeout" still gives true.
    if (settled.value_or(false)) return true;
    return code == QStringLiteral("confirmation_timeout") || code == QStringLiteral("confirmation_unavailable") ||
           code == QStringLiteral("restarted_while_typing");
}

SessionConversationReceipt::ClearedInput SessionConversationReceipt::ClearedInput::fromJson(const QJsonValue& value,
                                                                                          const QString& path)
{
    const json::ObjectReader r(value, path);
    ClearedInput c;
    // The kind is the one member that must be there; the text and the partial flag may be missing.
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
    return json::readValueNode<SessionConversationReceipt>(value, json::Path(path));
}

template <class Node> SessionConversationReceipt SessionConversationReceipt::readNode(Node& node)
{
    using L = QLatin1StringView;
    SessionConversationReceipt c;
    // Kept apart from the receipt's own field, whose default "unknown" would hide that no status
    // was given.
    std::optional<QString> status;
    // A malformed "status" fails; only an absent one falls through to "state"
    // (and "stage" to "detail").
    json::AliasText state, detail;
    auto flag = [](Node& v) { return json::optional<bool>(v); };
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("clientEventId")) c.clientEventID = json::optionalText(v);
        else if (key == L("status")) status = json::optionalText(v);
        else if (key == L("state")) state.read(v);
        else if (key == L("stage")) c.stage = json::optionalText(v);
        else if (key == L("detail")) detail.read(v);
        else if (key == L("transportStage")) c.transportStage = json::optionalText(v);
        else if (key == L("error")) c.error = json::optionalText(v);
        else if (key == L("code")) c.code = json::optionalText(v);
        else if (key == L("message")) c.message = json::optionalText(v);
        else if (key == L("cleared")) c.cleared = json::optional<ClearedInput>(v);
        else if (key == L("draft")) c.draft = json::optionalText(v);
        else if (key == L("deliveryMode")) c.deliveryMode = json::optionalText(v);
        else if (key == L("notCleared")) c.notCleared = flag(v);
        else if (key == L("settled")) c.settled = flag(v);
    });
    // Runs after the walk because "state" may come before "status" in the object. A receipt with
    // only "state": "held" gets the status "held", and one with neither key gets "unknown".
    if (!status) status = state.take();
    c.status = status.value_or(QStringLiteral("unknown"));
    // The fallback fills the stage field itself, so isTerminalWritten() also recognises a stage
    // that was sent as "detail".
    if (!c.stage) c.stage = detail.take();
    return c;
}

// Both node kinds are instantiated here because the template body is visible only in this source
// file.
template SessionConversationReceipt SessionConversationReceipt::readNode<json::ValueNode>(json::ValueNode&);
template SessionConversationReceipt SessionConversationReceipt::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject SessionConversationReceipt::toJson() const
{
    QJsonObject o;
    if (clientEventID) o.insert(QStringLiteral("clientEventId"), *clientEventID);
    // The status is written even when it is "unknown". A value that came in as "state" or "detail"
    // goes out under "status" or "stage", which read back to the same fields.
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
