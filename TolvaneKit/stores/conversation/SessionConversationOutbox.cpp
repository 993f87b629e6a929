/*
 * Adapts a session's draft workspace to the outbox that the conversation store talks to. The calls
 * on entries and the composer are forwarded, so the entries live in the workspace and not here. An
 * adapter made by `over` uses the workspaces it was given, while one made by `retained` knows only
 * the target and looks the workspaces up when a call needs them. The two lookups by id are built
 * on the virtual `outbox()`, so they work for another implementation too.
 */
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

namespace tolvane {

namespace {

class DraftWorkspaceOutbox final : public SessionConversationOutbox {
public:
    explicit DraftWorkspaceOutbox(SessionConversationTarget target) : m_target(std::move(target)) {}
    // Reads the target from `drafts`, which therefore must not be null; `attachments` may be null
    // and then falls back to the retained workspace.
    DraftWorkspaceOutbox(SessionDraftWorkspace* drafts, SessionAttachmentWorkspace* attachments)
        : m_target(drafts->target()), m_drafts(drafts), m_attachments(attachments)
    {
    }
    QList<SessionDraftSubmission> outbox() const override { return workspace()->outbox(); }
    void finishOutbox(const QString& requestID) override { workspace()->finishOutbox(requestID); }
    void markOutbox(const QString& requestID, const QString& failure, bool serverClaimed) override
    {
        workspace()->markOutbox(requestID, failure, serverClaimed);
    }
    void reconcile(const QList<SessionConversationReceipt>& receipts) override
    {
        // An empty batch returns before the draft workspace is even looked up.
        if (receipts.isEmpty()) return;
        workspace()->reconcile(receipts, attachments());
    }
    void beginSend(const SessionDraftSubmission& submission, const QList<SessionAttachment>& staged,
                   const QString& sentText, const std::optional<QString>& inputMode) override
    {
        workspace()->beginSend(submission, staged, sentText, inputMode);
    }
    std::optional<Edited> editOutbox(const QString& requestID) override
    {
        const auto edited = workspace()->editOutbox(requestID);
        if (!edited) return std::nullopt;
        return Edited{edited->text, edited->attachments};
    }
    void restoreToComposer(const QString& text) override { workspace()->restoreToComposer(text); }
    std::optional<SessionDraftSubmission> retryEntry(const QString& requestID) override
    {
        return workspace()->retryEntry(requestID);
    }
    SessionAttachmentWorkspace& attachments() override
    {
        return m_attachments ? *m_attachments : *SessionAttachmentWorkspace::retained(m_target);
    }
    QFuture<QString> durable() override
    {
        // Without a disk store there is no folder to sync, so the answer is a finished future
        // whose empty string means no failure.
        SessionDraftDiskStore* disk = workspace()->diskStore();
        return disk ? disk->folderSynced() : QtFuture::makeReadyFuture(QString());
    }

private:
    SessionDraftWorkspace* workspace() const
    {
        return m_drafts ? m_drafts : SessionDraftWorkspace::retained(m_target);
    }
    SessionConversationTarget m_target;
    SessionDraftWorkspace* m_drafts = nullptr;
    SessionAttachmentWorkspace* m_attachments = nullptr;
};

} // namespace

QSet<QString> SessionConversationOutbox::requestIDs() const
{
    QSet<QString> ids;
    // Entries that share an id collapse into one element.
    for (const SessionDraftSubmission& entry : outbox()) ids.insert(entry.requestID);
    return ids;
}

std::optional<SessionDraftSubmission> SessionConversationOutbox::entry(const QString& requestID) const
{
    for (const SessionDraftSubmission& entry : outbox()) {
        // The first match in stored order wins, and the caller gets a copy that later outbox
        // changes do not touch.
        if (entry.requestID == requestID) return entry;
    }
    return std::nullopt;
}

std::shared_ptr<SessionConversationOutbox> SessionConversationOutbox::retained(const SessionConversationTarget& target)
{
    return std::make_shared<DraftWorkspaceOutbox>(target);
}

std::shared_ptr<SessionConversationOutbox> SessionConversationOutbox::over(SessionDraftWorkspace* drafts,
                                                                           SessionAttachmentWorkspace* attachments)
{
    // Both pointers are kept raw, so the workspaces must outlive the returned outbox.
    return std::make_shared<DraftWorkspaceOutbox>(drafts, attachments);
}

} // namespace tolvane
