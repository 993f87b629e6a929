#pragma once
// What the conversation store needs of a session's outbox of sends: the
// entries, finishing one, failing one, and applying the receipts of a batch.
// The application's form is the session's draft workspace (`retained`); tests
// give an in-memory one.

#include "TolvaneKit/models/chat/SessionConversationReceipt.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <memory>

namespace tolvane {

class SessionConversationOutbox {
public:
    virtual ~SessionConversationOutbox() = default;
    /// The pending sends, in their stored order (`requestID` is the client event id).
    virtual QList<SessionDraftSubmission> outbox() const = 0;
    virtual void finishOutbox(const QString& requestID) = 0;
    virtual void markOutbox(const QString& requestID, const QString& failure, bool serverClaimed) = 0;
    /// Applies the receipts of a batch to the entries they name.
    virtual void reconcile(const QList<SessionConversationReceipt>& receipts) = 0;

    QSet<QString> requestIDs() const;
    std::optional<SessionDraftSubmission> entry(const QString& requestID) const;

    /// The session's draft workspace (with its staged-attachment workspace).
    static std::shared_ptr<SessionConversationOutbox> retained(const SessionConversationTarget& target);
};

} // namespace tolvane
