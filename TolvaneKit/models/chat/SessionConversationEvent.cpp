/*
 * Reads a conversation event from a JSON value or from raw bytes through one shared member walk,
 * writes it back, and derives two results from it: a revision merged with its base, and the
 * attachment list without duplicates. fromJson() and fromBytes() are the two ways into readNode().
 * The walk takes members in whatever order they arrive, so required keys, aliases and path
 * attachments are settled only after it ends. Merging and listing work on copies and leave the
 * event itself unchanged.
 */
#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/chat/SessionEventCardsLog.h"

#include <QtCore/QSet>

#include <algorithm>

namespace tolvane {

namespace {

/// An optional text member of a lenient carrier ("from"): absent or null is
/// fine, another kind makes the carrier unreadable.
template <class Node> bool optionalTextMember(Node& node, std::optional<QString>& out)
{
    // Nothing is written to the output here, so an absent member stays absent without making its
    // carrier unreadable.
    if (node.isAbsentOrNull()) return true;
    if (node.kind() != json::NodeKind::text) return false;
    out = node.text();
    return true;
}

} // namespace

bool SessionConversationEvent::isFailedTurn() const
{
    // An absent code compares unequal to the text, so no separate presence check is needed.
    return type == u"error" && code == QStringLiteral("turn_failed");
}

SessionConversationEvent SessionConversationEvent::folded(const SessionConversationEvent& base) const
{
    // The copy starts from the revision, so its type, source and content win. The base then gives
    // back its id and time, which keeps the merged event at the base's place in the list.
    SessionConversationEvent out = *this;
    out.eventID = base.eventID;
    out.at = base.at;
    // The result stands for the base itself, so it must no longer point at an event it revises.
    out.revisionOf.reset();
    // The base fills only fields the revision leaves absent. Presence decides, not the value: a
    // userTurn of false in the revision stays false even when the base says true.
    if (!out.replyTo) out.replyTo = base.replyTo;
    if (!out.answeredBy) out.answeredBy = base.answeredBy;
    if (!out.userTurn) out.userTurn = base.userTurn;
    if (!out.renderAs) out.renderAs = base.renderAs;
    if (!out.turnNarration) out.turnNarration = base.turnNarration;

    QStringList ids;
    ids.reserve(base.revisionEventIDs.size() + revisionEventIDs.size() + 2);
    // Ids already folded into either side are carried along, so repeated folding loses none. With
    // base e1 holding [e3] and revision e5 holding [e2], the sorted list is e1, e2, e3, e5, and
    // dropping the base's own id leaves e2, e3, e5. Sorting must come before std::unique, which
    // removes only neighbouring duplicates.
    ids << base.revisionEventIDs << base.eventID << revisionEventIDs << eventID;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.removeAll(base.eventID);
    out.revisionEventIDs = ids;
    return out;
}

QList<SessionMessageAttachment> SessionConversationEvent::cards() const
{
    QList<SessionMessageAttachment> out;
    QSet<QString> seen;
    // Both calls share the set of seen ids, so an entry of the first list hides one with the same
    // id in the second, and repeats within one list are dropped too.
    auto add = [&](const std::optional<QList<SessionMessageAttachment>>& list) {
        if (!list) return;
        for (const SessionMessageAttachment& a : *list) {
            if (seen.contains(a.attachmentId)) continue;
            seen.insert(a.attachmentId);
            out.append(a);
        }
    };
    add(attachments);
    if (type == u"user.message" || type == u"assistant.output") add(pathAttachments);
    return out;
}

SessionConversationEvent SessionConversationEvent::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<SessionConversationEvent>(value, json::Path(path));
}

SessionConversationEvent SessionConversationEvent::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<SessionConversationEvent>(bytes);
}

template <class Node> SessionConversationEvent SessionConversationEvent::readNode(Node& node)
{
    using json::NodeKind;
    // These record that a key was met. The texts themselves cannot tell, because a missing key and
    // an empty text both leave an empty string.
    bool hasEventID = false, hasType = false, hasSource = false;
    // Aliases are kept apart and resolved after the walk: an alias is read
    // (and can fail) only when the keys before it are absent or null.
    struct Alias {
        std::optional<QString> text;
        std::optional<JsonError> error;
        // A stored error surfaces only when the alias is really needed. With a valid "at", a
        // "createdAt" of the wrong kind does no harm; without "at", the same value fails the
        // event.
        std::optional<QString> take() const
        {
            if (error) throw *error;
            return text;
        }
    };
    Alias createdAt, timestamp, replacesEventID;
    // Held as a raw value because decoding needs the event id, and "eventId" may come later in the
    // object.
    std::optional<QJsonValue> pathAttachments;
    auto text = [](Node& n) -> std::optional<QString> {
        if (n.isAbsentOrNull()) return std::nullopt;
        return n.text();
    };
    auto required = [](Node& n) {
        json::requirePresent(n);
        return n.text();
    };
    auto alias = [&](Node& n, Alias& out) {
        try {
            out.text = text(n);
        } catch (const json::BytesSyntaxError&) {
            // Broken bytes must fail the reading at once. Stored like a wrong kind, the error
            // would be lost whenever the primary key has a value.
            throw;
        } catch (const JsonError& error) {
            out.error = error;
        }
    };

    SessionConversationEvent e;
    node.members([&](const json::Key& key, Node& v) {
        using L = QLatin1StringView;
        if (key == L("eventId")) { e.eventID = required(v); hasEventID = true; }
        else if (key == L("type")) { e.type = required(v); hasType = true; }
        else if (key == L("source")) { e.source = required(v); hasSource = true; }
        else if (key == L("at")) e.at = text(v);
        else if (key == L("content")) e.content = text(v);
        else if (key == L("createdAt")) alias(v, createdAt);
        else if (key == L("timestamp")) alias(v, timestamp);
        else if (key == L("receipt")) e.receipt = json::optional<SessionConversationReceipt>(v);
        else if (key == L("displayContent")) e.displayContent = text(v);
        else if (key == L("attachments")) e.attachments = json::optional<QList<SessionMessageAttachment>>(v);
        else if (key == L("pathAttachments")) pathAttachments = v.value();
        else if (key == L("helperReport")) e.helperReport = json::optional<SessionHelperReport>(v);
        else if (key == L("helperNotice")) e.helperNotice = json::optional<SessionHelperNotice>(v);
        else if (key == L("revisionOf")) e.revisionOf = text(v);
        else if (key == L("replacesEventId")) alias(v, replacesEventID);
        else if (key == L("revisionEventIDs")) {
            if (!v.isAbsentOrNull()) e.revisionEventIDs = json::read<QStringList>(v);
        }
        else if (key == L("code")) e.code = text(v);
        else if (key == L("clientEventId")) e.clientEventID = text(v);
        else if (key == L("userEventId")) e.userEventID = text(v);
        else if (key == L("undoOf")) e.undoOf = text(v);
        else if (key == L("origin")) e.origin = v.lenientText();
        else if (key == L("from")) {
            // The return leaves only the handler of this one member; the walk goes on with the
            // next key and the event stays readable.
            if (v.kind() != NodeKind::object) return;
            std::optional<QString> title, cli;
            bool readable = true;
            v.members([&](const json::Key& k, Node& m) {
                // The call stands before the && so that it runs for each member, and a good one
                // cannot undo an earlier bad one. With a numeric title and a valid cli, readable
                // stays false.
                if (k == L("title")) readable = optionalTextMember(m, title) && readable;
                else if (k == L("cli")) readable = optionalTextMember(m, cli) && readable;
            });
            // Title and cli are taken over together or not at all, so a half-broken "from" leaves
            // both absent.
            if (readable) {
                e.fromTitle = title;
                e.fromCLI = cli;
            }
        }
        else if (key == L("replyTo")) {
            if (v.kind() != NodeKind::object) return;
            std::optional<QString> id, origin;
            v.members([&](const json::Key& k, Node& m) {
                if (k == L("eventId")) id = m.lenientText();
                else if (k == L("origin")) origin = m.lenientText();
            });
            // A reply reference needs both its id and its origin; with only one of them, replyTo
            // stays absent.
            if (id && origin) e.replyTo = SessionReplyTo{*id, *origin};
        }
        else if (key == L("answeredBy")) e.answeredBy = v.lenientText();
        else if (key == L("userTurn")) e.userTurn = v.lenientBool();
        else if (key == L("renderAs")) e.renderAs = v.lenientText();
        else if (key == L("turnNarration")) e.turnNarration = v.lenientBool();
    });
    // A key the walk never met is sent through the same requirePresent() as one it did meet, so
    // both cases follow one rule.
    auto requireText = [&](bool seen, QLatin1StringView key) {
        if (!seen) node.absent(key, [](Node& missing) { json::requirePresent(missing); });
    };
    requireText(hasEventID, QLatin1StringView("eventId"));
    requireText(hasType, QLatin1StringView("type"));
    requireText(hasSource, QLatin1StringView("source"));
    // The order of the takes is the order of precedence. A bad "timestamp" therefore fails the
    // event only when "at" and "createdAt" both gave nothing.
    if (!e.at) e.at = createdAt.take();
    if (!e.at) e.at = timestamp.take();
    if (!e.revisionOf) e.revisionOf = replacesEventID.take();
    if (pathAttachments) {
        // The decoder takes an object holding the key, not the bare value, so the value is wrapped
        // again. The event id is known to be read by now.
        QJsonObject carrier;
        carrier.insert(QStringLiteral("pathAttachments"), *pathAttachments);
        e.pathAttachments = SessionEventCardsLog::decode(carrier, e.eventID);
    }
    return e;
}

// The template body lives in this source file, so each node kind used elsewhere has to be
// instantiated here; a new kind without its own line would fail to link.
template SessionConversationEvent SessionConversationEvent::readNode<json::ValueNode>(json::ValueNode&);
template SessionConversationEvent SessionConversationEvent::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject SessionConversationEvent::toJson() const
{
    auto list = [](const QList<SessionMessageAttachment>& items) {
        QJsonArray a;
        for (const SessionMessageAttachment& item : items) a.append(item.toJson());
        return a;
    };
    QJsonObject o;
    // The id, type and source are written even when empty, because readNode() refuses an event
    // that lacks one of these keys.
    o.insert(QStringLiteral("eventId"), eventID);
    if (at) o.insert(QStringLiteral("at"), *at);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("source"), source);
    if (content) o.insert(QStringLiteral("content"), *content);
    if (receipt) o.insert(QStringLiteral("receipt"), receipt->toJson());
    if (displayContent) o.insert(QStringLiteral("displayContent"), *displayContent);
    if (attachments) o.insert(QStringLiteral("attachments"), list(*attachments));
    if (pathAttachments) o.insert(QStringLiteral("pathAttachments"), list(*pathAttachments));
    if (helperReport) o.insert(QStringLiteral("helperReport"), helperReport->toJson());
    if (helperNotice) o.insert(QStringLiteral("helperNotice"), helperNotice->toJson());
    if (revisionOf) o.insert(QStringLiteral("revisionOf"), *revisionOf);
    // An empty list is left out and reads back as an empty list, so leaving it out loses nothing.
    if (!revisionEventIDs.isEmpty())
        o.insert(QStringLiteral("revisionEventIDs"), QJsonArray::fromStringList(revisionEventIDs));
    if (code) o.insert(QStringLiteral("code"), *code);
    if (clientEventID) o.insert(QStringLiteral("clientEventId"), *clientEventID);
    if (userEventID) o.insert(QStringLiteral("userEventId"), *userEventID);
    if (undoOf) o.insert(QStringLiteral("undoOf"), *undoOf);
    if (origin) o.insert(QStringLiteral("origin"), *origin);
    if (replyTo) o.insert(QStringLiteral("replyTo"), replyTo->toJson());
    if (answeredBy) o.insert(QStringLiteral("answeredBy"), *answeredBy);
    if (userTurn) o.insert(QStringLiteral("userTurn"), *userTurn);
    if (renderAs) o.insert(QStringLiteral("renderAs"), *renderAs);
    if (turnNarration) o.insert(QStringLiteral("turnNarration"), *turnNarration);
    // The reader flattens "from" into two fields, and the object is rebuilt here. It is written
    // when at least one of them is present, so no empty "from" appears.
    if (fromTitle || fromCLI) {
        QJsonObject from;
        if (fromTitle) from.insert(QStringLiteral("title"), *fromTitle);
        if (fromCLI) from.insert(QStringLiteral("cli"), *fromCLI);
        o.insert(QStringLiteral("from"), from);
    }
    return o;
}

} // namespace tolvane
