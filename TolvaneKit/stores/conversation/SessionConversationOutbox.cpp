#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

namespace tolvane {

namespace {

class DraftWorkspaceOutbox final : public SessionConversationOutbox {
public:
    explicit DraftWorkspaceOutbox(SessionConversationTarget target) : m_target(std::move(target)) {}
    QList<SessionDraftSubmission> outbox() const override { return workspace()->outbox(); }
    void finishOutbox(const QString& requestID) override { workspace()->finishOutbox(requestID); }
    void markOutbox(const QString& requestID, const QString& failure, bool serverClaimed) override
    {
        workspace()->markOutbox(requestID, failure, serverClaimed);
    }
    void reconcile(const QList<SessionConversationReceipt>& receipts) override
    {
        if (receipts.isEmpty()) return;
        workspace()->reconcile(receipts, *SessionAttachmentWorkspace::retained(m_target));
    }

private:
    SessionDraftWorkspace* workspace() const { return SessionDraftWorkspace::retained(m_target); }
    SessionConversationTarget m_target;
};

} // namespace

QSet<QString> SessionConversationOutbox::requestIDs() const
{
    QSet<QString> ids;
    for (const SessionDraftSubmission& entry : outbox()) ids.insert(entry.requestID);
    return ids;
}

std::optional<SessionDraftSubmission> SessionConversationOutbox::entry(const QString& requestID) const
{
    for (const SessionDraftSubmission& entry : outbox()) {
        if (entry.requestID == requestID) return entry;
    }
    return std::nullopt;
}

std::shared_ptr<SessionConversationOutbox> SessionConversationOutbox::retained(const SessionConversationTarget& target)
{
    return std::make_shared<DraftWorkspaceOutbox>(target);
}

} // namespace tolvane
