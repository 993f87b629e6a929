#pragma once
// The actions of one image in a transcript (an image attachment): a row of
// buttons ("image-copy", "image-reply", "image-save") with a short feedback
// text, and the same actions as a context menu on the image. Copy decodes the
// image's original bytes (or falls back to the decoded image given) and puts
// the picture on the clipboard; save writes the original bytes unchanged to
// a place the owner picks, proposing only the last path component of the
// server's name. One action at a time per row; "Copied" and "Image saved."
// clear 2 s after the latest success on the injected clock. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;

namespace tolvane {

class Clock;

class ChatImageActions final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        std::optional<QImage> image;
        std::optional<ReplyTarget> reply;
        /// The image's original bytes, asked for anew by every copy and save.
        std::function<QCoro::Task<QByteArray>()> originalData;
        /// Receives the failure sentences.
        std::function<void(const QString&)> onError;
    };
    struct Environment {
        Clock* clock = nullptr;
        std::function<void(const ReplyTarget&)> replyHandler;
        /// Asks where to save (none: a file dialog); an empty answer cancels.
        std::function<std::optional<QString>(const QString& proposedName)> savePath;
    };

    ChatImageActions(Inputs inputs, Environment environment, QWidget* parent = nullptr);
    ~ChatImageActions() override;

    const std::optional<QString>& feedback() const { return m_feedback; }
    bool busy() const { return m_busy; }
    /// The context menu of the image ("Copy", "Reply", "Save image").
    QMenu* makeMenu(QWidget* parent = nullptr);

    /// The row's actions; they end when the copy or the save is done.
    QCoro::Task<void> copy();
    QCoro::Task<void> save();
    void reply();

    /// The shared steps: the clipboard write (false: no image or refused)
    /// and the file write (false: cancelled; throws on a failed write).
    static bool writeImage(const QByteArray& bytes, const std::optional<QImage>& fallback);
    bool saveBytes(const QByteArray& bytes);

Q_SIGNALS:
    void feedbackChanged();

private:
    void setFeedback(std::optional<QString> text);
    void refresh();

    Inputs m_inputs;
    Environment m_environment;
    std::optional<QString> m_feedback;
    bool m_busy = false;
    CancellationToken m_timer = CancellationToken::none();
    QPushButton* m_copy;
    QPushButton* m_save;
    QLabel* m_label;
};

} // namespace tolvane
