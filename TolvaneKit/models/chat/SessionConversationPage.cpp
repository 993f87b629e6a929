/*
 * Reads one page of conversation history from a JSON value or from bytes, and answers what a store
 * needs to know about it: whether it belongs to a target, whether to read on, and which cursor to
 * hold next. Each event is read by SessionConversationEvent::readNode() and appended in the order
 * received. Required keys are checked once the walk over the members has ended.
 */
#include "TolvaneKit/models/chat/SessionConversationPage.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

bool SessionConversationPage::belongsTo(const SessionConversationTarget& target) const
{
    return ok && machine == target.machine && cli == target.cli && id == target.id;
}

bool SessionConversationPage::announcesMoreAfter(const std::optional<QString>& storeCursor) const
{
    // A next cursor equal to the held one means no progress, so it does not count as more and a
    // caller reading on cannot circle on the same spot. With "c7" held, a page naming "c7" gives
    // false even if hasMore is set. With no cursor held, a present nextCursor counts as different.
    return hasMore && nextCursor && nextCursor != storeCursor;
}

std::optional<QString> SessionConversationPage::cursorAfterReplacement(const std::optional<QString>& storeCursor) const
{
    // The newest event id is preferred over the page's cursor, and a page with neither leaves the
    // held cursor as it was.
    if (latestEventId) return latestEventId;
    if (nextCursor) return nextCursor;
    return storeCursor;
}

SessionConversationPage SessionConversationPage::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<SessionConversationPage>(value, json::Path(path));
}

SessionConversationPage SessionConversationPage::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<SessionConversationPage>(bytes);
}

template <class Node> SessionConversationPage SessionConversationPage::readNode(Node& node)
{
    using L = QLatin1StringView;
    SessionConversationPage p;
    // The page's defaults, false and empty, are also valid values, so presence has to be tracked
    // apart from them.
    bool hasOk = false, hasMachine = false, hasCli = false, hasID = false, hasEvents = false, hasHasMore = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("ok")) { p.ok = json::required<bool>(v); hasOk = true; }
        else if (key == L("machine")) {
            json::requirePresent(v);
            // The key must be present, but a value that cannot be read as text becomes an empty
            // name instead of failing the page. belongsTo() then rejects the page for a target
            // with a named machine.
            p.machine = v.lenientText().value_or(QString());
            hasMachine = true;
        }
        else if (key == L("cli")) { p.cli = json::required<QString>(v); hasCli = true; }
        else if (key == L("id")) { p.id = json::required<QString>(v); hasID = true; }
        else if (key == L("events")) {
            json::requirePresent(v);
            hasEvents = true;
            v.elements([&](Node& item) {
                try {
                    p.events.append(SessionConversationEvent::readNode(item));
                } catch (const JsonError& error) {
                    // Name the event, when it has a readable id, so the failure can be traced.
                    if constexpr (std::is_same_v<Node, json::ValueNode>) {
                        // Only the value form adds the id; in the bytes form the error passes on
                        // unchanged. The path is kept and the message gains a suffix such as "
                        // (event e42)".
                        const QJsonValue id = item.value().toObject().value(QLatin1String("eventId"));
                        if (id.isString())
                            throw JsonError(error.path(),
                                            error.message() + QStringLiteral(" (event ") + id.toString() + QLatin1Char(')'));
                    }
                    throw;
                }
            });
        }
        else if (key == L("nextCursor")) p.nextCursor = json::optional<QString>(v);
        else if (key == L("hasMore")) { p.hasMore = json::required<bool>(v); hasHasMore = true; }
        else if (key == L("liveOutput")) p.liveOutput = json::optional<SessionLiveOutput>(v);
        else if (key == L("ownerWarning")) p.ownerWarning = json::optional<SessionOwnerWarning>(v);
        else if (key == L("resetCursor")) p.resetCursor = json::optional<bool>(v);
        else if (key == L("nextBefore")) p.nextBefore = json::optional<QString>(v);
        else if (key == L("latestEventId")) p.latestEventId = json::optional<QString>(v);
        else if (key == L("resetBefore")) p.resetBefore = json::optional<bool>(v);
        else if (key == L("protocol")) p.protocolVersion = json::optional<QString>(v);
    });
    auto require = [&](bool seen, const char* key) {
        if (!seen) node.absent(QLatin1StringView(key), [](Node& missing) { json::requirePresent(missing); });
    };
    require(hasOk, "ok");
    require(hasMachine, "machine");
    require(hasCli, "cli");
    require(hasID, "id");
    require(hasEvents, "events");
    require(hasHasMore, "hasMore");
    return p;
}

template SessionConversationPage SessionConversationPage::readNode<json::ValueNode>(json::ValueNode&);
template SessionConversationPage SessionConversationPage::readNode<json::BytesNode>(json::BytesNode&);

} // namespace tolvane
