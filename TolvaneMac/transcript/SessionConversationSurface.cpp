/*
 * Ties one conversation's store to a scrolling transcript. Changes in the store, the settings or
 * the reader's scrolling queue an update, and updateRows turns the store's state into a snapshot,
 * then rows, then the notice, error and placeholder around them. Tab, window and application state
 * are folded into one activation key, whose changes take or release the store in the registry
 * under m_holderID. Going back in history works on m_window: reader requests, automatic loading
 * and anchor jumps widen it, fetch older pages where needed and rebuild the rows.
 */
#include "TolvaneMac/transcript/SessionConversationSurface.h"

#include "TolvaneKit/stores/askcards/AskCardRecords.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/ReadableMessageCheck.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorPaging.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneMac/sidebar/MacRailQuestionJumpObserver.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/ChatTranscriptRowWidgets.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneMac/transcript/ChatTranscriptRows.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
// Captions start hidden and updateRows decides when they show. The parent is used to resolve the
// colour as well as to own the label.
QLabel* surfaceCaption(QWidget* parent, const DynamicColor& colour, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(parent));
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    label->setPalette(palette);
    label->hide();
    return label;
}
} // namespace

SessionConversationSurface::SessionConversationSurface(SessionConversationTarget target, APIClient client,
                                                       Services services, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_services(services)
    , m_registry(services.registry ? services.registry : &SessionConversationWorkspaceRegistry::shared())
    , m_context(std::make_shared<ChatContext>())
    , m_agentRuns(std::make_unique<AgentMessageRunStates>())
    , m_layoutSignal(services.clock)
    , m_model(new ChatTranscriptModel(this))
{
    setObjectName(QStringLiteral("conversation/") + m_target.workspaceKey());
    // The cast gives null when the registry hands out a store of another type. The surface then
    // stays on its placeholder, which is why the methods below test m_store before using it.
    m_store = std::dynamic_pointer_cast<SessionConversationStore>(m_registry->store(m_client, m_target));

    TolvaneLinkRouter* router = services.linkRouter;
    // A router is made here only when the host gives none, and only that one is connected to
    // linkRouted; a given router's signal is not forwarded.
    if (!router) {
        router = new TolvaneLinkRouter(services.urlOpener, this);
        connect(router, &TolvaneLinkRouter::routed, this, &SessionConversationSurface::linkRouted);
    }
    // The context is shared with the row widgets, and later setters such as setReplyHandler write
    // into this same object.
    m_context->client = m_client;
    // The fallback matters because updateRows asks this clock for the time without a check.
    m_context->clock = services.clock ? services.clock : Clock::system();
    m_context->linkRouter = router;
    m_context->sends = &OutgoingSendProgress::shared();
    m_context->center = &AttachmentProgressCenter::shared();
    m_chips = new ChatActivityChipStates(services.preferences, this);
    m_context->chips = m_chips;
    m_context->gate = services.gate;
    m_context->agentRuns = m_agentRuns.get();
    m_context->urlOpener = services.urlOpener;
    m_context->clipboard = services.clipboard;
    m_context->filePicker = services.filePicker;
    if (AccountProfileStore* profile = services.profile) {
        // A missing profile and a profile without the setting both pass an empty value to the
        // conversion.
        auto follow = [this, profile] {
            setHelperMode(HelperMessagesModes::fromProfileValue(profile->profile() ? profile->profile()->helperMessages
                                                                                   : std::nullopt));
        };
        connect(profile, &AccountProfileStore::profileChanged, this, follow);
        // Set directly for the first time, since the constructor ends with updateRows anyway;
        // later changes go through setHelperMode, which queues an update.
        m_helperMode = HelperMessagesModes::fromProfileValue(profile->profile() ? profile->profile()->helperMessages
                                                                                : std::nullopt);
    }
    m_context->reports = services.reports;
    m_context->replyHandler = services.replyHandler;
    if (AskCardRecords* records = services.askRecords) {
        connect(records, &AskCardRecords::recordsChanged, this, [this](const QString& chat) {
            // The records cover several chats, so only a change to this one causes an update.
            if (chat == m_target.workspaceKey()) scheduleUpdate();
        });
    }
    // "Select more…" holds the transcript for the reader's selection; any
    // message action or the selection sheet lets it follow again.
    m_context->selectMoreHandler = [this] { setSelectionMode(true); };
    m_context->menuActionChosen = [this] { setSelectionMode(false); };
    // The argument is ignored: the sheet ends selection mode both when it opens and when it
    // closes.
    m_context->selectionSheetChanged = [this](bool) { setSelectionMode(false); };

    m_rows = new ChatTranscriptRowWidgets(m_model, m_context, this, this);
    m_scroll = new ChatTranscriptScrollView(m_rows, ChatTranscriptModel::IdRole, m_context->clock, this);
    m_scroll->setModel(m_model);
    m_scroll->setVerticalPadding(12);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_notice = surfaceCaption(this, RedesignPalette::muted, QStringLiteral("conversation-load-notice"));
    m_notice->setContentsMargins(12, 4, 12, 4);
    m_error = surfaceCaption(this, RedesignPalette::danger, QStringLiteral("conversation-error"));
    m_error->setContentsMargins(8, 8, 8, 8);
    m_placeholder = new QLabel(QStringLiteral("Loading latest messages…"), this);
    m_placeholder->setObjectName(QStringLiteral("conversation-loading-latest"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_area = new QStackedWidget(this);
    m_area->addWidget(m_placeholder);
    m_area->addWidget(m_scroll);
    column->addWidget(m_notice);
    column->addWidget(m_error);
    column->addWidget(m_area, 1);

    connect(m_rows, &ChatTranscriptRowWidgets::loadEarlierRequested, this, &SessionConversationSurface::loadEarlier);
    connect(m_rows, &ChatTranscriptRowWidgets::rowResized, m_scroll, &ChatTranscriptScrollView::remeasure);
    connect(m_scroll, &ChatTranscriptScrollView::followChanged, this, [this](bool follows) {
        // The first shown row comes from the memo if it has one, else from the first item of the
        // current snapshot. With neither, the window is told the new follow state without a row.
        std::optional<ChatTranscriptWindow::RowID> first;
        if (m_memo.lastFirstShownID()) first = ChatTranscriptWindow::RowID(*m_memo.lastFirstShownID());
        else if (m_snapshot && !m_snapshot->items.isEmpty()) first = ChatTranscriptWindow::RowID(m_snapshot->items.first().eventID);
        m_window.readerFollows(follows, first);
        // Queued, because this runs inside a signal of the scroll view whose rows the update
        // replaces.
        scheduleUpdate();
    });
    connect(m_scroll, &ChatTranscriptScrollView::contentHeightChanged, this,
            [this](double height) { m_layoutSignal.observe(height); });
    if (m_store) {
        connect(m_store.get(), &SessionConversationStore::changed, this, [this] { scheduleUpdate(); });
        // Only the trailing chip reads it: it is live while the agent works.
        connect(m_store.get(), &SessionConversationStore::changed, m_chips,
                [this] { m_chips->setWorking(m_store->liveStrip().isVisible); });
        // The signal reports later changes only, so the state at the start has to be set by hand.
        m_chips->setWorking(m_store->liveStrip().isVisible);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { syncActivation(); });
    // The surface wraps itself with the side panel host; a question picked in
    // the panel jumps to its event here, each request in a task of its own.
    RailHost::wrap(this);
    new MacRailQuestionJumpObserver(this, [this](const RailQuestionJumpRequest& request) {
        anchorTap(request.eventID, request.sourceID);
    });
    // Builds the first rows at once from what the store already holds, without waiting for its
    // next change.
    updateRows();
}

SessionConversationSurface::~SessionConversationSurface()
{
    // Asks an activation still under way to stop before the hold is given up.
    m_activation.cancel();
    if (m_store) m_registry->deactivate(m_store, m_holderID);
}

// ---- Activation ------------------------------------------------------------

bool SessionConversationSurface::sceneActive() const
{
    // An override wins over both the application state and the window.
    if (m_sceneOverride) return *m_sceneOverride;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
    const QWidget* top = window();
    return top && !top->isMinimized();
}

QString SessionConversationSurface::activationKey() const
{
    // All three must hold. The result is the workspace key followed by ":true" or ":false", so a
    // change of any one that flips the outcome also changes the key.
    const bool active = m_tabActive && isVisible() && sceneActive();
    return m_target.workspaceKey() + (active ? QStringLiteral(":true") : QStringLiteral(":false"));
}

void SessionConversationSurface::setSceneActiveOverride(std::optional<bool> active)
{
    m_sceneOverride = active;
    syncActivation();
}

void SessionConversationSurface::setTabActive(bool active)
{
    if (active == m_tabActive) return;
    m_tabActive = active;
    syncActivation();
}

// Can be called as often as needed: show, hide, window, application and tab changes all end here,
// and comparing the key lets only a real change through.
void SessionConversationSurface::syncActivation()
{
    const QString key = activationKey();
    // Set before the early return, so the rows' flag is right even without a store or when the key
    // is unchanged.
    m_context->conversationTabActive = key.endsWith(QStringLiteral(":true"));
    if (key == m_activationKey || !m_store) return;
    m_activationKey = key;
    // Whichever way the state changed, an activation started for the previous key is no longer
    // wanted.
    m_activation.cancel();
    if (key.endsWith(QStringLiteral(":true"))) {
        // Set before the activation completes, so a surface hidden again straight away still
        // reaches the release branch.
        m_holding = true;
        m_activation = CancellationToken();
        // The coroutine captures the store as a shared pointer and not the surface, so the store
        // stays alive while it is being activated.
        OwnedTask::start(
            this, QStringLiteral("conversation activation"),
            [registry = m_registry, store = m_store, holder = m_holderID](CancellationToken) -> QCoro::Task<void> {
                co_await registry->activate(store, holder);
            },
            m_activation);
    } else if (m_holding) {
        // A surface that never held the store has nothing to release.
        m_holding = false;
        m_registry->deactivate(m_store, m_holderID);
    }
    // The transcript counts as shown exactly while the store is held.
    m_scroll->setShown(m_holding);
}

void SessionConversationSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored from the minimised state does not always show its
    // children again: the surface follows its window's state itself.
    if (QWidget* top = window(); top != this && top != m_watchedWindow) {
        // Only one window is watched at a time: if the surface has moved to another window, the
        // filter leaves the old one first.
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    syncActivation();
}

bool SessionConversationSurface::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and goes on to the base class, so the window still handles
    // it.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) syncActivation();
    return QWidget::eventFilter(watched, event);
}

void SessionConversationSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncActivation();
}

// ---- Rows ------------------------------------------------------------------

std::function<bool(const SessionConversationEvent&)> SessionConversationSurface::shownPredicate() const
{
    // The predicate copies the flag instead of capturing the surface, so it keeps the setting from
    // the moment it was made. After a change a new one has to be fetched.
    return [helpers = m_showHelperTraffic](const SessionConversationEvent& event) {
        return ChatTranscriptRows::isShown(event, helpers);
    };
}

void SessionConversationSurface::setShowHelperTraffic(bool shown)
{
    if (shown == m_showHelperTraffic) return;
    m_showHelperTraffic = shown;
    Q_EMIT showHelperTrafficChanged(shown);
    updateRows();
}

// Joins changes that arrive close together: ten store signals before control returns to the event
// loop give one rebuild.
void SessionConversationSurface::scheduleUpdate()
{
    if (m_updateQueued) return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Asked again because a direct updateRows in between clears the flag and has already done
        // the work.
        if (m_updateQueued) updateRows();
    });
}

void SessionConversationSurface::setHelperMode(HelperMessagesMode mode)
{
    if (mode == m_helperMode) return;
    m_helperMode = mode;
    scheduleUpdate();
}

void SessionConversationSurface::applyKeepVisible()
{
    if (const auto& keep = m_window.keepVisible()) {
        // The window's row id is a variant, and only one that holds a string is passed to the
        // scroll view.
        if (const QString* id = std::get_if<QString>(&keep->id)) m_scroll->setKeepVisible(*id, keep->serial);
    }
}

void SessionConversationSurface::updateRows()
{
    // Cleared first, so a change signalled during the rebuild can queue another one; it also makes
    // an update already waiting in the event loop do nothing.
    m_updateQueued = false;
    // "Show tool steps" may have been switched from the session header.
    m_chips->reloadSetting();
    if (!m_store) {
        m_area->setCurrentWidget(m_placeholder);
        return;
    }
    const SessionConversationStore& store = *m_store;
    const SessionUndoSendProjection projection = store.undoSendProjection();
    // The inputs hold plain pointers to the store's events, the local projection and the window,
    // so all of these must stay alive until the snapshot call below returns.
    ChatTranscriptMemoizer::Inputs inputs;
    inputs.events = &store.events();
    inputs.contentRevision = store.contentRevision();
    inputs.prefixGeneration = store.prefixMutationGeneration();
    inputs.prebuiltIndex = store.matchingPrebuiltLookupIndex();
    inputs.undoProjection = &projection;
    inputs.window = &m_window;
    inputs.isShown = shownPredicate();
    inputs.showHelperTraffic = m_showHelperTraffic;
    inputs.helperMode = m_helperMode;
    if (m_services.askRecords) inputs.askRecords = m_services.askRecords->records(m_target.workspaceKey());
    const ChatTranscriptMemoizer::Result result = m_memo.snapshot(inputs);
    // Kept beyond this update: loadEarlier asks it whether older rows are at hand, and an anchor
    // jump searches its agent runs.
    m_snapshot = result.snapshot;

    ChatTranscriptRows::Inputs rowInputs;
    rowInputs.hasLoadedHistory = store.hasLoadedHistory();
    rowInputs.hasOlderOnServer = store.hasOlderOnServer();
    rowInputs.isLoadingOlder = store.isLoadingOlder();
    rowInputs.olderFailure = store.olderFailure();
    rowInputs.historyNotice = store.historyNotice();
    // The error and the loading mark come from jumpToAnchor, which changes these members and then
    // calls this method to make them visible.
    rowInputs.anchorError = m_anchorError;
    MacSessionConversationRowFactory::Context& context = rowInputs.rowContext;
    context.target = m_target;
    context.latestUserMessageID = m_snapshot->latestAllUserMessageID;
    context.unsentEventIDs = m_snapshot->unsentEventIDs;
    context.sessionIsIdle = store.activityState() == SessionChatActivity::State::idle;
    context.anchorLoadingEventID = m_anchorLoadingEventID;
    context.deliveryNotice = store.deliveryNotice();
    context.now = m_context->clock->now();
    // Sent before the rows are replaced, so the scroll view already knows which row to keep in
    // view when the change arrives.
    applyKeepVisible();
    {
        // One layout for the whole change: rows left the window, rows came,
        // rows changed.
        const ChatTranscriptScrollView::LayoutHold hold(m_scroll);
        m_model->setRows(m_rowBuilder.build(*m_snapshot, *result.index, rowInputs));
    }
    m_scroll->setArrivals(store.arrivalCount());
    // The automatic loader looks again whenever the events or the history flags change.
    const std::tuple<qsizetype, bool, bool> trigger{store.events().size(), store.hasLoadedHistory(),
                                                    store.hasOlderOnServer()};
    // The trigger holds only the event count and the two history flags. Going from 40 to 60 events
    // starts a check, while an edit within an event does not.
    if (trigger != m_autoLoadTrigger) {
        m_autoLoadTrigger = trigger;
        // Deferred because autoLoadStep can call updateRows itself, which would otherwise run
        // nested inside this one.
        QTimer::singleShot(0, this, [this] { autoLoadStep(); });
    }

    // The column around the transcript.
    QString notice;
    if (store.isLoading()) notice = store.hasLoadedHistory() ? QStringLiteral("Loading conversation…")
                                                             : QStringLiteral("Opening session…");
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    // The error line gives way to a visible delivery notice, and it stays hidden when its text
    // equals the load progress failure, so that one problem is not reported twice.
    const bool showError = store.error() && !store.visibleDeliveryNotice() &&
                           store.error() != store.loadProgress().failureMessage;
    m_error->setText(store.error().value_or(QString()));
    m_error->setVisible(showError);
    // Until the history has caught up, the placeholder covers the rows although they are already
    // built. It stays blank while a saved copy is being restored.
    if (store.hasCaughtUpHistory()) {
        m_area->setCurrentWidget(m_scroll);
    } else {
        m_placeholder->setText(store.isRestoringSavedCopy() ? QString() : QStringLiteral("Loading latest messages…"));
        m_area->setCurrentWidget(m_placeholder);
    }
}

// Works in two stages: events that are already loaded but outside the window are revealed first,
// and only when there are none is an older page fetched.
void SessionConversationSurface::loadEarlier()
{
    if (!m_store) return;
    auto widen = [this] {
        const QList<SessionConversationEvent>& events = m_store->events();
        // Receipts superseded by a message sent again are treated as not shown, so they do not
        // take up places when the window grows.
        const QSet<QString> superseded = SessionSendAgain::supersededReceipts(events);
        // The last argument is true only for this request by the reader; automatic loading and
        // anchor jumps pass false.
        m_window.loadEarlier(events, [&superseded, helpers = m_showHelperTraffic](const SessionConversationEvent& event) {
            return ChatTranscriptRows::isShown(event, helpers) && !superseded.contains(event.eventID);
        }, true);
        updateRows();
    };
    if (m_snapshot && m_snapshot->hasEarlier) {
        widen();
        return;
    }
    // The coroutine holds the store itself and checks for cancellation after the wait, before it
    // uses the surface again.
    OwnedTask::start(this, QStringLiteral("load earlier messages"),
                     [this, store = m_store, widen](CancellationToken token) -> QCoro::Task<void> {
                         const bool loaded = co_await store->loadOlder();
                         token.throwIfCancelled();
                         // Without a loaded page the rows are still rebuilt, so that they show the
                         // store's failure or its finished loading state.
                         if (loaded) widen();
                         else updateRows();
                     });
    // Rebuilds now as well, without waiting for the page to arrive.
    updateRows();
}

// ---- Row actions -----------------------------------------------------------

QCoro::Task<bool> SessionConversationSurface::sendAgain(QString text, QString retryOf)
{
    // The local copy keeps the store alive across the wait, even if the surface goes away
    // meanwhile. Without a store the answer is false, as if the send had failed.
    std::shared_ptr<SessionConversationStore> store = m_store;
    if (!store) co_return false;
    co_return co_await store->sendAgain(text, retryOf);
}

// Like sendAgain, it takes its arguments by value, because a coroutine may still need them after
// the caller's own strings are gone.
QCoro::Task<bool> SessionConversationSurface::heldAction(QString clientEventID, QString act)
{
    std::shared_ptr<SessionConversationStore> store = m_store;
    if (!store) co_return false;
    co_return co_await store->heldAction(clientEventID, act);
}

QCoro::Task<bool> SessionConversationSurface::tryAgain(QString clientEventID)
{
    std::shared_ptr<SessionConversationStore> store = m_store;
    if (!store) co_return false;
    co_return co_await store->tryAgain(clientEventID);
}

void SessionConversationSurface::edit(SessionDeliveryMark mark)
{
    if (m_store) m_store->edit(mark);
}

void SessionConversationSurface::openTerminal()
{
    Q_EMIT openTerminalRequested();
}

// Starts the jump and returns at once; the outcome reaches the reader through the rows, not
// through a result. The side panel's question picks come through here too.
void SessionConversationSurface::anchorTap(QString targetEventID, QString sourceEventID)
{
    OwnedTask::start(this, QStringLiteral("answer-anchor jump"),
                     [this, targetEventID, sourceEventID](CancellationToken token) -> QCoro::Task<void> {
                         co_await jumpToAnchor(targetEventID, sourceEventID);
                         token.throwIfCancelled();
                     });
}

// Runs in stages: older pages are loaded until the store has the target, then it is checked that
// the transcript can show it, then the window is widened until a row holds it, and finally the
// view scrolls. A stage that cannot finish ends in fail(), which puts the message into the rows.
QCoro::Task<void> SessionConversationSurface::jumpToAnchor(QString targetID, QString sourceID)
{
    std::shared_ptr<SessionConversationStore> store = m_store;
    if (!store) co_return;
    QPointer<SessionConversationSurface> self(this);
    // Noted before anything changes, as it decides at the end whether a fresh layout is needed.
    const bool wasOnScreen = m_model->indexOf(targetID) >= 0;
    // Marks the row the jump came from as loading. Every way out that still has a surface must
    // clear it again, which fail() does for the failing ones.
    m_anchorLoadingEventID = sourceID;
    m_anchorError.reset();
    updateRows();

    SessionAnswerAnchorPaging::Callbacks callbacks;
    // The callbacks capture the store and not the surface, so the paging can go on even when the
    // surface is destroyed during it.
    callbacks.isTargetLoaded = [store, targetID] {
        const QList<SessionConversationEvent>& events = store->events();
        return std::any_of(events.begin(), events.end(),
                           [&targetID](const SessionConversationEvent& event) { return event.eventID == targetID; });
    };
    callbacks.hasOlderPage = [store] { return store->hasOlderOnServer(); };
    callbacks.isLoadingOlder = [store] { return store->isLoadingOlder(); };
    callbacks.progressRevision = [store] { return store->contentRevision(); };
    callbacks.loadOlder = [store]() -> QCoro::Task<bool> { co_return co_await store->loadOlder(); };
    const bool loaded = co_await SessionAnswerAnchorPaging::loadUntilTarget(callbacks, CancellationToken::none(),
                                                                            m_context->clock);
    // The paging runs without a cancellation token, so this pointer tells whether the members may
    // still be used.
    if (!self) co_return;
    auto fail = [this] {
        m_anchorError = QString::fromUtf8(SessionAnswerAnchorPaging::targetNotFoundMessage);
        m_anchorLoadingEventID.reset();
        updateRows();
    };
    if (!loaded) {
        fail();
        co_return;
    }
    // A loaded event that the transcript does not show as a row (helper
    // traffic, a routine receipt) can never be scrolled to: fail at once
    // instead of widening the window over the whole history.
    const SessionUndoSendProjection projection = store->undoSendProjection();
    // Taken after the wait, so the check uses the setting as it is now and not as it was when the
    // jump began.
    const auto shown = shownPredicate();
    const auto& projected = projection.events;
    // The search goes through the projected events and not the raw ones, so a target that is
    // loaded but absent from the projection also counts as not found.
    const auto target = std::find_if(projected.begin(), projected.end(),
                                     [&targetID](const SessionConversationEvent& event) { return event.eventID == targetID; });
    if (target == projected.end() || !shown(*target)) {
        fail();
        co_return;
    }
    // A helper message the owner chose to hide is never drawn either (a
    // status reply still is, as a run of its own).
    if (m_helperMode == HelperMessagesMode::hidden && AgentMessageFold::info(*target) &&
        !SessionHelperTraffic::isStatusReply(*target)) {
        fail();
        co_return;
    }
    // The row that shows the target: its own, or the row of the agent run
    // that folds it.
    auto targetRow = [this, targetID]() -> std::optional<QString> {
        // A row of its own comes first. Otherwise the runs of the last snapshot are searched, and
        // for a target folded into a run the result is that run's key, which is the id of the row
        // that shows it.
        if (m_model->indexOf(targetID) >= 0) return targetID;
        if (!m_snapshot) return std::nullopt;
        const auto& runs = m_snapshot->agentPlan.starts();
        for (auto run = runs.cbegin(); run != runs.cend(); ++run)
            for (const SessionConversationEvent& event : *run)
                if (event.eventID == targetID) return run.key();
        return std::nullopt;
    };
    // Widen the window one page at a time until the target is a row.
    while (!targetRow()) {
        // An unchanged limit means the window has nothing more to give; without this comparison a
        // target that never becomes a row would keep the loop running for ever.
        const qsizetype before = m_window.limit();
        m_window.loadEarlier(projected, shown, false);
        updateRows();
        if (m_window.limit() == before) break;
    }
    const std::optional<QString> row = targetRow();
    if (!row) {
        fail();
        co_return;
    }
    m_anchorLoadingEventID.reset();
    updateRows();
    // A target that was not a row before may have no measured position yet, so the layout is done
    // now rather than later, ahead of the scrolling.
    if (!wasOnScreen) m_scroll->layoutNow();
    // A scroll view that cannot reach the row is reported like a target that was not found.
    if (!m_scroll->scrollToRow(*row)) fail();
}

void SessionConversationSurface::undoSend(SessionConversationEvent event, std::optional<QString> heldClientEventID)
{
    // Captures the store instead of the surface, so the undo does not depend on the surface's
    // members once it has started.
    OwnedTask::start(this, QStringLiteral("undo send"),
                     [store = m_store, event, heldClientEventID](CancellationToken) -> QCoro::Task<void> {
                         if (store) co_await store->undoSend(event, heldClientEventID);
                     });
}

void SessionConversationSurface::setSelectionMode(bool on)
{
    // Passed on even when the mode is the same, while the signal below is sent only for a real
    // change.
    m_scroll->setSelectionMode(on);
    if (on == m_selectionMode) return;
    m_selectionMode = on;
    Q_EMIT selectionModeChanged(on);
}

void SessionConversationSurface::setReplyHandler(std::function<void(const ReplyTarget&)> handler)
{
    // Replaces the handler given at construction. It takes effect through the shared context,
    // without a rebuild of the rows.
    m_context->replyHandler = std::move(handler);
}

void SessionConversationSurface::setMessageCopyWriter(std::function<bool(const QString&)> writer)
{
    m_context->copyText = std::move(writer);
}

void SessionConversationSurface::setImageSavePath(std::function<std::optional<QString>(const QString&)> savePath)
{
    m_context->savePath = std::move(savePath);
}

// ---- Automatic loading ------------------------------------------------------

void SessionConversationSurface::autoLoadStep()
{
    // A transcript whose rows hold nothing readable (tool steps, helper
    // status, agent-to-agent messages) widens itself, fetching an older page
    // when nothing older is loaded: at most three steps in the surface's life.
    if (!m_store || m_autoLoadRunning) return;
    const SessionConversationStore& store = *m_store;
    // Waits for the first history, because an empty transcript at that point says nothing about
    // what can be read. The count of steps used is never reset.
    if (!store.hasLoadedHistory() || m_autoPagesUsed >= ReadableMessageCheck::maxAutoPages) return;
    const auto shown = shownPredicate();
    const auto latest = m_window.latest(store.events(), shown);
    // Going back is possible either inside the loaded events or by asking the server.
    const bool canGoBack = latest.hasEarlier || store.hasOlderOnServer();
    if (!ReadableMessageCheck::shouldAutoLoad(latest.items, canGoBack, m_autoPagesUsed)) return;
    // Counted before the work starts, so a step that brings nothing still uses up one of the
    // allowed number.
    ++m_autoPagesUsed;
    auto widen = [this] {
        m_window.loadEarlier(m_store->events(), shownPredicate(), false);
        updateRows();
    };
    // Older events already in memory are used first, without a request.
    if (latest.hasEarlier) {
        widen();
        return;
    }
    // Store changes during the fetch can trigger this method again; the flag makes those calls
    // return instead of starting a second fetch.
    m_autoLoadRunning = true;
    OwnedTask::start(this, QStringLiteral("automatic older page"),
                     [this, store = m_store, widen](CancellationToken token) -> QCoro::Task<void> {
                         co_await store->loadOlder();
                         token.throwIfCancelled();
                         // Must be cleared before autoLoadStep is called below, which would
                         // otherwise return at once. That call looks at the widened transcript
                         // again and ends when it is readable, has nothing older or has used up
                         // its steps.
                         m_autoLoadRunning = false;
                         widen();
                         autoLoadStep();
                     });
}

} // namespace tolvane
