#pragma once
// The chip of one running or failed attachment upload in a conversation's
// dock. An image in the dock is a 64-point-high picture (as wide as its
// thumbnail, 1 to 96 points) with the file name and a progress bar under it;
// any other file is a 140 × 100 tile with the bar (or, once failed, "Upload
// failed. Tap to retry." and the failure) and the name; the tight form is a
// 56-point tile alone. A remove button ("Remove <name>") sits on the tile's
// corner; a click on a failed chip asks for a retry. The chip never changes
// the upload itself. Also `AttachmentPreparingChip`: "Preparing…" while a
// source reads its files.

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace tolvane {

class AttachmentProgressBar;
class AttachmentUpload;

class AttachmentUploadChip : public QWidget {
    Q_OBJECT
public:
    enum class Form { dockImage, tight, plain };

    AttachmentUploadChip(std::shared_ptr<AttachmentUpload> upload, bool tight, bool chatDockPicture,
                         QWidget* parent = nullptr);

    const std::shared_ptr<AttachmentUpload>& upload() const { return m_upload; }
    Form form() const { return m_form; }
    QSize tileSize() const;
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    QToolButton* removeButton() const { return m_remove; }
    QLabel* failureLabel() const { return m_failedText; }
    QLabel* nameLabel() const { return m_name; }
    AttachmentProgressBar* progressBar() const { return m_bar; }

Q_SIGNALS:
    void removeRequested(const QString& uploadID);
    void retryRequested(const QString& uploadID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sync();
    void loadThumbnail();
    QRect tileRect() const;

    std::shared_ptr<AttachmentUpload> m_upload;
    Form m_form;
    QImage m_thumbnail;
    QToolButton* m_remove;
    AttachmentProgressBar* m_bar;
    QLabel* m_failedText;
    QLabel* m_failure;
    QLabel* m_name;
};

class AttachmentPreparingChip : public QWidget {
    Q_OBJECT
public:
    AttachmentPreparingChip(bool tight, bool chatDockPicture, QWidget* parent = nullptr);
};

} // namespace tolvane
