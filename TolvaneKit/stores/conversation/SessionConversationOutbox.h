#pragma once
// What the conversation store needs of a session's outbox of sends: the
// entries, recording one, finishing one, failing one, taking one back to the
// composer, re-arming one, applying the receipts of a batch, and the
// session's staged attachments. The application's form is the session's
// draft workspace (`retained`, or `over` a given draft and attachment
// workspace); tests give an in-memory one.

#include "TolvaneKit/models/chat/SessionConversationReceipt.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <memory>

namespace tolvane {

class SessionAttachmentWorkspace;
class SessionDraftWorkspace;

class SessionConversationOutbox {
public:
    virtual ~SessionConversationOutbox() = default;
    /// The pending sends, in their stored order (`requestID` is the client event id).
    virtual QList<SessionDraftSubmission> outbox() const = 0;
    virtual void finishOutbox(const QString& requestID) = 0;
    virtual void markOutbox(const QString& requestID, const QString& failure, bool serverClaimed) = 0;
    /// Applies the receipts of a batch to the entries they name.
    virtual void reconcile(const QList<SessionConversationReceipt>& receipts) = 0;
    /// Records the entry as "sending" and writes it before returning; throws
    /// (the composer keeps its text) when it is for another session or the
    /// write failed.
    virtual void beginSend(const SessionDraftSubmission& submission, const QList<SessionAttachment>& staged,
                           const QString& sentText, const std::optional<QString>& inputMode) = 0;
    struct Edited {
        QString text;
        QList<SessionAttachment> attachments;
    };
    /// Takes every entry of the id out; its sent text and staged attachments.
    virtual std::optional<Edited> editOutbox(const QString& requestID) = 0;
    /// Puts text back into the composer (on a new line after text already there).
    virtual void restoreToComposer(const QString& text) = 0;
    /// Re-arms a failed entry (a claimed one under a new id with `retryOf`).
    virtual std::optional<SessionDraftSubmission> retryEntry(const QString& requestID) = 0;
    /// The session's staged-attachment workspace.
    virtual SessionAttachmentWorkspace& attachments() = 0;
    /// Finishes once every entry written so far is durable (its folder synced
    /// after the write); the result is the failure's description, empty when
    /// durable. An outbox that is durable when written finishes at once.
    virtual QFuture<QString> durable() { return QtFuture::makeReadyFuture(QString()); }

    QSet<QString> requestIDs() const;
    std::optional<SessionDraftSubmission> entry(const QString& requestID) const;

    /// The session's draft workspace (with its staged-attachment workspace).
    static std::shared_ptr<SessionConversationOutbox> retained(const SessionConversationTarget& target);
    /// The outbox of a given draft workspace and attachment workspace (not owned).
    static std::shared_ptr<SessionConversationOutbox> over(SessionDraftWorkspace* drafts,
                                                           SessionAttachmentWorkspace* attachments);
};

} // namespace tolvane
