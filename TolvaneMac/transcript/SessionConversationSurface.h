#pragma once
// The chat surface of one session in a conversation tab: the transcript
// column (load notice, error line, the "Loading latest messages…"
// placeholder, then the windowed transcript) over the session's conversation
// store from the workspace registry. The store runs exactly while the
// surface can be seen: shown, its tab the one in front (the host says so
// through `setTabActive`) and the application active (the activation key is
// the workspace key + ":true" / ":false"); hiding the surface, another tab
// in front or leaving the application releases this surface's hold, and the
// registry stops the store when no other surface holds it.
//
// Rows are derived once per change through the memoizer into the
// transcript model (one row inserted per appended event); the scroll view
// keeps its place, follows the end and pages older history in. Dock,
// composer, chips, agent runs, the live strip, the automatic loader,
// attachments and message actions fill slots of other parts.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ChatTranscriptLayoutSignal.h"
#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"
#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/ChatTranscriptRows.h"
#include "TolvaneMac/transcript/MacSessionConversationRowActions.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QStackedWidget;

namespace tolvane {

class AgentMessageRunStates;
class ChatActivityChipStates;
class ChatTranscriptModel;
class Preferences;
class WorkingAnimationGate;
class AccountProfileStore;
class ChatTranscriptModel;
class Clipboard;
class TolvaneLinkRouter;
class ErrorOutbox;
class ChatTranscriptRowWidgets;
class ChatTranscriptScrollView;
class SessionConversationStore;
class SessionConversationWorkspaceRegistry;
class FilePicker;
class URLOpener;
class AskCardRecords;

/// What a conversation surface is given besides its session and client.
struct SessionConversationSurfaceServices {
    /// Every timed behaviour; null: the system clock.
    Clock* clock = nullptr;
    /// Opens web and mail links outside; null: links only route inside.
    URLOpener* urlOpener = nullptr;
    /// The window's link router (its link host presents pages and web
    /// links); null: the surface makes a router of its own, whose app links
    /// come out as `linkRouted`.
    TolvaneLinkRouter* linkRouter = nullptr;
    /// The registry of conversation stores; null: the application's.
    SessionConversationWorkspaceRegistry* registry = nullptr;
    /// The animation gate (chip pulses); null: animations always allowed.
    WorkingAnimationGate* gate = nullptr;
    /// Where "chat.showToolSteps" is read; null: the application's preferences.
    Preferences* preferences = nullptr;
    /// Copies sign-in links and callback addresses; null: nothing is copied.
    Clipboard* clipboard = nullptr;
    /// The owner's profile: how helper messages show; null: collapsed.
    AccountProfileStore* profile = nullptr;
    /// The throttled error-report outbox; null: message actions report nothing.
    ErrorOutbox* reports = nullptr;
    /// Asks where attachments are saved ("Save file"); null: a file dialog.
    FilePicker* filePicker = nullptr;
    /// Starts a reply in the composer ("Reply" of a message or an image);
    /// none: the rows offer no reply.
    std::function<void(const ReplyTarget&)> replyHandler;
    /// The finished ask cards' records, drawn among the rows; null: none.
    AskCardRecords* askRecords = nullptr;
};

class SessionConversationSurface final : public QWidget, public MacSessionConversationRowActions {
    Q_OBJECT
public:
    using Services = SessionConversationSurfaceServices;

    SessionConversationSurface(SessionConversationTarget target, APIClient client, Services services = {},
                               QWidget* parent = nullptr);
    ~SessionConversationSurface() override;

    const SessionConversationTarget& target() const { return m_target; }
    SessionConversationStore* store() const { return m_store.get(); }
    const std::shared_ptr<SessionConversationStore>& sharedStore() const { return m_store; }
    ChatTranscriptModel* model() const { return m_model; }
    ChatTranscriptScrollView* scrollView() const { return m_scroll; }
    ChatActivityChipStates* chipStates() const { return m_chips; }
    const ChatTranscriptWindow& transcriptWindow() const { return m_window; }
    /// "<workspace key>:true" while the store is held, else ":false".
    QString activationKey() const;
    bool isHolding() const { return m_holding; }

    /// Whether the surface's tab is the one in front (a host with tabs
    /// follows its tab context; default true: visibility alone decides).
    void setTabActive(bool active);
    bool isTabActive() const { return m_tabActive; }
    /// Whether the application counts as active (tests and hosts without a
    /// platform state may set it; none: the application's state).
    void setSceneActiveOverride(std::optional<bool> active);
    /// How helper messages show (the profile's setting when a profile is given).
    void setHelperMode(HelperMessagesMode mode);
    HelperMessagesMode helperMode() const { return m_helperMode; }
    /// The helper-traffic switch: helper reports and notices show only while
    /// it is on (off when the surface is made; the session header flips it).
    void setShowHelperTraffic(bool shown);
    bool showHelperTraffic() const { return m_showHelperTraffic; }
    /// Rebuilds the rows now (otherwise they follow the store on the next turn).
    void updateRows();
    /// The load-earlier action: widens the window over loaded rows, else reads a page.
    void loadEarlier();

    // Row actions.
    QCoro::Task<bool> sendAgain(QString text, QString retryOf) override;
    QCoro::Task<bool> heldAction(QString clientEventID, QString act) override;
    QCoro::Task<bool> tryAgain(QString clientEventID) override;
    void edit(SessionDeliveryMark mark) override;
    void openTerminal() override;
    void anchorTap(QString targetEventID, QString sourceEventID) override;
    void undoSend(SessionConversationEvent event, std::optional<QString> heldClientEventID) override;

    /// Brings an event into the transcript, paging older history in as
    /// needed, then centres and highlights it; a target that cannot be shown
    /// ends with the jump failure line.
    QCoro::Task<void> jumpToAnchor(QString targetID, QString sourceID);
    const std::optional<QString>& anchorError() const { return m_anchorError; }
    /// Automatic steps taken to reach a readable message (at most three).
    int autoLoadPagesUsed() const { return m_autoPagesUsed; }
    /// Message actions: the reply handler (none: no reply items) and a writer
    /// replacing the whole-message copy (none: the rich copy).
    void setReplyHandler(std::function<void(const ReplyTarget&)> handler);
    void setMessageCopyWriter(std::function<bool(const QString&)> writer);
    void setImageSavePath(std::function<std::optional<QString>(const QString&)> savePath);
    /// Message selection: the transcript holds still for the reader's
    /// selection. On through "Select more…"; off through "Done selecting",
    /// any message action and the selection sheet opening or closing.
    void setSelectionMode(bool on);
    bool selectionMode() const { return m_selectionMode; }

Q_SIGNALS:
    void openTerminalRequested();
    /// A link of the app's own ("tolvane:") was clicked in the transcript.
    void linkRouted(const QUrl& url);
    void selectionModeChanged(bool on);
    void showHelperTrafficChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool sceneActive() const;
    void syncActivation();
    void scheduleUpdate();
    std::function<bool(const SessionConversationEvent&)> shownPredicate() const;
    void applyKeepVisible();
    void autoLoadStep();

    SessionConversationTarget m_target;
    APIClient m_client;
    Services m_services;
    SessionConversationWorkspaceRegistry* m_registry;
    std::shared_ptr<SessionConversationStore> m_store;
    std::shared_ptr<ChatContext> m_context;
    /// The open state of the transcript's agent runs, kept while the surface lives.
    std::unique_ptr<AgentMessageRunStates> m_agentRuns;
    QUuid m_holderID = QUuid::createUuid();

    ChatTranscriptWindow m_window;
    ChatTranscriptMemoizer m_memo;
    ChatTranscriptRows::Builder m_rowBuilder;
    ChatTranscriptLayoutSignal m_layoutSignal;
    std::shared_ptr<const ChatTranscriptMemoizer::Snapshot> m_snapshot;
    std::optional<QString> m_anchorError;
    std::optional<QString> m_anchorLoadingEventID;

    ChatTranscriptModel* m_model;
    ChatTranscriptRowWidgets* m_rows;
    ChatActivityChipStates* m_chips;
    ChatTranscriptScrollView* m_scroll;
    QLabel* m_notice;
    QLabel* m_error;
    QLabel* m_placeholder;
    QStackedWidget* m_area;

    std::optional<bool> m_sceneOverride;
    QPointer<QWidget> m_watchedWindow;
    bool m_tabActive = true;
    bool m_selectionMode = false;
    bool m_showHelperTraffic = false;
    QString m_activationKey;
    bool m_holding = false;
    bool m_updateQueued = false;
    HelperMessagesMode m_helperMode = HelperMessagesMode::collapsed;
    int m_autoPagesUsed = 0;
    bool m_autoLoadRunning = false;
    std::tuple<qsizetype, bool, bool> m_autoLoadTrigger{-1, false, false};
    CancellationToken m_activation = CancellationToken::none();
};

} // namespace tolvane
