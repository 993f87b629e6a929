// The outbox half of the draft workspace: sends begun, marked, edited,
// retried and reconciled against the server's receipts, and the pruning of
// attempts the composer no longer needs.
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspaceShared.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include <QtCore/QThreadPool>

#include <algorithm>

namespace tolvane {

namespace {

// A createdAt-ordered view of attempts: absent dates first, ties in list order.
bool earlier(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    // Two absent dates compare false both ways, so they count as equal. std::stable_sort needs
    // that to get a strict weak ordering.
    if (!a) return b.has_value();
    if (!b) return false;
    return *a < *b;
}

} // namespace

using draftworkspace::describe;
using draftworkspace::draftPool;

// ---- Outbox ----

QList<SessionDraftSubmission> SessionDraftWorkspace::outbox() const
{
    // An entry belongs to the outbox when sentText holds a value, even an empty string. Pruning
    // treats entries without one as recorded attempts and limits them separately.
    QList<SessionDraftSubmission> out;
    for (const SessionDraftSubmission& a : m_attempts)
        if (a.sentText) out.append(a);
    return out;
}

void SessionDraftWorkspace::waitForBackgroundWrites()
{
    draftPool().waitForDone();
}

int SessionDraftWorkspace::indexOfOutboxEntry(const QString& requestID) const
{
    // The first match wins, and an attempt with this ID but no sent text is passed over. The index
    // is good only until the list next changes.
    for (int i = 0; i < m_attempts.size(); ++i)
        if (m_attempts.at(i).requestID == requestID && m_attempts.at(i).sentText) return i;
    return -1;
}

// The change is made in memory first and then written. If the write fails, everything is put back
// and the exception goes on to the caller, so a normal return means persist() did not throw.
void SessionDraftWorkspace::beginSend(const SessionDraftSubmission& submission, const QList<SessionAttachment>& staged,
                                      const QString& sentText, const std::optional<QString>& inputMode)
{
    // Checked before anything is touched, so a submission for another target leaves the workspace
    // as it was.
    if (submission.target != m_target) throw ValidationError();
    const QString oldText = m_text;
    const QUuid oldRevision = revision();
    const bool oldReview = m_needsLegacyReview;

    // The composer is emptied only while it still holds the submitted text; anything typed since
    // then stays.
    if (m_text == submission.text) assignText(QString(), true);
    setNeedsLegacyReview(false);
    SessionDraftSubmission entry = submission;
    entry.sentText = sentText;
    entry.inputMode = inputMode;
    entry.createdAt = m_clock->now();
    entry.state = QStringLiteral("sending");
    entry.failure.reset();
    // An empty staged list does not erase staged attachments that the submission already carries.
    if (!staged.isEmpty()) entry.stagedAttachments = staged;
    // The list is changed in place (no copy of a long outbox); what is taken
    // out is kept to undo the change when the write fails.
    RemovedAttempts replaced;
    // Walking from the end keeps the positions still to be visited valid after each takeAt. With
    // matches at 0 and 2, replaced holds 2 and then 0, each an index in the list as it stood
    // before the loop.
    for (qsizetype i = m_attempts.size() - 1; i >= 0; --i)
        if (m_attempts.at(i).requestID == entry.requestID) replaced.append({i, m_attempts.takeAt(i)});
    m_attempts.append(entry);
    Q_EMIT attemptsChanged();
    RemovedAttempts pruned;
    // The new entry is named as kept, so reaching the outbox cap costs an older entry and never
    // this one.
    pruneObsoleteAttempts({entry.requestID}, &pruned);
    try {
        persist(true, submission.text, {});
    } catch (const std::exception& e) {
        assignText(oldText, true);
        // Set after assignText so that the old revision is what remains, whatever the text
        // assignment does to it.
        setRevision(oldRevision);
        setNeedsLegacyReview(oldReview);
        // The undo runs in the reverse order of the changes. The pruned indices were taken while
        // the new entry was at the end, so they go back first; that entry is then last again and
        // removeLast takes the right one. The replaced entries, taken out earliest, return last.
        restoreAttempts(pruned);
        m_attempts.removeLast();
        restoreAttempts(replaced);
        Q_EMIT attemptsChanged();
        ++m_persistGeneration;
        cancelPendingPersist();
        reportSaveFailure(describe(e), true);
        throw;
    }
}

void SessionDraftWorkspace::markOutbox(const QString& requestID, const std::optional<QString>& failure,
                                       bool serverClaimed)
{
    const int i = indexOfOutboxEntry(requestID);
    // An unknown ID is ignored without a signal or a save, since the entry may already have been
    // finished or taken back for editing.
    if (i < 0) return;
    SessionDraftSubmission& entry = m_attempts[i];
    // Passing no failure does two things: it puts the entry back to "sending" and clears the
    // earlier failure text.
    entry.state = failure ? QStringLiteral("failed") : QStringLiteral("sending");
    entry.failure = failure;
    // The claim is only ever set here. A later call with false leaves it standing, and retryEntry
    // relies on it to choose the request ID.
    if (serverClaimed) entry.serverClaimed = true;
    Q_EMIT attemptsChanged();
    persistReportingFailure();
}

std::optional<SessionDraftWorkspace::Edited> SessionDraftWorkspace::editOutbox(const QString& requestID)
{
    const int i = indexOfOutboxEntry(requestID);
    if (i < 0) return std::nullopt;
    // Copied out because the result is built after setAttempts has replaced the list.
    const SessionDraftSubmission entry = m_attempts.at(i);
    QList<SessionDraftSubmission> next;
    for (const SessionDraftSubmission& a : std::as_const(m_attempts))
        if (a.requestID != requestID) next.append(a);
    setAttempts(std::move(next));
    return Edited{entry.sentText.value_or(QString()), entry.stagedAttachments.value_or(QList<SessionAttachment>{})};
}

void SessionDraftWorkspace::finishOutbox(const QString& requestID)
{
    QList<SessionDraftSubmission> next;
    bool removed = false;
    for (const SessionDraftSubmission& a : std::as_const(m_attempts)) {
        // Only the outbox entry goes; an attempt with the same ID but no sent text stays in the
        // list.
        if (a.requestID == requestID && a.sentText) removed = true;
        else next.append(a);
    }
    if (removed) setAttempts(std::move(next));
    pruneObsoleteAttempts({});
    // During disk recovery the save runs at once instead of later. A failure is reported but not
    // thrown, so the entry stays finished in memory.
    if (requiresDiskRecovery()) {
        try {
            persist(true, std::nullopt, {requestID});
        } catch (const std::exception& e) {
            reportSaveFailure(describe(e), true);
        }
    } else {
        persistLaterReportingFailure({requestID});
    }
}

std::optional<SessionDraftSubmission> SessionDraftWorkspace::retryEntry(const QString& requestID)
{
    const int i = indexOfOutboxEntry(requestID);
    if (i < 0) return std::nullopt;
    const SessionDraftSubmission old = m_attempts.at(i);
    // An entry the server has claimed is retried under a new request ID, linked through retryOf,
    // and moves to the end of the list. An unclaimed one keeps its ID, place and createdAt. The
    // old failure and serverClaimed are left out of the new entry on purpose of a clean start.
    if (old.serverClaimed == true) {
        SessionDraftSubmission fresh;
        fresh.requestID = DraftJson::newRequestID();
        fresh.target = old.target;
        fresh.revision = old.revision;
        fresh.text = old.text;
        fresh.attachmentIDs = old.attachmentIDs;
        fresh.sentText = old.sentText;
        fresh.inputMode = old.inputMode;
        fresh.stagedAttachments = old.stagedAttachments;
        fresh.createdAt = m_clock->now();
        fresh.state = QStringLiteral("sending");
        fresh.retryOf = old.requestID;
        QList<SessionDraftSubmission> next = m_attempts;
        next.removeAt(i);
        next.append(fresh);
        setAttempts(std::move(next));
        persistReportingFailure();
        return fresh;
    }
    SessionDraftSubmission& entry = m_attempts[i];
    entry.state = QStringLiteral("sending");
    entry.failure.reset();
    // Copied before the signal: a connected slot could change the list and leave the reference
    // dangling.
    const SessionDraftSubmission updated = entry;
    Q_EMIT attemptsChanged();
    persistReportingFailure();
    return updated;
}

bool SessionDraftWorkspace::reconcile(const QList<SessionConversationReceipt>& receipts,
                                      SessionAttachmentWorkspace& attachments)
{
    if (attachments.target() != m_target) return false;
    QSet<QString> settled;
    for (const SessionConversationReceipt& r : receipts) {
        // This stage overrules the status, so even a "delivered" receipt settles nothing while its
        // outcome is unknown.
        if (r.stage == QStringLiteral("outcome_unknown")) continue;
        const QString status = r.status.toLower();
        // "accepted" settles only together with the stage "terminal_written"; "delivered" and
        // "held" settle alone. Status is compared in lower case, so "Delivered" counts, while the
        // stage must match exactly.
        const bool settles = status == QStringLiteral("delivered") || status == QStringLiteral("held")
                             || (status == QStringLiteral("accepted") && r.stage == QStringLiteral("terminal_written"));
        if (settles && r.clientEventID) settled.insert(*r.clientEventID);
    }
    // In recovery a save has to succeed before any attempt is dropped. If it fails, the method
    // returns with attempts, composer and attachments unchanged, and the same receipts can be
    // reconciled again.
    if (requiresDiskRecovery() && !settled.isEmpty()) {
        try {
            persist(true, std::nullopt, {});
        } catch (const std::exception& e) {
            reportSaveFailure(describe(e), true);
            return false;
        }
    }
    QList<SessionDraftSubmission> matched;
    for (const SessionDraftSubmission& a : std::as_const(m_attempts))
        if (settled.contains(a.requestID) && a.target == m_target) matched.append(a);
    if (matched.isEmpty()) return false;
    for (const SessionDraftSubmission& a : std::as_const(matched)) {
        // Both revision and text must match before the composer is cleared, so a draft that
        // differs from what was sent survives. One match is enough, hence the break.
        if (a.revision == revision() && a.text == m_text) {
            setText(QString());
            setNeedsLegacyReview(false);
            break;
        }
    }
    QSet<QString> sentAttachments;
    for (const SessionDraftSubmission& a : std::as_const(matched)) sentAttachments.unite(a.attachmentIDs);
    attachments.removeSent(sentAttachments);
    QList<SessionDraftSubmission> next;
    for (const SessionDraftSubmission& a : std::as_const(m_attempts))
        if (!settled.contains(a.requestID)) next.append(a);
    setAttempts(std::move(next));
    persistReportingFailure();
    return true;
}

void SessionDraftWorkspace::record(const SessionDraftSubmission& submission)
{
    if (submission.target != m_target) throw ValidationError();
    // QList shares its data until one side changes, so keeping the old list is cheap. It is put
    // back whole if the write fails.
    const QList<SessionDraftSubmission> old = m_attempts;
    QList<SessionDraftSubmission> next = m_attempts;
    next.append(submission);
    setAttempts(std::move(next));
    try {
        persist(true, std::nullopt, {});
    } catch (const std::exception& e) {
        setAttempts(old);
        reportSaveFailure(describe(e), true);
        throw;
    }
}

void SessionDraftWorkspace::pruneObsoleteAttempts(const QSet<QString>& keeping)
{
    pruneObsoleteAttempts(keeping, nullptr);
}

// The result has one flag per attempt, at the same index. An empty result means nothing has to go,
// so callers must test for it before reading flags.
QList<bool> SessionDraftWorkspace::survivingAttempts(const QSet<QString>& keeping) const
{
    const QList<SessionDraftSubmission>& all = m_attempts;
    const QUuid current = revision();
    qsizetype recordedCount = 0, outboxTotal = 0;
    bool anyStale = false;
    for (const SessionDraftSubmission& a : all) {
        if (a.sentText) {
            ++outboxTotal;
        } else {
            ++recordedCount;
            // A recorded attempt is stale once the draft's revision has moved on, unless the
            // caller asked to keep it.
            if (a.revision != current && !keeping.contains(a.requestID)) anyStale = true;
        }
    }
    // The common case removes nothing.
    if (!anyStale && recordedCount <= maximumRetainedAttempts && outboxTotal <= maximumRetainedOutbox) return {};

    QList<bool> alive(all.size(), true);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SessionDraftSubmission& a = all.at(i);
        // Outbox entries survive this pass whatever their revision; only the cap further down can
        // remove them.
        if (!(a.sentText || a.revision == current || keeping.contains(a.requestID))) alive[i] = false;
    }

    // Recorded attempts (no sent text) beyond the cap: keep the newest.
    QList<qsizetype> recorded;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (alive.at(i) && !all.at(i).sentText) recorded.append(i);
    if (recorded.size() > maximumRetainedAttempts) {
        // The swapped arguments sort newest first and undated last: none, 10:00, 11:00 becomes
        // 11:00, 10:00, none.
        std::stable_sort(recorded.begin(), recorded.end(),
                         [&all](qsizetype a, qsizetype b) { return earlier(all.at(b).createdAt, all.at(a).createdAt); });
        // Starting from the kept IDs lets them survive outside the newest ones, so the recorded
        // attempts can end above the cap.
        QSet<QString> kept = keeping;
        for (int i = 0; i < maximumRetainedAttempts; ++i) kept.insert(all.at(recorded.at(i)).requestID);
        for (qsizetype i = 0; i < all.size(); ++i)
            if (alive.at(i) && !all.at(i).sentText && !kept.contains(all.at(i).requestID)) alive[i] = false;
    }

    // Outbox entries beyond the cap: drop the oldest that are neither failed nor kept.
    qsizetype outboxCount = 0;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (alive.at(i) && all.at(i).sentText) ++outboxCount;
    if (outboxCount > maximumRetainedOutbox) {
        QList<qsizetype> candidates;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const SessionDraftSubmission& a = all.at(i);
            if (alive.at(i) && a.sentText && a.state != QStringLiteral("failed") && !keeping.contains(a.requestID))
                candidates.append(i);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&all](qsizetype a, qsizetype b) { return earlier(all.at(a).createdAt, all.at(b).createdAt); });
        // Failed and kept entries count toward the total but are not candidates. With three
        // entries over the cap and two candidates, two are dropped and the outbox stays one over.
        const qsizetype excess = std::min<qsizetype>(outboxCount - maximumRetainedOutbox, candidates.size());
        QSet<QString> drop;
        for (qsizetype i = 0; i < excess; ++i) drop.insert(all.at(candidates.at(i)).requestID);
        if (!drop.isEmpty())
            for (qsizetype i = 0; i < all.size(); ++i)
                if (alive.at(i) && drop.contains(all.at(i).requestID)) alive[i] = false;
    }
    return alive;
}

void SessionDraftWorkspace::pruneObsoleteAttempts(const QSet<QString>& keeping, RemovedAttempts* removed)
{
    // Decided on indices and removed in place: a send at the outbox cap drops
    // one entry without copying the other five hundred.
    const QList<bool> alive = survivingAttempts(keeping);
    if (alive.isEmpty() || !alive.contains(false)) return;
    const qsizetype start = m_attempts.size();
    // Going backwards keeps alive and m_attempts aligned for the indices still ahead, so each
    // index noted in removed is the original position.
    for (qsizetype i = start - 1; i >= 0; --i) {
        if (alive.at(i)) continue;
        SessionDraftSubmission taken = m_attempts.takeAt(i);
        if (removed) removed->append({i, std::move(taken)});
    }
    Q_EMIT attemptsChanged();
    Log::failure(QStringLiteral("draft attempts pruned: %1").arg(start - m_attempts.size()));
}

void SessionDraftWorkspace::restoreAttempts(const RemovedAttempts& removed)
{
    // The pairs are stored with the highest index first, so reading them in reverse inserts the
    // lowest first. Taking B and D from A B C D stores 3 and 1; B goes back at 1, then D at 3. No
    // signal is sent here, so the caller must emit it.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) m_attempts.insert(it->first, it->second);
}

} // namespace tolvane
