#pragma once
// The attachment bar along the bottom of a terminal tab: chips of staged,
// uploading and failed files, a message field ("Add a message…") and a send
// button that types message and references into the terminal as one
// bracketed paste. Files come from the file chooser or from pastes into the
// terminal (`pasteMimeData`). The send goes through the session's
// `TerminalAttachmentStore`; it types only while the bar is shown, the tab's
// terminal takes input, and neither the bar nor the terminal's input
// generation changed while the server prepared the text.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <variant>

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QToolButton;

namespace tolvane {

class FilePicker;
class MacAttachmentSources;
class MacCameraPlatform;
class TerminalAttachmentChips;
class TerminalAttachmentStore;

class MacTerminalAttachments : public QWidget {
    Q_OBJECT
public:
    /// What the tab supplies.
    struct Terminal {
        /// True only while typed input reaches the session through this terminal.
        std::function<bool()> canInsert;
        /// Changes whenever the terminal is remade, closed, reconnected or typed into.
        std::function<QUuid()> inputGeneration;
        /// Types the text into the terminal unchanged; throws when it cannot.
        std::function<QCoro::Task<void>(QString text)> insert;
    };
    /// One picked or pasted item: an input to stage, or why it could not be read.
    using Item = std::variant<SessionAttachmentInput, QString>;

    /// `content` (the terminal) is placed above the bar and reparented.
    /// `camera` null: this computer's camera (none in this build).
    MacTerminalAttachments(SessionConversationTarget target, TerminalAttachmentStore& store, Terminal terminal,
                           FilePicker* picker, QWidget* content, QWidget* parent = nullptr,
                           MacCameraPlatform* camera = nullptr);
    ~MacTerminalAttachments() override;

    const SessionConversationTarget& target() const { return m_target; }
    TerminalAttachmentStore& store() const { return m_store; }
    QWidget* content() const { return m_content; }
    QPlainTextEdit* messageField() const { return m_message; }
    QToolButton* sendButton() const { return m_send; }
    TerminalAttachmentChips* chips() const { return m_chips; }
    /// The paperclip button and its Photos, Files and Camera menu.
    MacAttachmentSources* sources() const { return m_sources; }

    /// Stages each input, records each error as a failed selection.
    void handleItems(const QList<Item>& items);
    /// The files and images of a paste as items (empty when it holds none).
    static QList<Item> itemsFromMimeData(const QMimeData& data);
    /// Items of files on disk.
    static QList<Item> itemsFromFiles(const QStringList& paths);
    /// The paste hook for the terminal view: true when the paste held files
    /// or images (they were staged and nothing is pasted as text).
    bool pasteMimeData(const QMimeData& data);
    /// "<view generation>:<terminal input generation>".
    QString sendGeneration() const;
    /// The send button's action.
    void send();
    /// Re-reads the store and the terminal (shows or hides the field and button).
    void refresh();

Q_SIGNALS:
    /// A send started by `send` has ended, typed or not.
    void sendFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFiles();

    SessionConversationTarget m_target;
    TerminalAttachmentStore& m_store;
    Terminal m_terminal;
    FilePicker* m_picker;
    QWidget* m_content;
    TerminalAttachmentChips* m_chips = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_messageBox = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_placeholder = nullptr;
    std::unique_ptr<MacCameraPlatform> m_ownCamera;
    MacAttachmentSources* m_sources = nullptr;
    QToolButton* m_send = nullptr;
    QUuid m_viewGeneration = QUuid::createUuid();
    bool m_active = false;
    bool m_loadingFlag = false;
    bool m_syncingDraft = false;
};

} // namespace tolvane
