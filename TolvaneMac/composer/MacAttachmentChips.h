#pragma once
// The strip of attachments staged for a session's next message, above the
// composer: one dock picture (`SessionAttachmentPreview`, pending style,
// 116-point tiles) per staged attachment, each with a remove button on its
// top trailing corner ("Remove <name>"). A freshly uploaded image shows its
// local preview at once; others load their thumbnail through the client.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <optional>

class QHBoxLayout;

namespace tolvane {

class SessionAttachmentPreview;

class MacAttachmentChips : public QScrollArea {
    Q_OBJECT
public:
    MacAttachmentChips(SessionAttachmentWorkspace* workspace, SessionConversationTarget target,
                       std::optional<APIClient> client, QWidget* parent = nullptr);

    void setAttachments(const QList<SessionAttachment>& attachments);
    const QList<SessionAttachment>& attachments() const { return m_attachments; }
    QList<SessionAttachmentPreview*> previews() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void removeRequested(const tolvane::SessionAttachment& attachment);

private:
    QPointer<SessionAttachmentWorkspace> m_workspace;
    SessionConversationTarget m_target;
    std::optional<APIClient> m_client;
    QList<SessionAttachment> m_attachments;
    QWidget* m_row;
    QHBoxLayout* m_layout;
};

} // namespace tolvane
