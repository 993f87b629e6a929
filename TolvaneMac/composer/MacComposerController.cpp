/*
 * Holds the state behind a chat composer: size and drag, slash commands, reply target, live typing
 * flags, attachments and sending. Draft text and attachments live in two workspaces; their
 * changes, and some of the store's, are passed on as one changed signal on which a view re-reads
 * the getters. Typing reaches the draft with a delay, so methods that act on the text flush it
 * first. sendDraft() checks its conditions and takes a snapshot synchronously, then a task chooses
 * between terminal and store. Tasks hold the controller weakly, because it may be gone when they
 * resume.
 */
#include "TolvaneMac/composer/MacComposerController.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/ChatReplyQuote.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/presentation/SessionConversationInputRoute.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <cmath>

namespace tolvane {

namespace {

// The draft, the attachments and the uploads are all addressed through this one conversion, so
// they belong to the same conversation.
SessionConversationTarget composerConversationTarget(const SessionAccessTarget& target)
{
    return SessionConversationTarget{target.machine.rawValue, target.cli.rawValue, target.sessionID};
}

/// One line, no control characters: the only text typed into a terminal.
bool composerIsTerminalSafe(const QString& text)
{
    // Line feed, tab and escape are in the control category. The Unicode line and paragraph
    // separators are not, so they are tested by name. In sendDraft() text that fails here goes out
    // as a message instead.
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
    return true;
}

} // namespace

// Null workspaces are replaced by the retained ones for this conversation. The later initialisers
// read m_target and m_services, not the parameters they were moved from, so these two members must
// stay declared before the ones that use them.
MacComposerController::MacComposerController(SessionAccessTarget target, APIClient client,
                                             std::shared_ptr<SessionConversationStore> store, TerminalInput terminal,
                                             Services services, SessionDraftWorkspace* drafts,
                                             SessionAttachmentWorkspace* attachments, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_services(std::move(services))
    , m_clock(m_services.clock ? m_services.clock : Clock::system())
    , m_gate(m_services.gate)
    , m_drafts(drafts ? drafts : SessionDraftWorkspace::retained(composerConversationTarget(m_target)))
    , m_attachments(attachments ? attachments : SessionAttachmentWorkspace::retained(composerConversationTarget(m_target)))
{
    // Seeds the previous text, so that the first change is already compared with what the draft
    // really held.
    m_lastDraftText = m_drafts->text();
    // Goes through draftTextChanged(), not straight to changed, because the live typing flags must
    // be reset before a view reads them.
    connect(m_drafts, &SessionDraftWorkspace::textChanged, this, &MacComposerController::draftTextChanged);
    connect(m_drafts, &SessionDraftWorkspace::errorChanged, this, &MacComposerController::changed);
    connect(m_drafts, &SessionDraftWorkspace::attemptsChanged, this, &MacComposerController::changed);
    connect(m_drafts, &SessionDraftWorkspace::needsLegacyReviewChanged, this, &MacComposerController::changed);
    connect(m_attachments, &SessionAttachmentWorkspace::attachmentsChanged, this, &MacComposerController::changed);
    connect(m_attachments, &SessionAttachmentWorkspace::uploadsChanged, this, &MacComposerController::changed);
    connect(m_attachments, &SessionAttachmentWorkspace::errorChanged, this, &MacComposerController::changed);
    if (m_store) {
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            using F = SessionConversationStore::Field;
            // Other fields of the store are left out, so that their changes do not refresh the
            // composer.
            if (field == F::isSending || field == F::deliveryNotice || field == F::deliveryNoticeIsRoutineConfirmation ||
                field == F::activityState)
                Q_EMIT changed();
        });
    }
    // Typing is written down before the application goes inactive, hides or quits.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Inactive, hidden and suspended all count, since the application may not get another
        // chance to write.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) flushForLifecycle();
        });
    }
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &MacComposerController::flushForLifecycle);
    // The recorder gets the length of the draft, not its text.
    if (m_services.recorder) {
        const qint64 length = m_drafts->text().size();
        m_services.recorder->updateSignature([length](StateSignature& s) { s.composerLength = length; });
    }
}

MacComposerController::~MacComposerController() = default;

QString MacComposerController::placeholder() const
{
    return QStringLiteral("Message ") + m_target.cli.displayName();
}

// ---- Size -------------------------------------------------------------------------------------

void MacComposerController::setComposerSize(ComposerSizeState state)
{
    // sizeChanged reports real changes, while changed also goes out for the same state, because
    // fit may have cleared a drag offset.
    const bool changedState = state != m_size;
    m_size = state;
    if (state == ComposerSizeState::fit) m_dragOffset = 0;
    if (changedState) Q_EMIT sizeChanged(state);
    Q_EMIT changed();
}

void MacComposerController::setDragOffset(double offset)
{
    if (offset == m_dragOffset) return;
    m_dragOffset = offset;
    Q_EMIT changed();
}

void MacComposerController::reportCardHeight(double height)
{
    // A height is accepted in fit and at rest, when the card has its natural size. The other
    // states are computed from this value, so a height measured during a drag or while expanded
    // would spoil their base.
    if (m_size != ComposerSizeState::fit || m_dragOffset != 0) return;
    const double candidate = height + chromeHeight;
    // Compared as whole numbers: candidates of 120.2 and 120.4 both round to 120, so the second is
    // dropped. This stops a refresh and the measurement it causes from triggering each other
    // without end.
    const qint64 whole = qint64(std::llround(candidate));
    if (m_fitLastWhole && *m_fitLastWhole == whole) return;
    m_fitLastWhole = whole;
    m_fitHeight = candidate;
    Q_EMIT changed();
}

void MacComposerController::reportEditorHeight(double height)
{
    // The last value from fit is kept in the other states, where it is subtracted from the fit
    // height to find how much the rest of the card takes.
    if (m_size != ComposerSizeState::fit) return;
    if (std::llround(height) == std::llround(m_editorHeight)) return;
    m_editorHeight = height;
    Q_EMIT changed();
}

void MacComposerController::setExpandedEditorHeight(double height)
{
    if (height == m_expandedEditorHeight) return;
    m_expandedEditorHeight = height;
    Q_EMIT changed();
}

// No value means the height is not known yet, and the card then uses its natural one. That is the
// case before the first report, and in expanded until the expanded editor height has been set.
std::optional<double> MacComposerController::displayedCardHeight() const
{
    if (!(m_fitHeight > 0)) return std::nullopt;
    if (m_size == ComposerSizeState::expanded && !(m_expandedEditorHeight > 0)) return std::nullopt;
    // The part around the editor plus the expanded editor. With a fit height of 120, an editor of
    // 40 and an expanded editor of 300 this gives 80 + 300 = 380.
    const double maxHeight = m_expandedEditorHeight > 0 ? std::max(m_fitHeight - m_editorHeight, 0.0) + m_expandedEditorHeight
                                                        : m_fitHeight;
    return ComposerSizeStates::displayedCardHeight(m_size, m_fitHeight, maxHeight, chromeHeight, m_dragOffset);
}

// The floor gives snap() a usable height even before the card has been measured.
double MacComposerController::handleFitHeight() const
{
    return std::max(m_fitHeight, 89.0);
}

// The same sum as in displayedCardHeight(), but with a floor in place of the fallback to the fit
// height: a fit of 120, an editor of 40 and no expanded height give 80, which is raised to 89.
double MacComposerController::handleMaxHeight() const
{
    return std::max(std::max(m_fitHeight - m_editorHeight, 0.0) + m_expandedEditorHeight, 89.0);
}

// The offset is cleared first, so the new state does not start out displaced by the finished drag.
// The distance is not lost, as the decision uses the parameter and not the member.
void MacComposerController::snap(double dragOffset, double velocity)
{
    setDragOffset(0);
    setComposerSize(ComposerSizeStates::snap(m_size, dragOffset, velocity, handleFitHeight(), handleMaxHeight()));
}

// ---- Slash palette ----------------------------------------------------------------------------

void MacComposerController::loadSlashCatalog()
{
    // Loads once: a catalog already here, or one on its way, makes further calls do nothing.
    if (m_catalog || m_catalogLoading) return;
    m_catalogLoading = true;
    QPointer<MacComposerController> self(this);
    const CommandCatalog catalog(m_client, m_services.catalogCacheFolder);
    const SessionAccessTarget target = m_target;
    OwnedTask::start(this, QStringLiteral("slash catalog"), [self, catalog, target](CancellationToken token) -> QCoro::Task<void> {
        auto loading = catalog.commands(target.cli, target.machine.rawValue, target.sessionID, token);
        CommandCatalog::Result result = co_await std::move(loading);
        // The controller may have been destroyed during the wait, so self is checked before a
        // member is touched.
        if (token.isCancelled() || !self) co_return;
        self->m_catalogLoading = false;
        self->setSlashCatalog(std::move(result));
    });
}

void MacComposerController::setSlashCatalog(std::optional<CommandCatalog::Result> catalog)
{
    m_catalog = std::move(catalog);
    Q_EMIT changed();
}

// A dismissal is remembered as the draft's text, not as a flag. Dismissed at /re, the palette
// stays away while the draft is /re; once /rev is committed the texts differ and the query is
// asked again.
std::optional<QString> MacComposerController::slashQuery() const
{
    if (!m_target.cli.terminalSurfaceAvailable()) return std::nullopt;
    if (m_slashDismissedDraft && *m_slashDismissedDraft == m_drafts->text()) return std::nullopt;
    return SlashCommandPalette::query(m_drafts->text());
}

// An absent catalog is treated as an empty list, so callers need not wait for it.
QList<CLICommand> MacComposerController::slashRows()
{
    return m_rowsMemo.rows(m_catalog ? m_catalog->commands : QList<CLICommand>{}, m_drafts->text());
}

void MacComposerController::pickSlashCommand(const CLICommand& command)
{
    // The pick replaces part of the draft, so letters still waiting in the field have to be in it
    // first.
    m_typing.flush();
    const QString text = SlashCommandPalette::draftPicking(command, m_drafts->text());
    // Set before the text: setText() leads to changed and to a new slashQuery(), which would open
    // the palette again on the picked command.
    m_slashDismissedDraft = text;
    m_drafts->setText(text);
    Q_EMIT changed();
}

void MacComposerController::dismissSlashPalette()
{
    m_slashDismissedDraft = m_drafts->text();
    Q_EMIT changed();
}

// Unlike pickSlashCommand() this does not mark the new text as dismissed. Views learn of it
// through the draft's own textChanged.
void MacComposerController::insertCommand(const CLICommand& command)
{
    m_typing.flush();
    m_drafts->setText(SlashCommandPalette::insert(command, m_drafts->text()));
}

// ---- Reply ------------------------------------------------------------------------------------

void MacComposerController::setReplyTarget(std::optional<ReplyTarget> target)
{
    if (target == m_reply) return;
    m_reply = std::move(target);
    Q_EMIT changed();
}

bool MacComposerController::wantsEscape() const
{
    return slashQuery().has_value() || m_reply.has_value();
}

// One press undoes one thing: an open palette goes first and the reply target stays for the next
// press. The flush comes first because slashQuery() reads the committed draft.
void MacComposerController::escape()
{
    m_typing.flush();
    if (slashQuery()) dismissSlashPalette();
    else setReplyTarget(std::nullopt);
}

// ---- Typing -----------------------------------------------------------------------------------

bool MacComposerController::edited(const SlashCommandPalette::TextSummary& next)
{
    // Compares the text in the field with the committed draft. changed goes out when the empty or
    // blank flag changes, not on each key, so a view can hide the placeholder early without
    // refreshing for every letter.
    const SlashCommandPalette::TextSummary committed = SlashCommandPalette::summarize(m_drafts->text());
    const std::optional<bool> empty = SlashCommandPalette::updatedLiveFlag(m_liveEmpty, committed.empty, next.empty);
    const std::optional<bool> blank = SlashCommandPalette::updatedLiveFlag(m_liveBlank, committed.blank, next.blank);
    if (empty != m_liveEmpty || blank != m_liveBlank) {
        m_liveEmpty = empty;
        m_liveBlank = blank;
        Q_EMIT changed();
    }
    // The committed text counts too, so the answer is still true for the edit that removes the
    // slash word.
    return next.hasSlashWord || committed.hasSlashWord;
}

// The live flag wins while one is set; otherwise the committed draft decides.
bool MacComposerController::showsPlaceholder() const
{
    return m_liveEmpty.value_or(m_drafts->text().isEmpty());
}

// Runs after each change of the draft, whether it was typed, picked or set by code, and may answer
// with a change of its own when Return was used to take a palette row.
void MacComposerController::draftTextChanged()
{
    const QString previous = m_lastDraftText;
    const QString current = m_drafts->text();
    // Stored before setText() is called below, because that call leads back into this method,
    // which then needs this text as its previous one.
    m_lastDraftText = current;
    // The committed text is now the truth, so flags from before the commit must not override it.
    m_liveEmpty.reset();
    m_liveBlank.reset();
    if (m_services.recorder) {
        const qint64 length = current.size();
        m_services.recorder->updateSignature([length](StateSignature& s) { s.composerLength = length; });
    }
    // Return at the end of a slash word takes the palette's top row.
    const bool dismissed = m_slashDismissedDraft && *m_slashDismissedDraft == previous;
    if (!dismissed && m_target.cli.terminalSurfaceAvailable() && SlashCommandPalette::returnPressed(previous, current)) {
        const QList<CLICommand> commands = m_catalog ? m_catalog->commands : QList<CLICommand>{};
        // Rows and replacement are worked out from the text before Return, so the line break does
        // not end up in the picked command.
        if (const std::optional<CLICommand> top = m_rowsMemo.topRow(commands, previous)) {
            const QString picked = SlashCommandPalette::draftPicking(*top, previous);
            // As in pickSlashCommand(), the dismissal has to be in place before the text changes.
            m_slashDismissedDraft = picked;
            m_drafts->setText(picked);
            // changed is left to the nested run that setText() starts.
            return;
        }
    }
    Q_EMIT changed();
}

// ---- Attachments ------------------------------------------------------------------------------

void MacComposerController::setLoadingAttachmentSource(bool loading)
{
    if (loading == m_loadingSource) return;
    m_loadingSource = loading;
    Q_EMIT changed();
}

// A result holds either an input or an error. Inputs are queued even if others failed, and the
// first error is kept: from error A, a file and error B the file is queued and A is reported.
void MacComposerController::stage(const QList<AttachmentInputResult>& results)
{
    QList<std::shared_ptr<AttachmentUpload>> started;
    std::optional<QString> failure;
    const APIClient client = m_client;
    const SessionConversationTarget target = composerConversationTarget(m_target);
    for (const AttachmentInputResult& result : results) {
        if (const QString* error = std::get_if<QString>(&result)) {
            if (!failure) failure = *error;
            continue;
        }
        // Copies of client and target are captured instead of this, because the attachment
        // workspace can outlive the controller and may still run the uploader then.
        const AttachmentUpload::Uploader uploader = [client, target](SessionAttachmentInput input, AttachmentUpload::Progress progress,
                                                                     CancellationToken token) -> QCoro::Task<SessionAttachment> {
            auto uploading = client.uploadSessionAttachment(target, std::move(input), std::move(progress), token);
            co_return co_await std::move(uploading);
        };
        started.append(m_attachments->enqueue(std::get<SessionAttachmentInput>(result), uploader));
    }
    // While this error stands, sendDisabled() is true and sendDraft() refuses.
    if (failure) m_attachments->setError(failure);
    // Sent once for the whole batch, after the inputs have been queued, so a listener finds them
    // in the workspace.
    if (!started.isEmpty()) Q_EMIT uploadsStarted(started);
    Q_EMIT changed();
}

// ---- Sending ----------------------------------------------------------------------------------

bool MacComposerController::sendDisabled() const
{
    if (m_store && m_store->isSending()) return true;
    if (m_attachments->error()) return true;
    // The live flag lets the button react to typing before the draft is committed.
    const bool blank = m_liveBlank.value_or(SlashCommandPalette::isBlank(m_drafts->text()));
    if (!blank) return false;
    // A blank draft can still be sent when something is staged or uploading.
    if (!m_attachments->attachments().isEmpty() || !m_attachments->uploads().isEmpty()) return false;
    return !m_loadingSource;
}

bool MacComposerController::sendBusy() const
{
    return m_store && m_store->isSending();
}

// Replaces the whole recorded list, so an empty list clears it. Names are cut to 60 characters.
void MacComposerController::setPresentedSheets(const QStringList& sheets)
{
    if (!m_services.recorder) return;
    QStringList cut;
    for (const QString& sheet : sheets) cut.append(sheet.left(60));
    m_services.recorder->updateSignature([cut](StateSignature& s) { s.presentedSheets = cut; });
}

// The order matters: typing goes into the draft first, then the draft writes what it holds. The
// other way round, the last letters would miss that write.
void MacComposerController::flushForLifecycle()
{
    m_typing.flush();
    m_drafts->flushPendingWrites();
}

// A message in the outbox already carries its quote, so the reply target is cleared for it as for
// a sent one. If neither holds, the target stays for another try.
void MacComposerController::applyReplyRule(bool sent, const QString& requestID)
{
    if (sent || (m_store && m_store->inOutbox(requestID))) setReplyTarget(std::nullopt);
}

std::optional<QString> MacComposerController::reviewMessage() const
{
    // The draft's own note: an attempt of the current text is still in the
    // outbox (a send that has not succeeded). A delivered or withdrawn send
    // has left it, and leaves nothing to check.
    return m_drafts->reviewMessage();
}

void MacComposerController::sendDraft()
{
    setComposerSize(ComposerSizeState::fit);
    // Everything below reads the committed draft, so pending typing is written first.
    m_typing.flush();
    // m_routing covers the time in which a slash command is still being routed and the store does
    // not know of a send yet; without it a second Return could send the same draft twice.
    if (!m_store || m_routing || m_store->isSending() || m_store->isAwaitingUploads() || m_loadingSource ||
        m_attachments->error())
        return;
    const QString trimmed = m_drafts->text().trimmed();
    const bool hasStaged = !m_attachments->attachments().isEmpty();
    const QList<std::shared_ptr<AttachmentUpload>> uploads = m_attachments->uploads();
    if (trimmed.isEmpty() && !hasStaged && uploads.isEmpty()) {
        m_drafts->flushPendingWrites();
        return;
    }
    const bool queue = m_store->activityIsWorking() && m_services.profile && m_services.profile->profile() &&
                       m_services.profile->profile()->queuesWhileWorking();
    QSet<QString> attachmentIDs;
    for (const SessionAttachment& attachment : m_attachments->attachments()) attachmentIDs.insert(attachment.attachmentId);
    // Taken now, together with the trimmed text, so that what the user types or attaches while the
    // task waits does not change this send.
    const SessionDraftSubmission submission = m_drafts->submission(attachmentIDs);
    enum class Path { uploads, slash, message };
    Path path = Path::message;
    // Uploads come first, since the message has to wait for them. With nothing attached and a
    // terminal present, /model takes the slash path; with a staged picture it is a message, and
    // with a running upload it waits for that.
    if (!uploads.isEmpty()) path = Path::uploads;
    else if (!hasStaged && trimmed.startsWith(QLatin1Char('/')) && m_terminal && composerIsTerminalSafe(trimmed))
        path = Path::slash;

    m_routing = true;
    Q_EMIT changed();
    QPointer<MacComposerController> self(this);
    // The shared pointer keeps the store alive across the waits, even if the controller is
    // destroyed.
    const std::shared_ptr<SessionConversationStore> store = m_store;
    const TerminalInput terminal = m_terminal;
    OwnedTask::start(this, QStringLiteral("composer send"),
                     [self, store, terminal, trimmed, submission, queue, uploads, path](CancellationToken token) -> QCoro::Task<void> {
        const auto finish = [self] {
            if (!self) return;
            self->m_routing = false;
            Q_EMIT self->changed();
            Q_EMIT self->sendFinished();
        };
        try {
            if (path == Path::slash) {
                // Whether a command is interactive is known from the catalog, so this path may
                // have to wait for it, up to the limit in slashCatalogForSend().
                auto catalogWait = self->slashCatalogForSend(token);
                const std::optional<CommandCatalog::Result> catalog = co_await std::move(catalogWait);
                if (!self || token.isCancelled()) co_return;
                const QSet<QString> interactive = catalog ? catalog->interactiveNames() : QSet<QString>{};
                // A command that is not routed to the terminal falls through and goes out as an
                // ordinary message.
                if (SessionConversationInputRoutes::route(trimmed, interactive) == SessionConversationInputRoute::terminalSlash) {
                    terminal(SlashCommandPalette::terminalInput(trimmed));
                    // The store has no part in this path, so the draft is emptied here, and its
                    // pending writes are flushed so that the command does not stay in the stored
                    // draft.
                    self->m_drafts->setText(QString());
                    self->m_slashDismissedDraft.reset();
                    self->m_drafts->flushPendingWrites();
                    finish();
                    co_return;
                }
            }
            // The reply target is read here, after a possible wait for the catalog, so a reply
            // cancelled in the meantime is not quoted.
            const QString composed = ChatReplyQuote::compose(trimmed, self->m_reply);
            // The store reports its own failures and keeps or restores the draft.
            self->m_routing = false;
            // From here a second send is refused through the store's isSending() and
            // isAwaitingUploads(), so the routing flag has been released.
            Q_EMIT self->changed();
            bool sent = false;
            if (path == Path::uploads) {
                auto sending = store->sendAfterUploads(composed, submission, queue, uploads);
                sent = co_await std::move(sending);
            } else {
                auto sending = store->send(composed, submission, queue);
                sent = co_await std::move(sending);
            }
            if (!self) co_return;
            // The request ID ties the outbox check to this submission and not to a later one.
            self->applyReplyRule(sent, submission.requestID);
            finish();
        } catch (...) {
            // Without this a failure during routing would leave m_routing set, and later calls of
            // sendDraft() would return early. The exception still goes on to the task.
            finish();
            throw;
        }
    });
}

// Lets a load of the catalog race against a wait of catalogWaitMs, so a slow load cannot hold up
// the send for long. No value means that the time ran out or the caller was cancelled.
QCoro::Task<std::optional<CommandCatalog::Result>> MacComposerController::slashCatalogForSend(CancellationToken token)
{
    if (m_catalog) co_return m_catalog;
    struct CatalogRace {
        std::optional<CommandCatalog::Result> result;
        bool settled = false;
    };
    // Shared, because the loading task can still be running after this coroutine has returned.
    auto race = std::make_shared<CatalogRace>();
    CancellationToken both;
    const CommandCatalog catalog(m_client, m_services.catalogCacheFolder);
    const SessionAccessTarget target = m_target;
    Clock* clock = m_clock;
    OwnedTask::start(this, QStringLiteral("slash catalog for send"), [race, both, catalog, target](CancellationToken t) -> QCoro::Task<void> {
        auto loading = catalog.commands(target.cli, target.machine.rawValue, target.sessionID, t);
        CommandCatalog::Result result = co_await std::move(loading);
        // A result that comes after the time limit is dropped, as the send has moved on without
        // it.
        if (race->settled) co_return;
        race->result = std::move(result);
        race->settled = true;
        // Wakes the sleeping side early. The result is stored before this, so it is there when the
        // sleeper goes on.
        both.cancel();
    }, both);
    try {
        auto waiting = clock->sleepFor(catalogWaitMs, both);
        // A cancelled sleep throws CancelledError, which here means that the load has finished, so
        // the handler has nothing to do.
        co_await std::move(waiting);
    } catch (const CancelledError&) {
    }
    race->settled = true;
    // After a timeout this cancels the load, which runs under the same token.
    both.cancel();
    // The sleep does not watch the caller's token, so a cancelled send is noticed here, once the
    // race is over.
    if (token.isCancelled()) co_return std::nullopt;
    co_return race->result;
}

} // namespace tolvane
