/*
 * Shows staged attachments as a row of chips in a scroll area without visible scroll bars.
 * setAttachments rebuilds the whole row whenever the list differs from the one shown, wrapping
 * each preview and its remove button in a holder that keeps the button on the picture's corner.
 * Clicks flow outwards: a remove click only emits removeRequested, and the chip stays until the
 * owner passes a new list, while a click on a preview opens a larger one if there is a client.
 */
#include "TolvaneMac/composer/MacAttachmentChips.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"
#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace tolvane {

namespace {

/// One staged attachment: its preview with the remove button over the top
/// trailing corner, 6 points right and up, inside the chip's padding.
class MacAttachmentChipHolder final : public QWidget {
public:
    MacAttachmentChipHolder(SessionAttachmentPreview* preview, QToolButton* remove, QWidget* parent)
        : QWidget(parent)
        , m_preview(preview)
        , m_remove(remove)
    {
        setObjectName(QStringLiteral("mac-attachment-chip"));
        preview->setParent(this);
        // The button is a child but not in the layout, so that it can overlap the preview; place()
        // alone positions it.
        remove->setParent(this);
        auto* holder = new QHBoxLayout(this);
        // The 6 points at the top and right are room for the button's overhang, which would
        // otherwise be clipped at the holder's edge.
        holder->setContentsMargins(0, 6, 6, 0);
        holder->addWidget(preview);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        // The preview can move or change its picture while the holder keeps its size, and then no
        // resize event comes.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) place();
        return handled;
    }

private:
    void place()
    {
        // Measured from the picture and not the preview widget, which may be larger.
        // QRect::right() is left + width - 1, hence the + 1 below. A picture 116 wide at (0, 6)
        // puts the 28-wide button at x = 115 + 1 - 28 + 6 = 94, y = 0, so it ends at 122, 6 past
        // the picture.
        const QRect picture(m_preview->geometry().topLeft(), m_preview->pictureSize());
        m_remove->move(picture.right() + 1 - m_remove->width() + 6, picture.top() - 6);
        m_remove->raise();
    }

    SessionAttachmentPreview* m_preview;
    QToolButton* m_remove;
};

} // namespace

MacAttachmentChips::MacAttachmentChips(SessionAttachmentWorkspace* workspace, SessionConversationTarget target,
                                       std::optional<APIClient> client, QWidget* parent)
    : QScrollArea(parent)
    , m_workspace(workspace)
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_row(new QWidget(this))
    , m_layout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("mac-attachment-chips"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_layout->setContentsMargins(12, 0, 12, 0);
    m_layout->setSpacing(12);
    // The stretch takes the spare width so chips gather at the leading edge. It must stay the last
    // item: setAttachments clears down to one item and inserts before it.
    m_layout->addStretch(1);
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the row's background filling on.
    m_row->setAutoFillBackground(false);
}

QList<SessionAttachmentPreview*> MacAttachmentChips::previews() const
{
    // Previews sit inside holders, so this relies on the recursive search. Replaced chips are not
    // found because setAttachments unparents them at once.
    return m_row->findChildren<SessionAttachmentPreview*>();
}

QSize MacAttachmentChips::sizeHint() const
{
    // The height follows the chips and not the scroll area's own hint: a row 122 high asks for
    // 124.
    return {QScrollArea::sizeHint().width(), m_row->sizeHint().height() + 2};
}

void MacAttachmentChips::setAttachments(const QList<SessionAttachment>& attachments)
{
    // An equal list keeps the existing widgets, along with the pictures they have already loaded.
    if (attachments == m_attachments) return;
    m_attachments = attachments;
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        if (QWidget* old = item->widget()) {
            // Out of the tree at once (a chip may be removing itself from its own click).
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so the two are freed
        // separately.
        delete item;
    }
    int index = 0;
    for (const SessionAttachment& attachment : attachments) {
        SessionMessageAttachment shown = SessionMessageAttachment::from(attachment);
        if (m_workspace) shown.localPreviewID = m_workspace->localPreviewID(attachment.attachmentId);
        auto* preview = new SessionAttachmentPreview(shown, m_target, m_client, true,
                                                     SessionAttachmentPreview::Style::pending, true, 116);
        auto* remove = new QToolButton();
        remove->setObjectName(QStringLiteral("composer-remove-attachment"));
        remove->setAutoRaise(true);
        remove->setFixedSize(28, 28);
        remove->setIcon(QIcon(QPixmap::fromImage(
            SymbolIcon::symbolImage(QStringLiteral("xmark.circle.fill"), 56, QColor(0, 0, 0, 153)))));
        remove->setIconSize(QSize(22, 22));
        remove->setAccessibleName(QStringLiteral("Remove ") + attachment.name);
        remove->setToolTip(remove->accessibleName());
        auto* chip = new MacAttachmentChipHolder(preview, remove, m_row);
        // A new picture can change the chip's size, so the row is told to ask for its hint again.
        // With the chip as context, the connection ends with it.
        connect(preview, &SessionAttachmentPreview::imageChanged, chip, [chip] { chip->updateGeometry(); });
        if (m_client) {
            // A click on the picture or card opens the attachment's full preview.
            connect(preview, &SessionAttachmentPreview::quickPreviewRequested, this,
                    [this](const SessionMessageAttachment& shownAttachment) {
                        // m_client is set only in the constructor, so the check made when
                        // connecting still holds here.
                        auto* sheet = new SessionAttachmentQuickPreview(shownAttachment, m_target, *m_client, window());
                        sheet->setAttribute(Qt::WA_DeleteOnClose);
                        sheet->open();
                    });
        }
        // Captured by value, as the loop variable refers into the caller's list. The owner may
        // call setAttachments from this signal: the button is then deleted later, so the copy
        // lasts through the emit.
        connect(remove, &QToolButton::clicked, this, [this, attachment] { Q_EMIT removeRequested(attachment); });
        m_layout->insertWidget(index++, chip);
    }
    // sizeHint depends on the row's content, so the parent layout must ask again.
    updateGeometry();
}

} // namespace tolvane
