#pragma once
// The attachments under one of the owner's messages: the images as a grid of
// tiles (three of 140 points a row, two of 116 when compact) and under them
// every other file as a card. A tile shows a photo symbol and the file's
// shortened name until its picture is loaded through the given loader (only
// while the conversation tab is active), then the picture fitted into the
// tile; a loaded tile carries the image actions (copy, reply, save) as its
// context menu. A failed load offers "Retry preview". A click on a tile or a
// file card opens the attachment's full preview; under a file card sits its
// file action ("Save file") when the host gives one.

#include "TolvaneKit/models/chat/ChatImageFitSize.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class Clock;

class OwnerAttachmentGrid final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        /// The attachment's bytes by id; none: tiles stay placeholders.
        std::function<QCoro::Task<QByteArray>(QString attachmentID)> load;
        /// Whether loading may start now (the tab is shown and active).
        std::function<bool()> mayLoad;
        Clock* clock = nullptr;
        std::function<void(const ReplyTarget&)> replyHandler;
        QString cliLabel;
        /// Opens the full preview of an attachment (a click on a tile or a file card); none: nothing opens.
        std::function<void(const SessionMessageAttachment&)> openPreview;
        /// The action placed under a file card ("Save file"); none: the card alone.
        std::function<QWidget*(const SessionMessageAttachment&, QWidget* parent)> fileAction;
    };

    OwnerAttachmentGrid(QList<SessionMessageAttachment> cards, bool compactWidth, Services services,
                        QWidget* parent = nullptr);

    const OwnerAttachmentLayout::Layout& layoutPlan() const { return m_layout; }
    /// The tile of an image attachment ("attachment-tile-<id>").
    QWidget* tile(const QString& attachmentID) const;

private:
    OwnerAttachmentLayout::Layout m_layout;
    Services m_services;
};

} // namespace tolvane
