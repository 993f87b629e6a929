/*
 * Decodes notification feed pages, either from a `QJsonValue` or from raw bytes, and derives a few
 * values from the decoded items. Both inputs run through the same `readNode` templates, so there
 * is one set of decoding rules. The walk goes from page to item, payload, aps and alert, and the
 * nested readers write into one flat `NotifyFeedItem`. Each reader notes which required keys it
 * has met and checks them after its walk, so the order of keys in the JSON does not matter.
 */
#include "TolvaneKit/models/notify/NotifyFeed.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

QString NotifyFeedItem::threadID() const
{
    // Only a missing thread takes the default; one that is present but empty is returned as it is.
    return threadIDText.value_or(QString::fromLatin1(NotifyFeed::defaultThread));
}

QVariantMap NotifyFeedItem::userInfo() const
{
    QVariantMap info;
    const auto put = [&info](const char* key, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) info.insert(QString::fromLatin1(key), *value);
    };
    put("machine", machine);
    put("cli", cli);
    put("id", id);
    put("kind", kind);
    put("source", source);
    put("link", link);
    return info;
}

std::optional<PushSessionRef> NotifyFeedItem::session() const
{
    // Presence is all that counts here. An empty machine text still gives a session, although
    // `userInfo` would leave that key out.
    if (!machine || !cli || !id) return std::nullopt;
    return PushSessionRef{*machine, *cli, *id};
}

namespace {

using NotifyKey = QLatin1StringView;

/// A required member that was not in its object: "missing".
template <class Node> void notifyRequireMember(Node& node, bool seen, const char* key)
{
    // Call this after the `members` walk: before it ends, the flag is also false for a key that is
    // still to come.
    if (!seen) node.absent(NotifyKey(key), [](Node& missing) { json::requirePresent(missing); });
}

// The title and body are required and the subtitle is not. Other keys in the alert match no branch
// and leave the item unchanged.
template <class Node> void notifyReadAlert(Node& node, NotifyFeedItem& item)
{
    bool hasTitle = false, hasBody = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyKey("title")) { item.title = json::required<QString>(v); hasTitle = true; }
        else if (key == NotifyKey("subtitle")) item.subtitleText = json::optional<QString>(v);
        else if (key == NotifyKey("body")) { item.body = json::required<QString>(v); hasBody = true; }
    });
    notifyRequireMember(node, hasTitle, "title");
    notifyRequireMember(node, hasBody, "body");
}

template <class Node> void notifyReadAps(Node& node, NotifyFeedItem& item)
{
    bool hasAlert = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyKey("alert")) {
            json::requirePresent(v);
            notifyReadAlert(v, item);
            hasAlert = true;
        }
        else if (key == NotifyKey("thread-id")) item.threadIDText = json::optional<QString>(v);
    });
    notifyRequireMember(node, hasAlert, "alert");
}

// The session keys sit beside "aps", not inside it, so they are read at this level while the title
// and body come from two levels below. Only "aps" is required; the six optional keys are the ones
// `userInfo` passes on.
template <class Node> void notifyReadPayload(Node& node, NotifyFeedItem& item)
{
    bool hasAps = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyKey("aps")) {
            json::requirePresent(v);
            notifyReadAps(v, item);
            hasAps = true;
        }
        else if (key == NotifyKey("machine")) item.machine = json::optional<QString>(v);
        else if (key == NotifyKey("cli")) item.cli = json::optional<QString>(v);
        else if (key == NotifyKey("id")) item.id = json::optional<QString>(v);
        else if (key == NotifyKey("kind")) item.kind = json::optional<QString>(v);
        else if (key == NotifyKey("source")) item.source = json::optional<QString>(v);
        else if (key == NotifyKey("link")) item.link = json::optional<QString>(v);
    });
    notifyRequireMember(node, hasAps, "aps");
}

} // namespace

NotifyFeedItem NotifyFeedItem::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyFeedItem>(value, json::Path(path));
}

// The smallest item is {"seq":7,"payload":{"aps":{"alert":{"title":"A","body":"B"}}}}. It gives
// seq 7, title "A" and body "B"; `threadID` then answers with the default and `session` with
// nothing.
template <class Node> NotifyFeedItem NotifyFeedItem::readNode(Node& node)
{
    NotifyFeedItem item;
    bool hasSeq = false, hasPayload = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyKey("seq")) { item.seq = json::required<qint64>(v); hasSeq = true; }
        else if (key == NotifyKey("payload")) {
            json::requirePresent(v);
            notifyReadPayload(v, item);
            hasPayload = true;
        }
    });
    notifyRequireMember(node, hasSeq, "seq");
    notifyRequireMember(node, hasPayload, "payload");
    return item;
}

NotifyFeedPage NotifyFeedPage::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyFeedPage>(value, json::Path(path));
}

NotifyFeedPage NotifyFeedPage::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<NotifyFeedPage>(bytes);
}

// The page's `seq` is taken from its own key and is not computed from the items, so a page that
// brings no items still has to carry it.
template <class Node> NotifyFeedPage NotifyFeedPage::readNode(Node& node)
{
    NotifyFeedPage page;
    bool hasSeq = false, hasItems = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyKey("seq")) { page.seq = json::required<qint64>(v); hasSeq = true; }
        else if (key == NotifyKey("items")) { page.items = json::required<QList<NotifyFeedItem>>(v); hasItems = true; }
    });
    notifyRequireMember(node, hasSeq, "seq");
    notifyRequireMember(node, hasItems, "items");
    return page;
}

// The header only declares these templates, so other source files link against the instantiations
// made here. A further node type needs its own lines, placed after the template bodies.
template NotifyFeedItem NotifyFeedItem::readNode<json::ValueNode>(json::ValueNode&);
template NotifyFeedItem NotifyFeedItem::readNode<json::BytesNode>(json::BytesNode&);
template NotifyFeedPage NotifyFeedPage::readNode<json::ValueNode>(json::ValueNode&);
template NotifyFeedPage NotifyFeedPage::readNode<json::BytesNode>(json::BytesNode&);

QString NotifyFeed::requestIdentifier(const NotifyFeedItem& item)
{
    // Seq 42 gives "tolvane-feed-42". Only the seq goes in, so items with equal seq share an
    // identifier even when their content differs.
    return QStringLiteral("tolvane-feed-") + QString::number(item.seq);
}

} // namespace tolvane
