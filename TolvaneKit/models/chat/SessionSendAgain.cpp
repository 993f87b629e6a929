/*
 * Works out what the chat shows around delivery from the receipts and messages in one event list.
 * Receipts are tied to messages by user event id or by the client's key: message() goes from
 * receipt to message, for a resend, and clearedNote() goes from message to receipt. Nothing is
 * stored, so a result depends on the arguments alone.
 */
#include "TolvaneKit/models/chat/SessionSendAgain.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QHash>

namespace tolvane::SessionSendAgain {

std::optional<QString> messageKey(const SessionConversationEvent& e)
{
    if (e.receipt && e.receipt->clientEventID) return e.receipt->clientEventID;
    return e.clientEventID;
}

std::optional<SessionConversationEvent> message(const SessionConversationEvent& receiptEvent,
                                                const QList<SessionConversationEvent>& events)
{
    // The user event id is tried over the whole list first. If it names no message there, the key
    // still gets its chance, and the earliest message with that key wins.
    if (receiptEvent.userEventID) {
        for (const SessionConversationEvent& e : events)
            if (e.type == u"user.message" && e.eventID == *receiptEvent.userEventID) return e;
    }
    const auto key = messageKey(receiptEvent);
    if (!key) return std::nullopt;
    for (const SessionConversationEvent& e : events)
        if (e.type == u"user.message" && e.clientEventID == *key) return e;
    return std::nullopt;
}

std::optional<QString> retryText(const SessionConversationEvent& event, const QList<SessionConversationEvent>& events)
{
    if (event.type != u"input.receipt") return std::nullopt;
    const QString status = event.receipt ? event.receipt->loweredStatus() : QString();
    if (status != u"failed") return std::nullopt;
    const auto m = message(event, events);
    if (!m) return std::nullopt;
    // Content is used only when displayContent is absent. Text that is blank after trimming gives
    // no retry.
    const QString text = (m->displayContent ? *m->displayContent : m->content.value_or(QString())).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The last receipt in list order stays for each key, whatever the event times say. With r1 and r2
// both under key k, latest holds r2 and the result is {r1}. A receipt without a key is never
// superseded.
QSet<QString> supersededReceipts(const QList<SessionConversationEvent>& events)
{
    QList<QPair<QString, QString>> remembered; // (event id, key)
    QHash<QString, QString> latest;            // key -> event id
    for (const SessionConversationEvent& e : events) {
        if (e.type != u"input.receipt") continue;
        const auto key = messageKey(e);
        if (!key) continue;
        remembered.append({e.eventID, *key});
        latest.insert(*key, e.eventID);
    }
    QSet<QString> out;
    // Needs a second pass, because the last receipt of a key is known only once the whole list has
    // been read.
    for (const auto& [id, key] : remembered)
        if (latest.value(key) != id) out.insert(id);
    return out;
}

bool isAlert(const SessionConversationEvent& event)
{
    if (event.type != u"input.receipt" || !event.receipt) return false;
    const QString s = event.receipt->loweredStatus();
    return s == u"held" || s == u"failed";
}

std::optional<ClearedNote> clearedNote(const SessionConversationEvent& event,
                                       const QList<SessionConversationEvent>& events)
{
    if (event.type != u"user.message") return std::nullopt;
    // Walks from the end, so the last matching receipt with a cleared part decides the note.
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const SessionConversationEvent& r = *it;
        if (r.type != u"input.receipt" || !r.receipt || !r.receipt->cleared) continue;
        const bool belongs = r.userEventID == event.eventID ||
                             (event.clientEventID && r.receipt->clientEventID &&
                              *r.receipt->clientEventID == *event.clientEventID);
        if (belongs) return formatClearedNote(*r.receipt->cleared);
    }
    return std::nullopt;
}

ClearedNote formatClearedNote(const SessionConversationReceipt::ClearedInput& cleared)
{
    const bool partial = cleared.partial.value_or(false);
    // This kind describes a change of view, not removed text, so there is nothing to offer for
    // copying.
    if (cleared.kind == u"agent_view")
        return ClearedNote{partial ? QStringLiteral("Tried to switch Claude back to the main chat")
                                   : QStringLiteral("Switched Claude back to the main chat"),
                           std::nullopt};
    const QString text = cleared.text.value_or(QString());
    // Text of 80 characters is shown whole; 81 become 79 plus the ellipsis, so the shown part
    // stays within 80. The copy below still gets the full text.
    const QString shown =
        GraphemeText::count(text) <= 80 ? text : GraphemeText::prefix(text, 79) + QStringLiteral("…");
    const QString lead = partial
                             ? QStringLiteral("Tried to clear leftover text from the CLI’s input box (part may remain): “")
                             : QStringLiteral("Cleared leftover text from the CLI’s input box: “");
    ClearedNote note{lead + shown + QStringLiteral("”"), std::nullopt};
    if (!text.isEmpty()) note.copy = text;
    return note;
}

} // namespace tolvane::SessionSendAgain
