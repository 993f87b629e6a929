// Reading the conversation's history: the newest page first (prepared off
// the main thread), then forward from the cursor, a replacement when the
// server asks for one, older pages on demand, and what a page says besides
// its rows. A read whose generation or request id is no longer current is
// dropped without writing anything.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"

namespace tolvane {

// ---- Page and frame outputs -------------------------------------------------------------------

void SessionConversationStore::writePageOutput(const std::optional<SessionLiveOutput>& output,
                                               const std::optional<SessionOwnerWarning>& warning)
{
    // Absent values are written too, so a page without output or warning clears what an earlier
    // page left.
    assign(m_liveOutput, output, Field::liveOutput);
    assign(m_ownerWarning, warning, Field::ownerWarning);
}

void SessionConversationStore::writePollResult(bool moreHistory, const std::optional<SessionLiveOutput>& output,
                                               const std::optional<SessionOwnerWarning>& warning)
{
    assign(m_hasMoreHistory, moreHistory, Field::hasMoreHistory);
    writePageOutput(output, warning);
    assign(m_error, std::optional<QString>(), Field::error);
}

// ---- History reads -------------------------------------------------------------------------------

bool SessionConversationStore::readIsCurrent(const QUuid& generation, const QUuid& requestID) const
{
    // The stream generation rules out reads begun before a restart, and the request id rules out a
    // read whose loading slot was released or taken by another.
    return !m_lifetime.isCancelled() && m_streamGeneration == generation && m_loadingID == requestID;
}

void SessionConversationStore::endRead(const QUuid& requestID)
{
    // A late read must not clear the loading state of the one that took its place.
    if (m_loadingID != requestID) return;
    assign(m_loadingID, std::optional<QUuid>(), Field::loadingID);
    assign(m_isLoading, false, Field::isLoading);
    // Succeeded or failed progress is left to be seen; only a read dropped or cancelled midway
    // still runs here and is reset.
    if (m_loadProgress.isRunning()) {
        RequestProgress progress = m_loadProgress;
        progress.reset();
        assign(m_loadProgress, progress, Field::loadProgress);
    }
}

void SessionConversationStore::failRead(std::exception_ptr error)
{
    // A failed read also ends the catching up: no further page is announced and the history counts
    // as caught up, with the error text telling what happened.
    assign(m_hasMoreHistory, false, Field::hasMoreHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    const APIError mapped = APIError::from(error);
    const QString description = mapped.errorDescription();
    const QString subject = m_services.machineName ? m_services.machineName(m_target.machine)
                                                   : MachineDisplayStore::defaultName(m_target.machine);
    QString text;
    // The timeout is tested first and its message names the time budget; the general text is for
    // whatever is neither a timeout nor too large.
    if (RequestProgress::isTimeout(error)) {
        text = RequestProgress::timeoutMessage(subject, double(loadBudgetSeconds));
    } else if (mapped.kind() == APIError::Case::tooLarge) {
        text = RequestProgress::tooLargeMessage(subject);
    } else {
        text = QStringLiteral("Conversation unavailable: ") + description;
    }
    assign(m_error, std::optional<QString>(text), Field::error);
    RequestProgress progress = m_loadProgress;
    progress.fail(text);
    assign(m_loadProgress, progress, Field::loadProgress);
    // A page that does not read names the history; the route, its query and
    // the decoder's words go to the log only.
    const QString detail = mapped.kind() == APIError::Case::decoding ? QStringLiteral(" (") + mapped.detail() + QLatin1Char(')')
                                                                     : QString();
    Log::failure(QStringLiteral("chat refresh failed: ") + description + detail);
}

// Runs one read at a time: claim the slot, fetch the newest page or the rows after the cursor,
// then commit, replace or merge. After each wait it checks that the store lives and, before
// writing page rows, that the read is still current. Exits with a live store go through endRead,
// or the next refresh would be refused.
QCoro::Task<void> SessionConversationStore::refresh()
{
    if (m_isLoading || m_lifetime.isCancelled()) co_return;
    QPointer<SessionConversationStore> self(this);
    // Goes before the choices below, so that the kind of read and the cursor are taken from the
    // state after the held frames.
    flushHeldStreamFrames(true);
    const QUuid generation = m_streamGeneration;
    const QUuid requestID = QUuid::createUuid();
    // No wait lies between the loading check and this claim, so a second call cannot slip in
    // between them.
    assign(m_loadingID, std::optional<QUuid>(requestID), Field::loadingID);
    assign(m_isLoading, true, Field::isLoading);
    // Progress is started only when there is no loaded history or no row to show; a later poll of
    // a filled conversation runs without it.
    if (!m_hasLoadedHistory || m_list.events.isEmpty()) {
        RequestProgress progress = m_loadProgress;
        progress.start(double(loadBudgetSeconds), uptime());
        assign(m_loadProgress, progress, Field::loadProgress);
    }
    // Newest-first is for an untouched start only. A cursor, loaded history or an earlier try each
    // turn the read into a forward one from the cursor.
    const bool newestFirst = !(m_triedNewestFirst || m_cursor || m_hasLoadedHistory);
    const SessionConversationTarget target = m_target;
    // The first newest-first read of a start is the trace's history span.
    const bool tracedNow = newestFirst && !m_tracedInitialHistory;
    if (tracedNow) traces().beginHistory(traceKey(), ConnectionTrace::Target{target.machine, target.cli});
    // Does nothing for reads that opened no span. The first finish also sets the flag that keeps
    // later reads of this store from opening another.
    const auto finishTrace = [this, tracedNow](int events, bool ok, std::optional<QString> error) {
        if (!tracedNow) return;
        m_tracedInitialHistory = true;
        traces().finishHistory(traceKey(), events, ok, error);
    };
    const CancellationToken lifetime = m_lifetime;
    // A page that landed: no error, in step with the server, the load done.
    const auto noteReadSucceeded = [this] {
        assign(m_error, std::optional<QString>(), Field::error);
        assign(m_needsResync, false, Field::needsResync);
        RequestProgress progress = m_loadProgress;
        progress.succeed();
        assign(m_loadProgress, progress, Field::loadProgress);
    };
    std::exception_ptr failure;
    try {
        SessionConversationPage page;
        if (newestFirst) page = co_await SessionChatAPI::newestEvents(m_client, target, std::nullopt, lifetime);
        else page = co_await SessionChatAPI::events(m_client, target, m_cursor, lifetime);
        if (!self) co_return;
        // The page is dropped, but the slot is still released if this request holds it, as it may
        // when only the generation changed.
        if (!readIsCurrent(generation, requestID)) co_return endRead(requestID);

        if (newestFirst) {
            finishTrace(int(page.events.size()), true, std::nullopt);
            assign(m_triedNewestFirst, true, Field::triedNewestFirst);
            // A newest page without a latest event id gives no cursor to go on from, so it falls
            // through and is handled like a forward page.
            if (page.latestEventId) {
                const bool committed = co_await commitNewestFirstPage(page.events, generation, requestID);
                if (!self) co_return;
                // Leaves before the cursor is written. Were the cursor moved for a page that was
                // not committed, later forward reads would skip its rows.
                if (!committed) co_return endRead(requestID);
                Log::failure(QStringLiteral("instant load: latest message from the network after %1 ms")
                                 .arg(double(m_createdAt.msecsTo(now())), 0, 'f', 0));
                writePageOutput(page.liveOutput, page.ownerWarning);
                assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
                assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
                assign(m_hasMoreHistory, false, Field::hasMoreHistory);
                assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
                assign(m_olderCursor, page.nextBefore, Field::olderCursor);
                assign(m_cursor, page.latestEventId, Field::cursor);
                noteReadSucceeded();
                // The slot stays taken while the copy is saved, so no other refresh starts until
                // that is done.
                co_await saveCopyAsync(true);
                if (!self) co_return;
                co_return endRead(requestID);
            }
        }

        const bool wasFirst = m_firstReadAfterSavedCopy;
        assign(m_firstReadAfterSavedCopy, false, Field::firstReadAfterSavedCopy);
        // Three cases call for a replacement: a request made earlier, the server resetting the
        // cursor, or more pages waiting behind the first read after a saved copy. The same hasMore
        // on a second read only merges and goes on forward.
        const bool replace = m_replaceOnNextRead || page.resetCursor.value_or(false) || (wasFirst && page.hasMore);
        assign(m_replaceOnNextRead, false, Field::replaceOnNextRead);
        if (replace) {
            const bool replaced = co_await replaceWithNewest(generation, requestID);
            if (!self) co_return;
            if (!replaced || !readIsCurrent(generation, requestID)) co_return endRead(requestID);
            assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
            noteReadSucceeded();
            co_await saveCopyAsync(true);
            if (!self) co_return;
            co_return endRead(requestID);
        }

        if (!page.events.isEmpty()) {
            // The rows are warmed before they are merged into the list. This is a wait, so the
            // read has to prove itself current again.
            co_await SessionConversationPrewarm::warmIncomingRenderCache(page.events, target.machine);
            if (!self) co_return;
            if (!readIsCurrent(generation, requestID)) co_return endRead(requestID);
        }
        merge(page.events);
        writePageOutput(page.liveOutput, page.ownerWarning);
        assign(m_hasLoadedHistory, true, Field::hasLoadedHistory);
        // Compared with the cursor this page was asked for, so it has to be worked out before the
        // cursor moves on below.
        const bool more = page.announcesMoreAfter(m_cursor);
        assign(m_hasMoreHistory, more, Field::hasMoreHistory);
        if (!more) assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
        // A page without a next cursor leaves the old one, so the next read asks from the same
        // place.
        if (page.nextCursor) assign(m_cursor, page.nextCursor, Field::cursor);
        noteReadSucceeded();
        saveCopy(false, true);
        co_return endRead(requestID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A cancelled or outdated read writes no error; it only gives up its slot below.
    if (!lifetime.isCancelled() && APIError::from(failure).kind() != APIError::Case::cancelled
        && readIsCurrent(generation, requestID)) {
        finishTrace(0, false, APIError::from(failure).errorDescription());
        failRead(failure);
    }
    // After failRead the progress is no longer running, so this releases the slot and keeps the
    // failure on show.
    endRead(requestID);
}

QCoro::Task<bool> SessionConversationStore::commitNewestFirstPage(QList<SessionConversationEvent> events,
                                                                  QUuid generation, QUuid requestID)
{
    // Rows from the server may already be in the list, and installing the page would discard them,
    // so the page is merged into them.
    if (holdsServerRows()) {
        merge(events);
        co_return true;
    }
    QPointer<SessionConversationStore> self(this);
    bool pendingChanged = false;
    // Revisions in the page are folded into its rows before preparing, since the prepared install
    // does not go through the merge.
    QList<SessionConversationEvent> folded =
        ConversationMerge::foldRevisions(events, m_list, m_hasOlderOnServer, &pendingChanged);
    if (pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    const SessionConversationPreparedHistory prepared = co_await SessionConversationPrewarm::prepare(
        std::move(folded), m_target.machine, SessionConversationPrewarm::renderLimit, now());
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    // Asked again because server rows may have landed during the preparation; installPrepared
    // keeps local rows only and would lose them.
    if (holdsServerRows()) {
        merge(events);
        co_return true;
    }
    installPrepared(prepared);
    co_return true;
}

// Installs the newest page even over server rows, which commitNewestFirstPage would keep. Returns
// false, with no row or cursor written, when the read is outdated after either wait; a failed
// fetch throws to the caller, refresh.
QCoro::Task<bool> SessionConversationStore::replaceWithNewest(QUuid generation, QUuid requestID)
{
    QPointer<SessionConversationStore> self(this);
    // No cursor asks for the newest page.
    const SessionConversationPage page = co_await olderPage(std::nullopt);
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    bool pendingChanged = false;
    QList<SessionConversationEvent> folded =
        ConversationMerge::foldRevisions(page.events, m_list, m_hasOlderOnServer, &pendingChanged);
    if (pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    const SessionConversationPreparedHistory prepared = co_await SessionConversationPrewarm::prepare(
        std::move(folded), m_target.machine, SessionConversationPrewarm::renderLimit, now());
    if (!self || !readIsCurrent(generation, requestID)) co_return false;
    installPrepared(prepared);
    assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
    assign(m_olderCursor, page.nextBefore, Field::olderCursor);
    // The old cursor is passed in because the page works out the new one from it; rows and cursor
    // are written without a wait between them, so they stay in step.
    assign(m_cursor, page.cursorAfterReplacement(m_cursor), Field::cursor);
    assign(m_hasMoreHistory, false, Field::hasMoreHistory);
    assign(m_hasCaughtUpHistory, true, Field::hasCaughtUpHistory);
    writePageOutput(page.liveOutput, page.ownerWarning);
    co_return true;
}

QCoro::Task<SessionConversationPage> SessionConversationStore::olderPage(std::optional<QString> before)
{
    SessionConversationPage page = co_await SessionChatAPI::newestEvents(m_client, m_target, before, m_lifetime);
    co_return page;
}

QCoro::Task<bool> SessionConversationStore::loadOlder()
{
    // Needs both the server's word that older rows exist and a cursor to ask with. The loading
    // flag allows one call at a time, so each later exit with a live store has to clear it.
    if (!m_hasOlderOnServer || !m_olderCursor || m_isLoadingOlder) co_return false;
    QPointer<SessionConversationStore> self(this);
    assign(m_isLoadingOlder, true, Field::isLoadingOlder);
    assign(m_olderFailure, std::optional<QString>(), Field::olderFailure);
    const QString machine = m_target.machine;
    std::exception_ptr failure;
    try {
        SessionConversationPage page = co_await olderPage(m_olderCursor);
        if (!self) co_return false;
        // The server no longer accepts this position, so the newest page takes the place of the
        // answer, and its cursor becomes the one to go back from.
        if (page.resetBefore.value_or(false)) {
            assign(m_historyNotice,
                   std::optional<QString>(QStringLiteral("Earlier messages changed on the server. The latest page was reloaded.")),
                   Field::historyNotice);
            SessionConversationPage newest = co_await olderPage(std::nullopt);
            if (!self) co_return false;
            page = std::move(newest);
        } else {
            assign(m_historyNotice, std::optional<QString>(), Field::historyNotice);
        }
        if (!page.events.isEmpty()) {
            co_await SessionConversationPrewarm::warmIncomingRenderCache(page.events, machine);
            if (!self) co_return false;
            if (m_lifetime.isCancelled()) {
                assign(m_isLoadingOlder, false, Field::isLoadingOlder);
                co_return false;
            }
        }
        // Written before the merge, because merge and applyPendingRevisions both read this flag.
        assign(m_hasOlderOnServer, page.announcesOlder(), Field::hasOlderOnServer);
        assign(m_olderCursor, page.nextBefore, Field::olderCursor);
        assign(m_olderPagesLoaded, m_olderPagesLoaded + 1, Field::olderPagesLoaded);
        // Older rows are not new messages, so merge must not add them to the arrival count.
        assign(m_countsArrivals, false, Field::countsArrivals);
        merge(page.events);
        assign(m_countsArrivals, true, Field::countsArrivals);
        // Revisions that were kept pending may find their rows now that the older page is in.
        applyPendingRevisions();
        assign(m_isLoadingOlder, false, Field::isLoadingOlder);
        // Tells whether the page carried rows, not whether the list grew: a page of rows already
        // held still gives true.
        co_return !page.events.isEmpty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    // A cancelled call leaves no failure text, but the loading flag is cleared all the same.
    if (APIError::from(failure).kind() != APIError::Case::cancelled) {
        const QString description = APIError::from(failure).errorDescription();
        assign(m_olderFailure, std::optional<QString>(QStringLiteral("Couldn't load earlier messages: ") + description),
               Field::olderFailure);
        Log::failure(QStringLiteral("chat load earlier failed: ") + description);
    }
    assign(m_isLoadingOlder, false, Field::isLoadingOlder);
    co_return false;
}

} // namespace tolvane
