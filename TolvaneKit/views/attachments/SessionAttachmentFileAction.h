#pragma once
// "Save file" under the card of an attachment that is not a picture. A press
// downloads the bytes (one download at a time: the button reads "Preparing
// file…" and is disabled meanwhile), asks where to save under the safe
// export name, and writes them there with QSaveFile; a line under the button
// tells how it went ("File saved.", "Could not save the file. Please try
// again.", "Could not download the file. Please try again."). Choosing no
// place shows nothing. The bytes are held only until they are written, and
// the saved file is never opened. Going away cancels a running download.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class SessionAttachmentFileAction final : public QWidget {
    Q_OBJECT
public:
    /// Asks where to save, starting from the suggested name; none: cancelled.
    using Exporter = std::function<std::optional<QString>(const QString& suggestedName)>;

    inline static const QString saveTitle = QStringLiteral("Save file");
    inline static const QString preparingTitle = QStringLiteral("Preparing file…");
    inline static const QString savedText = QStringLiteral("File saved.");
    inline static const QString downloadFailedText = QStringLiteral("Could not download the file. Please try again.");
    inline static const QString saveFailedText = QStringLiteral("Could not save the file. Please try again.");

    SessionAttachmentFileAction(SessionMessageAttachment attachment, SessionConversationTarget target, APIClient client,
                                Exporter exporter, QWidget* parent = nullptr);
    ~SessionAttachmentFileAction() override;

    bool isLoading() const { return m_loading; }
    /// The feedback line's text (empty when none is shown).
    QString feedback() const;
    QPushButton* button() const { return m_button; }
    /// The name suggested to the exporter.
    QString suggestedName() const;

Q_SIGNALS:
    /// A press ended: saved, failed, or cancelled by the owner.
    void finished();

private:
    void press();
    void setLoading(bool loading);
    void setFeedback(const QString& text);
    void save(const QByteArray& bytes);

    SessionMessageAttachment m_attachment;
    SessionConversationTarget m_target;
    APIClient m_client;
    Exporter m_exporter;
    bool m_loading = false;
    QPushButton* m_button;
    QLabel* m_feedback;
    CancellationToken m_task = CancellationToken::none();
};

} // namespace tolvane
