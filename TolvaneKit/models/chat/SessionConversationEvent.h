#pragma once
// One event of a session's conversation, as the home server sends it and as
// the saved local copy keeps it.
//
// Reading: "eventId", "type" and "source" are required texts; the other fixed
// fields are optional (absent or null gives absent, a wrong type fails the
// whole event); "origin", "from", "replyTo", "answeredBy", "userTurn",
// "renderAs" and "turnNarration" are read leniently (anything malformed gives
// absent); "pathAttachments" is read by SessionEventCardsLog and never fails.
// Aliases: "at" falls back to "createdAt" then "timestamp"; "revisionOf" falls
// back to "replacesEventId". Writing uses the primary keys only and leaves
// absent fields out. `displayContent` is written too, so that a saved copy
// keeps the text the owner saw.

#include "TolvaneKit/core/JsonNodes.h"
#include "TolvaneKit/models/chat/SessionConversationReceipt.h"
#include "TolvaneKit/models/chat/SessionHelperNotice.h"
#include "TolvaneKit/models/chat/SessionHelperReport.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/models/chat/SessionReplyTo.h"
#include "TolvaneKit/models/chat/SharedOptional.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionConversationEvent {
    QString eventID;
    std::optional<QString> at;
    QString type;
    QString source;
    std::optional<QString> content;
    SharedOptional<SessionConversationReceipt> receipt;
    std::optional<QString> displayContent;
    std::optional<QList<SessionMessageAttachment>> attachments;
    std::optional<QList<SessionMessageAttachment>> pathAttachments;
    SharedOptional<SessionHelperReport> helperReport;
    SharedOptional<SessionHelperNotice> helperNotice;
    std::optional<QString> revisionOf;
    std::optional<QString> code;
    std::optional<QString> clientEventID;
    std::optional<QString> userEventID;
    std::optional<QString> undoOf;
    std::optional<QString> origin;
    std::optional<QString> fromTitle;
    std::optional<QString> fromCLI;
    std::optional<SessionReplyTo> replyTo;
    std::optional<QString> answeredBy;
    QStringList revisionEventIDs;
    std::optional<bool> userTurn;
    std::optional<QString> renderAs;
    std::optional<bool> turnNarration;

    const QString& id() const { return eventID; }
    /// `type` "error" with `code` "turn_failed".
    bool isFailedTurn() const;

    /// Called on a revision with the base it revises: the event that replaces
    /// the base in the list (base's id and time, the revision's content, the
    /// revision ids of both merged, sorted and without the base's own id).
    SessionConversationEvent folded(const SessionConversationEvent& base) const;

    /// The attachments a row shows: `attachments`, then `pathAttachments` for
    /// "user.message" and "assistant.output" events; the first occurrence of an
    /// attachment id wins.
    QList<SessionMessageAttachment> cards() const;

    static SessionConversationEvent fromJson(const QJsonValue& value, const QString& path = {});
    /// Reads the bytes of one event (a live stream event's data). Throws JsonError.
    static SessionConversationEvent fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static SessionConversationEvent readNode(Node& node);
    QJsonObject toJson() const;

    bool operator==(const SessionConversationEvent&) const = default;
};

} // namespace tolvane
