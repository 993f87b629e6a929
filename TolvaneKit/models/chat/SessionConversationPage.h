#pragma once
// One page of a session's conversation history: the answer of the forward
// and the newest-first history reads. Read strictly: one event that fails to
// read fails the whole page, and the failure names that event's id.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionLiveOutput.h"
#include "TolvaneKit/models/chat/SessionOwnerWarning.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct SessionConversationPage {
    bool ok = false;
    std::optional<QString> protocolVersion;
    QString machine;
    QString cli;
    QString id;
    QList<SessionConversationEvent> events;
    std::optional<QString> nextCursor;
    bool hasMore = false;
    std::optional<SessionLiveOutput> liveOutput;
    std::optional<SessionOwnerWarning> ownerWarning;
    std::optional<bool> resetCursor;
    std::optional<QString> nextBefore;
    std::optional<QString> latestEventId;
    std::optional<bool> resetBefore;

    /// `ok` and the same machine, CLI and session id as the target.
    bool belongsTo(const SessionConversationTarget& target) const;
    /// After a forward read: more history is pending when `hasMore` is set and
    /// `nextCursor` is present and differs from the cursor the store holds.
    bool announcesMoreAfter(const std::optional<QString>& storeCursor) const;
    /// After a newest or older read: older history exists exactly when
    /// `nextBefore` is present and `hasMore` is set.
    bool announcesOlder() const { return nextBefore.has_value() && hasMore; }
    /// The store's cursor after a replacement by this newest page.
    std::optional<QString> cursorAfterReplacement(const std::optional<QString>& storeCursor) const;

    static SessionConversationPage fromJson(const QJsonValue& value, const QString& path = {});
    /// Reads answer bytes straight into the page (throws JsonError).
    static SessionConversationPage fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static SessionConversationPage readNode(Node& node);
};

} // namespace tolvane
