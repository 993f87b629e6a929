#pragma once
// The dock under a conversation's transcript, top to bottom: the slot that
// closes the transcript (the live strip), the session's prompts (ask cards,
// the CLI's signed-out notice, the session sign-in card and the CLI prompt
// card, with a server client), the session's activity line
// ("Codex is working… 2m 05s"), the delivery notice (or why the
// conversation could not load), the attachment failure row with "Remove
// failed attachment(s)", "Preparing attachments…" while picked files are
// read, "Resume" ("Continue where you left off") while the store offers to
// resume after an undone send (pressing it sends the resume message; while
// it shows, the undo projection is refreshed every 15 s on the clock so the
// offer lapses), the running uploads as chips ("Upload failed. Tap to retry."), the
// staged attachments and, last, the composer with the dictation failure line
// under it and, when the owner's dictation words could not load (the dock
// loads them through the store when it is first shown), "Dictation words
// could not load: " and why. The composer is a slot
// (`setComposerCard`); until a card is set, the dock's own plain composer
// serves: a text field (a text starting with "/" goes to the session's
// terminal, any other through the session's outbox with the staged
// attachments) and "Files", which picks several files of any kind. Its
// background and its chip rows are working-pulse surfaces
// (`ChatDockPulseBackings`): they tint with the pulse a view above publishes.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/platform/DictationDriver.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class AttachmentUploadChip;
class ChatDockPulseBackings;
class Clipboard;
class SessionInteractionView;
class URLOpener;
class Clock;
class ConversationAttachmentStaging;
class DictationEngine;
class DictationWordsCache;
class InteractionRecorder;
class ErrorOutbox;
class FilePicker;
class MacCameraPlatform;
class NotificationHub;
class MacAttachmentChips;
class SessionChatActivityView;
class SessionConversationStore;
class ReduceMotionSetting;
class RestartProgressCenter;
class WorkingAnimationGate;

class AskCardRecords;

struct MacComposerDockServices {
    Clock* clock = nullptr;
    WorkingAnimationGate* gate = nullptr;
    /// The throttled error outbox; null: failures are only logged.
    ErrorOutbox* errors = nullptr;
    /// The file dialog; null: "Files" does nothing.
    FilePicker* picker = nullptr;
    /// The session's attachment workspace; null: the process's one for the session.
    SessionAttachmentWorkspace* workspace = nullptr;
    /// The owner's Reduce Motion wish (the microphone's pulse, the meter's dot); null: motion on.
    ReduceMotionSetting* reduceMotion = nullptr;
    /// Makes the "+" menu's camera; none: this computer's cameras.
    std::function<std::unique_ptr<MacCameraPlatform>()> camera;
    /// The owner's dictation words kept on this device; null: the words are not loaded.
    DictationWordsCache* dictationWords = nullptr;
    /// Makes the chat's speech driver; none: dictation says it is not available.
    DictationDriverFactory dictationDrivers;
    /// Told of a failed words refresh; null: nothing recorded.
    InteractionRecorder* recorder = nullptr;
    /// Opens the sign-in card's checked link; null: not opened.
    URLOpener* urlOpener = nullptr;
    /// The sign-in card's copies; null: not copied.
    Clipboard* clipboard = nullptr;
    /// The chats' ask-card records; null: no ask cards above the prompt.
    AskCardRecords* askRecords = nullptr;
    /// In-process notifications (the Drive picker's sign-in returns); null: none.
    NotificationHub* notifications = nullptr;
};

class MacSessionConversationComposerDock : public QWidget {
    Q_OBJECT
public:
    using Services = MacComposerDockServices;
    /// How often the resume offer is looked at again while it shows.
    static constexpr qint64 resumeRefreshMs = 15'000;

    MacSessionConversationComposerDock(std::shared_ptr<SessionConversationStore> store, SessionAccessTarget target,
                                       std::optional<APIClient> client, Services services, QWidget* parent = nullptr);

    /// Puts `card` (owned from now on) where the composer goes; the plain
    /// composer is removed. Null brings the plain composer back.
    void setComposerCard(QWidget* card);
    QWidget* composerCard() const { return m_card; }
    /// The widget that closes the transcript, above the activity line.
    void setTranscriptEnd(QWidget* widget);
    /// What the session waits on from the owner (its CLI prompt, its sign-in
    /// card), between the transcript's end and the activity line; null
    /// without a server client.
    SessionInteractionView* interactionView() const { return m_interaction; }
    /// Shows `engine`'s failure ("Dictation is not available on this
    /// computer yet.") as one red line under the composer while it lasts.
    void followDictation(DictationEngine* engine);
    QLabel* dictationErrorLine() const { return m_dictationError; }
    /// Refreshes the owner's dictation words through the store, shows or
    /// clears the words failure line, and answers the words at hand.
    QCoro::Task<QList<DictationWord>> loadDictationWords();
    QLabel* dictationWordsErrorLine() const { return m_dictationWordsError; }
    /// "Resume", shown while the store offers to resume after an undo.
    QPushButton* resumeButton() const { return m_resume; }

    SessionAttachmentWorkspace* workspace() const { return m_workspace; }
    ConversationAttachmentStaging* staging() const { return m_staging; }
    SessionChatActivityView* activityView() const { return m_activity; }
    /// The working-pulse surfaces behind the dock and its chip rows.
    ChatDockPulseBackings* pulseBackings() const { return m_backings; }
    QLabel* noticeLine() const { return m_notice; }
    QLabel* failureLine() const { return m_failure; }
    QPushButton* removeFailedButton() const { return m_removeFailed; }
    QWidget* preparingRow() const { return m_preparing; }
    QList<AttachmentUploadChip*> uploadChips() const;
    MacAttachmentChips* stagedChips() const { return m_staged; }
    /// The plain composer's field and buttons (null while a card is set).
    QLineEdit* sendField() const { return m_field; }
    QPushButton* filesButton() const { return m_files; }
    QPushButton* sendButton() const { return m_send; }

    /// The plain composer's send.
    void submit();
    /// "Files": the picker, then staging.
    void pickFiles();
    bool sendDisabled() const;
    /// Follows the process's restart progress: while this session restarts,
    /// nothing is sent and the dock is drawn dimmed.
    void followRestart(RestartProgressCenter* center);
    bool isRestarting() const;

Q_SIGNALS:
    void terminalInput(const QString& text);
    /// The CLI prompt's "Open terminal".
    void openTerminalRequested();
    /// The words a refresh left at hand (the dictation button starts with them).
    void dictationWordsLoaded(const QList<tolvane::DictationWord>& words);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<RestartProgressCenter> m_restartCenter;
    QWidget* buildPlainComposer();
    void updateNotice();
    void updateFailure();
    void updateUploads();
    void updateStaged();
    void updateSendState();
    void updateResume();

    std::shared_ptr<SessionConversationStore> m_store;
    SessionAccessTarget m_target;
    SessionConversationTarget m_conversation;
    std::optional<APIClient> m_client;
    Services m_services;
    QPointer<SessionAttachmentWorkspace> m_workspace;
    ConversationAttachmentStaging* m_staging;

    ChatDockPulseBackings* m_backings;
    QVBoxLayout* m_column;
    QWidget* m_endSlot;
    SessionInteractionView* m_interaction = nullptr;
    SessionChatActivityView* m_activity;
    QLabel* m_notice;
    QWidget* m_failureRow;
    QLabel* m_failure;
    QPushButton* m_removeFailed;
    QWidget* m_preparing;
    QScrollArea* m_uploadRow;
    QWidget* m_uploadContent;
    QHBoxLayout* m_uploadLayout;
    MacAttachmentChips* m_staged;
    QWidget* m_composerBlock;
    QVBoxLayout* m_composerLayout;
    QLabel* m_dictationError;
    QLabel* m_dictationWordsError;
    QPushButton* m_resume;
    std::optional<CancellationToken> m_resumeRefresh;
    bool m_wordsRequested = false;
    QPointer<DictationEngine> m_dictation;
    QWidget* m_card = nullptr;
    QWidget* m_plain = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_files = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace tolvane
