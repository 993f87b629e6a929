#pragma once
// The actions of one message bubble in a transcript: a context menu on the
// bubble (copy selection, reply, undo send, copy, the message's links, copy as
// Markdown / HTML / text, select text, select more…, save image, copy as
// image), an optional row of buttons under it (copy, reply, save image) with
// a one-line feedback text, and the "Select text" sheet.
//
// The wrapper holds the bubble (`content`) and never reads a store: the text,
// the reply target and the undo action are its inputs, the handlers around
// it (reply, select more, links, error reports) come in `Environment`.
// Transient feedback ("Copied", "Nothing selected.", "Image saved.", "Image
// copied.") clears 2 s after the latest action on the injected clock; a
// failure text stays until the next action. A failed whole-message copy
// sends one "clipboard_error" report through the throttled error outbox.
// Main thread.

#include "TolvaneKit/models/chat/ChatMessageLinks.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"
#include "TolvaneKit/core/Cancellation.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace tolvane {

class Clock;
class ErrorOutbox;
class MessageTextSelectionSheet;
class TolvaneLinkRouter;

class ChatMessageActions final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        /// The message text as stored: the source of every copy.
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
        /// Replaces the whole-message copy; answers whether the text reached the clipboard.
        std::function<bool(const QString&)> copyText;
        std::optional<ReplyTarget> reply;
        bool showsRow = false;
        std::function<void()> undoSend;
    };
    struct Environment {
        Clock* clock = nullptr;
        /// Where a failed whole-message copy is reported; none: no report.
        ErrorOutbox* reports = nullptr;
        std::function<void(const ReplyTarget&)> replyHandler;
        std::function<void()> selectMoreHandler;
        TolvaneLinkRouter* linkRouter = nullptr;
        /// Opens a link the router does not take (none: only the router).
        std::function<void(const QUrl&)> systemOpenURL;
        /// A fresh, parentless copy of the bubble, drawn for the image actions.
        std::function<QWidget*()> renderContent;
        /// Asks where to save the bubble's picture (none: a file dialog).
        std::function<std::optional<QString>(const QString& suggestedName)> savePath;
        /// Told after every menu action ("Select more…" before its handler).
        std::function<void()> menuActionChosen;
        /// Told when the selection sheet opens (true) or closes (false).
        std::function<void(bool)> selectionSheetChanged;
    };

    static constexpr qint64 feedbackMs = 2000;
    static const QStringList& transientFeedback();

    ChatMessageActions(Inputs inputs, Environment environment, QWidget* content, QWidget* parent = nullptr);
    ~ChatMessageActions() override;

    const Inputs& inputs() const { return m_inputs; }
    QWidget* content() const { return m_content; }
    const std::optional<QString>& feedback() const { return m_feedback; }
    /// The feedback line beside the buttons, made the first time there is feedback.
    QLabel* feedbackLabel() const { return m_feedbackLabel; }
    /// The open "Select text" sheet, if any.
    MessageTextSelectionSheet* selectionSheet() const { return m_sheet; }

    /// The context menu as it would open now (the caller owns it).
    QMenu* makeMenu(QWidget* parent = nullptr);

    // The actions (menu items and buttons call these).
    bool copy();
    void copySelection();
    void copyFormat(const QString& text);
    void copyLink(const ChatMessageLink& link);
    void openLink(const ChatMessageLink& link);
    void selectText();
    void saveAsImage();
    void copyAsImage();
    void reply();

    /// Whether some text inside the bubble (or the focused view) is selected.
    bool canCopySelection() const;

Q_SIGNALS:
    void feedbackChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setFeedback(std::optional<QString> text);
    std::optional<QImage> renderBubble();
    void reportCopyFailure();
    void refreshRow();

    Inputs m_inputs;
    Environment m_environment;
    QWidget* m_content;
    std::optional<QString> m_feedback;
    CancellationToken m_feedbackTimer = CancellationToken::none();
    QPushButton* m_copyButton = nullptr;
    QLabel* m_feedbackLabel = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QWidget* m_saveButton = nullptr;
    MessageTextSelectionSheet* m_sheet = nullptr;
};

} // namespace tolvane
