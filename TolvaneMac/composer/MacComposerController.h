#pragma once
// The state and decisions of the composer under a chat, apart from its
// widgets: the size state (collapsed, fit, expanded) with the drag offset and
// the measured heights; the slash palette (catalog loaded once, query, rows,
// pick, dismiss, Return taking the top row); the reply target; the live
// empty / blank flags that run ahead of the committed draft; send readiness;
// and the send flow. A send snaps the composer to fit, commits pending
// typing, and then (unless the store is sending or awaiting uploads, an
// attachment source is loading, an attachment error shows, or another send
// is still being routed) hands the draft to the conversation store: after
// its uploads, as a chat message (queued when the agent works and the
// profile says "queue"), or, for a one-line interactive slash command of the
// CLI, typed into the session's terminal with a carriage return. The
// catalog for that decision is the palette's, or one fetched with a 1.5 s
// limit on the injected clock (a slower catalog means a chat message).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"
#include "TolvaneKit/models/composer/ComposerSizeState.h"
#include "TolvaneKit/models/composer/SlashCommandPalette.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/composer/CommandCatalog.h"
#include "TolvaneMac/composer/AttachmentInputResult.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class AccountProfileStore;
class AttachmentUpload;
class Clock;
class InteractionRecorder;
class SessionAttachmentWorkspace;
class SessionConversationStore;
class SessionDraftWorkspace;
class WorkingAnimationGate;

struct MacComposerServices {
    /// Commit pause, catalog limit and the like; null: the system clock.
    Clock* clock = nullptr;
    /// The typing signal; null: keystrokes are not reported.
    WorkingAnimationGate* gate = nullptr;
    /// The owner's profile (the send-while-working choice); null: never queue.
    AccountProfileStore* profile = nullptr;
    /// Told the composer's length; null: nothing recorded.
    InteractionRecorder* recorder = nullptr;
    /// Where catalog files are kept; empty: the application's cache folder.
    QString catalogCacheFolder;
};

class MacComposerController : public QObject {
    Q_OBJECT
public:
    using Services = MacComposerServices;
    /// Types text into the session's terminal.
    using TerminalInput = std::function<void(const QString& text)>;

    static constexpr qint64 commitPauseMs = 300;
    static constexpr qint64 catalogWaitMs = 1500;
    /// The card's chrome around its measured height.
    static constexpr double chromeHeight = 10;

    /// `drafts` and `attachments` null: the session's retained workspaces.
    /// `store` may be null (nothing can be sent). `terminal` empty: slash
    /// commands go as chat messages.
    MacComposerController(SessionAccessTarget target, APIClient client, std::shared_ptr<SessionConversationStore> store,
                          TerminalInput terminal = {}, Services services = {}, SessionDraftWorkspace* drafts = nullptr,
                          SessionAttachmentWorkspace* attachments = nullptr, QObject* parent = nullptr);
    ~MacComposerController() override;

    const SessionAccessTarget& target() const { return m_target; }
    SessionConversationStore* store() const { return m_store.get(); }
    SessionDraftWorkspace* drafts() const { return m_drafts; }
    SessionAttachmentWorkspace* attachments() const { return m_attachments; }
    Clock* clock() const { return m_clock; }
    WorkingAnimationGate* gate() const { return m_gate; }
    MacComposerTyping& typing() { return m_typing; }
    /// "Message " + the CLI's display name.
    QString placeholder() const;

    // ---- Size ----
    ComposerSizeState composerSize() const { return m_size; }
    /// Every size change goes through here; entering fit clears the drag offset.
    void setComposerSize(ComposerSizeState state);
    double dragOffset() const { return m_dragOffset; }
    void setDragOffset(double offset);
    double fitHeight() const { return m_fitHeight; }
    double editorHeight() const { return m_editorHeight; }
    /// The card's measured height (whole points); kept only in fit at rest.
    void reportCardHeight(double height);
    /// The editor's measured height; kept only in fit.
    void reportEditorHeight(double height);
    double expandedEditorHeight() const { return m_expandedEditorHeight; }
    void setExpandedEditorHeight(double height);
    /// The card's forced height, none for its natural height.
    std::optional<double> displayedCardHeight() const;
    double handleFitHeight() const;
    double handleMaxHeight() const;
    /// The grab handle was released.
    void snap(double dragOffset, double velocity);

    // ---- Slash palette ----
    const std::optional<CommandCatalog::Result>& slashCatalog() const { return m_catalog; }
    /// Loads the CLI's catalog once (the palette and sends use it).
    void loadSlashCatalog();
    void setSlashCatalog(std::optional<CommandCatalog::Result> catalog);
    std::optional<QString> slashQuery() const;
    QList<CLICommand> slashRows();
    void pickSlashCommand(const CLICommand& command);
    void dismissSlashPalette();
    /// Inserts a command the way the skills picker does (with a space).
    void insertCommand(const CLICommand& command);

    // ---- Reply ----
    const std::optional<ReplyTarget>& replyTarget() const { return m_reply; }
    void setReplyTarget(std::optional<ReplyTarget> target);
    /// Whether the field hands Escape to `escape`.
    bool wantsEscape() const;
    /// Escape: hides the palette, else drops the reply target.
    void escape();

    // ---- Typing ----
    /// The field's per-edit callback (what it reads of the text as typed);
    /// true when the edit must be committed at once.
    bool edited(const SlashCommandPalette::TextSummary& next);
    std::optional<bool> liveEmpty() const { return m_liveEmpty; }
    std::optional<bool> liveBlank() const { return m_liveBlank; }
    bool showsPlaceholder() const;

    // ---- Attachments ----
    bool loadingAttachmentSource() const { return m_loadingSource; }
    void setLoadingAttachmentSource(bool loading);
    /// Starts an upload for each input; the first failure shows as the attachment error.
    void stage(const QList<AttachmentInputResult>& results);

    // ---- Sending ----
    bool sendDisabled() const;
    bool sendBusy() const;
    /// A send task is still choosing its way (the next send is refused).
    bool isRouting() const { return m_routing; }
    void sendDraft();
    /// Tells the interaction recorder which of the composer's sheets are open.
    void setPresentedSheets(const QStringList& sheets);
    /// Commits typing and writes the draft now (the application goes away).
    void flushForLifecycle();
    /// The draft line's review note: the draft's own, shown while an attempt
    /// of the current text is in the outbox; none once the send succeeded
    /// (the delivered message has left the outbox) or the draft was edited.
    std::optional<QString> reviewMessage() const;

Q_SIGNALS:
    /// Anything the card shows changed.
    void changed();
    void sizeChanged(tolvane::ComposerSizeState state);
    /// Uploads started from a paste (the chip row shows them).
    void uploadsStarted(const QList<std::shared_ptr<tolvane::AttachmentUpload>>& uploads);
    /// A send task ended (whatever its outcome).
    void sendFinished();

private:
    void draftTextChanged();
    QCoro::Task<std::optional<CommandCatalog::Result>> slashCatalogForSend(CancellationToken token);
    void applyReplyRule(bool sent, const QString& requestID);

    SessionAccessTarget m_target;
    APIClient m_client;
    std::shared_ptr<SessionConversationStore> m_store;
    TerminalInput m_terminal;
    Services m_services;
    Clock* m_clock;
    WorkingAnimationGate* m_gate;
    SessionDraftWorkspace* m_drafts;
    SessionAttachmentWorkspace* m_attachments;
    MacComposerTyping m_typing;

    ComposerSizeState m_size = ComposerSizeState::fit;
    double m_dragOffset = 0;
    double m_fitHeight = 0;
    std::optional<qint64> m_fitLastWhole;
    double m_editorHeight = 0;
    double m_expandedEditorHeight = 0;

    std::optional<CommandCatalog::Result> m_catalog;
    bool m_catalogLoading = false;
    std::optional<QString> m_slashDismissedDraft;
    SlashPaletteRowsMemoiser m_rowsMemo;
    std::optional<ReplyTarget> m_reply;
    std::optional<bool> m_liveEmpty;
    std::optional<bool> m_liveBlank;
    bool m_loadingSource = false;
    bool m_routing = false;
    QString m_lastDraftText;
};

} // namespace tolvane
