/*
 * Walks the event list once and files what each row needs into hashes, so that a row's question
 * costs a few lookups. Ingesting carries a small state machine from slice to slice: the active
 * owner question and the root of the newest output seen since. An answer is final once a later
 * question or input row closes it; until then only the idle map holds it, as a tentative entry
 * that is taken back before more events are ingested and put in again afterwards. Receipts are
 * matched to messages by user event id or by client event id.
 */
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"

#include "TolvaneKit/models/chat/NotDeliveredCardContext.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"

#include <atomic>

namespace tolvane {

namespace {

// An event that revises nothing is its own root, so all revisions of one reply share a single id.
QString rootOf(const SessionConversationEvent& e)
{
    return e.revisionOf ? *e.revisionOf : e.eventID;
}

} // namespace

SessionConversationLookupIndex::SessionConversationLookupIndex() = default;

// Atomic, since indexes may be built on several threads at once. The first serial is 1, so 0
// belongs to no state.
qint64 SessionConversationLookupIndex::ChangeJournal::nextSerial()
{
    static std::atomic<qint64> last{0};
    return ++last;
}

// Must be paired with `endChange`; `touch` notes keys only between the two.
void SessionConversationLookupIndex::beginChange()
{
    m_changes.pending.clear();
    m_changes.recording = true;
}

// Closes the update as one step from the old serial to a new one. A step is added even when no key
// was written, so the chain from older serials stays unbroken.
void SessionConversationLookupIndex::endChange()
{
    m_changes.recording = false;
    const qint64 from = m_changes.serial;
    m_changes.serial = ChangeJournal::nextSerial();
    m_changes.steps.prepend(ChangeJournal::Step{from, m_changes.serial, std::move(m_changes.pending)});
    if (m_changes.steps.size() > journalLength) m_changes.steps.removeLast();
    m_changes.pending = {};
}

// Walks back from the newest step, uniting keys until it reaches the step that began at `serial`.
// With steps 9 to 12 and 5 to 9, asking for 5 unites both, asking for 9 takes just the first, and
// asking for 7 finds no start and returns none.
std::optional<QSet<QString>> SessionConversationLookupIndex::keysChangedSince(qint64 serial) const
{
    if (serial == m_changes.serial) return QSet<QString>();
    QSet<QString> keys;
    for (const ChangeJournal::Step& step : m_changes.steps) {
        keys.unite(step.keys);
        if (step.from == serial) return keys;
    }
    return std::nullopt;
}

// Nothing is journaled here: recording is off, and the new state starts with its own serial and no
// steps, so readers of an earlier state are told that any answer may differ.
SessionConversationLookupIndex::SessionConversationLookupIndex(const QList<SessionConversationEvent>& events)
{
    m_rootIDByID.reserve(events.size());
    ingestSlice(events, 0, events.size());
    applyTentativeIdle();
    m_eventCount = events.size();
    if (!events.isEmpty()) m_lastIndexedEvent = events.last();
}

std::optional<QString> SessionConversationLookupIndex::sendKey(const SessionConversationEvent& e)
{
    if (e.receipt && e.receipt->clientEventID) return e.receipt->clientEventID;
    return e.clientEventID;
}

// Tries the cheapest way first: nothing new, appended events, a patched last event, then a
// rebuild. Of the old events only the last one is compared; equal generations are the caller's
// word that those before it are unchanged.
void SessionConversationLookupIndex::updateIncrementally(const QList<SessionConversationEvent>& events,
                                                         std::optional<qint64> prefixGeneration,
                                                         std::optional<qint64> cachedPrefixGeneration)
{
    const qsizetype n = events.size();
    const qsizetype c = m_eventCount;
    auto rebuild = [&] {
        // The assignment replaces the counter along with everything else, so the old count is kept
        // aside and put back plus one.
        const int k = m_fullRebuildCount;
        *this = SessionConversationLookupIndex(events);
        m_fullRebuildCount = k + 1;
    };
    // The size test also keeps `events[c - 1]` below within the list.
    if (!prefixGeneration || !cachedPrefixGeneration || *prefixGeneration != *cachedPrefixGeneration || n < c)
        return rebuild();
    if (c == 0) {
        if (n == 0) return;
        // Everything is new: no journal of single keys, a state of its own.
        ingestSlice(events, 0, n);
        applyTentativeIdle();
        m_eventCount = n;
        m_lastIndexedEvent = events.last();
        m_changes = ChangeJournal();
        return;
    }
    const SessionConversationEvent& tail = events[c - 1];
    if (m_lastIndexedEvent && *m_lastIndexedEvent == tail) {
        if (n == c) return;
        beginChange();
        // The order matters: ingesting must see the idle map without the tentative entry, or a
        // provisional answer would be saved as the prior value. With question q and output a, q
        // maps to a; when b is appended, q is removed, b becomes the last output, and q then maps
        // to b.
        undoTentativeIdle();
        ingestSlice(events, c, n);
        applyTentativeIdle();
        m_eventCount = n;
        m_lastIndexedEvent = events.last();
        endChange();
        return;
    }
    if (m_lastIndexedEvent && canPatchTailEventInPlace(*m_lastIndexedEvent, tail)) {
        beginChange();
        const QString root = rootOf(tail);
        // The tail's own id is already filed and its root is unchanged, so only newly listed
        // revision ids need an entry.
        for (const QString& id : tail.revisionEventIDs)
            if (!m_rootIDByID.contains(id)) {
                m_rootIDByID.insert(id, root);
                touch(id);
            }
        // With no events after the tail the tentative answer still holds, because it names the
        // root and not the text.
        if (n > c) {
            undoTentativeIdle();
            ingestSlice(events, c, n);
            applyTentativeIdle();
        }
        m_eventCount = n;
        // Keeps the patched copy, so that the next update compares against what was seen last.
        m_lastIndexedEvent = events.last();
        endChange();
        return;
    }
    rebuild();
}

// Decides whether a changed last event can be taken over without ingesting it again. Id, type and
// root must match, and neither copy may be an input row, since those move the question state.
bool SessionConversationLookupIndex::canPatchTailEventInPlace(const SessionConversationEvent& old,
                                                              const SessionConversationEvent& updated)
{
    if (old.eventID != updated.eventID || old.type != updated.type) return false;
    // User messages and receipts are stored as whole copies in the hashes, so a change to one of
    // them needs a rebuild.
    if (old.type != u"assistant.output" && old.type != u"assistant.thinking" && old.type != u"tool.activity")
        return false;
    if (rootOf(old) != rootOf(updated)) return false;
    if (SessionOwnerTurn::isInputRow(old) || SessionOwnerTurn::isInputRow(updated)) return false;
    // Revision ids may be added but not dropped: a dropped one would keep its old entry in the
    // root map.
    for (const QString& id : old.revisionEventIDs)
        if (!updated.revisionEventIDs.contains(id)) return false;
    return true;
}

// Puts back the value the question had before, or removes the entry if it had none. Does nothing
// when no tentative entry is set, so it can be called before any slice.
void SessionConversationLookupIndex::undoTentativeIdle()
{
    if (!m_tentativeIdleRestore) return;
    touch(m_tentativeIdleRestore->questionID);
    if (m_tentativeIdleRestore->priorValue)
        m_answeredIdleByQuestionID.insert(m_tentativeIdleRestore->questionID, *m_tentativeIdleRestore->priorValue);
    else m_answeredIdleByQuestionID.remove(m_tentativeIdleRestore->questionID);
    m_tentativeIdleRestore.reset();
}

// Treats the newest output as the answer, as if the session stopped here. Only the idle map gets
// it; the active map waits for `recordAnswer`.
void SessionConversationLookupIndex::applyTentativeIdle()
{
    if (m_activeQuestionID && m_lastOutputRootID) {
        const auto it = m_answeredIdleByQuestionID.constFind(*m_activeQuestionID);
        m_tentativeIdleRestore = TentativeIdleRestore{
            *m_activeQuestionID, it != m_answeredIdleByQuestionID.cend() ? std::optional<QString>(*it) : std::nullopt};
        m_answeredIdleByQuestionID.insert(*m_activeQuestionID, *m_lastOutputRootID);
        touch(*m_activeQuestionID);
    } else {
        m_tentativeIdleRestore.reset();
    }
}

// Needs both an active question and an output root; callers test for them first, as both optionals
// are dereferenced.
void SessionConversationLookupIndex::recordAnswer()
{
    m_answeredActiveByQuestionID.insert(*m_activeQuestionID, *m_lastOutputRootID);
    m_answeredIdleByQuestionID.insert(*m_activeQuestionID, *m_lastOutputRootID);
    touch(*m_activeQuestionID);
}

// Takes events from `begin` up to but not including `end`. Slices must come in list order without
// overlap, because the question state runs on from the last slice and the stored index is the
// position in the whole list.
void SessionConversationLookupIndex::ingestSlice(const QList<SessionConversationEvent>& events, qsizetype begin,
                                                 qsizetype end)
{
    // Every write notes its key (see `keysChangedSince`).
    bool sawReceipt = false;
    for (qsizetype i = begin; i < end; ++i) {
        const SessionConversationEvent& e = events[i];
        const QString root = rootOf(e);
        // The first root filed for an id wins; later events do not move it.
        if (!m_rootIDByID.contains(e.eventID)) {
            m_rootIDByID.insert(e.eventID, root);
            touch(e.eventID);
        }
        for (const QString& id : e.revisionEventIDs)
            if (!m_rootIDByID.contains(id)) {
                m_rootIDByID.insert(id, root);
                touch(id);
            }

        if (e.type == u"user.message") {
            if (!m_userMessageByID.contains(e.eventID)) {
                m_userMessageByID.insert(e.eventID, e);
                touch(e.eventID);
            }
            if (e.clientEventID && !m_userMessageByClientID.contains(*e.clientEventID)) {
                m_userMessageByClientID.insert(*e.clientEventID, e);
                touch(*e.clientEventID);
            }
            // A message without an origin counts as the owner's.
            if (!e.origin || *e.origin == u"owner") m_latestOwnerOrNilUserMessageID = e.eventID;
        } else if (e.type == u"input.receipt") {
            const auto key = sendKey(e);
            if (key) {
                m_latestSendForReceipt.insert(*key, e.eventID);
                m_allSendReceipts.append(SendReceipt{e.eventID, *key});
                sawReceipt = true;
            }
            if (e.userEventID) {
                // Later receipts overwrite earlier ones, so the entry left is the newest in list
                // order.
                m_latestReceiptByUserID.insert(*e.userEventID, IndexedEvent{i, e});
                touch(*e.userEventID);
                if (e.receipt && e.receipt->loweredStatus() == u"held" && e.receipt->clientEventID)
                    m_latestHeldClientIDByUserID.insert(*e.userEventID, *e.receipt->clientEventID);
            } else if (key) {
                // Filed by client id only when there is no user event id; `latestFor` brings the
                // two maps together.
                m_latestReceiptWithoutUserIDByClientID.insert(*key, IndexedEvent{i, e});
                touch(*key);
            }
            if (e.receipt && e.receipt->cleared) {
                // No `touch` here, because the user event id was already noted above.
                if (e.userEventID) m_latestClearedByUserID.insert(*e.userEventID, IndexedEvent{i, e});
                if (e.receipt->clientEventID) {
                    m_latestClearedByClientID.insert(*e.receipt->clientEventID, IndexedEvent{i, e});
                    touch(*e.receipt->clientEventID);
                }
            }
        }

        if (SessionAnswerAnchorLookup::isOwnerQuestion(e)) {
            if (!m_ownerQuestionTextByID.contains(e.eventID)) {
                const QString text = e.displayContent ? *e.displayContent : e.content.value_or(QString());
                m_ownerQuestionTextByID.insert(e.eventID, SessionConversationDisplay::visibleUserContent(text));
                touch(e.eventID);
            }
            // A new question closes the one before it. If that one had no output yet, it is
            // dropped without an answer.
            if (m_activeQuestionID && m_lastOutputRootID) recordAnswer();
            m_activeQuestionID = e.eventID;
            m_seenOutputRoots.clear();
            m_lastOutputRootID.reset();
        } else if (SessionOwnerTurn::isInputRow(e)) {
            // An input row before any output leaves the question active, so a later output can
            // still answer it.
            if (m_activeQuestionID && m_lastOutputRootID) {
                recordAnswer();
                m_activeQuestionID.reset();
                m_seenOutputRoots.clear();
                m_lastOutputRootID.reset();
            }
        } else if (e.type == u"assistant.output" && m_activeQuestionID) {
            // Only the first event of a root counts as new output. After roots a and b, a revision
            // of a leaves b as the last output.
            if (!m_seenOutputRoots.contains(root)) {
                m_seenOutputRoots.insert(root);
                m_lastOutputRootID = root;
            }
        }
    }
    // A new receipt can supersede an old one from an earlier slice, so the set is built again from
    // all receipts. If r1 and then r2 report on the same send, the latest is r2 and r1 goes into
    // the set.
    if (sawReceipt) {
        m_supersededReceipts.clear();
        for (const SendReceipt& r : m_allSendReceipts)
            if (m_latestSendForReceipt.value(r.send) != r.id) m_supersededReceipts.insert(r.id);
    }
}

QString SessionConversationLookupIndex::rootID(const QString& id) const
{
    return m_rootIDByID.value(id, id);
}

bool SessionConversationLookupIndex::isOwnerQuestion(const SessionConversationEvent& event) const
{
    return m_ownerQuestionTextByID.contains(event.eventID);
}

// Looks up the root, so the id of a revision finds the text filed under the original question.
std::optional<QString> SessionConversationLookupIndex::anchorQuestionText(const QString& id) const
{
    const auto it = m_ownerQuestionTextByID.constFind(rootID(id));
    if (it == m_ownerQuestionTextByID.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> SessionConversationLookupIndex::heldClientEventID(const QString& userMessageID) const
{
    const auto it = m_latestHeldClientIDByUserID.constFind(userMessageID);
    if (it == m_latestHeldClientIDByUserID.cend()) return std::nullopt;
    return *it;
}

// An answer named by the event itself goes before the computed ones. The idle map also includes
// the tentative answer, so a question whose reply is still open has one only when the session is
// idle.
std::optional<QString> SessionConversationLookupIndex::answeredBy(const SessionConversationEvent& event,
                                                                  bool sessionIsIdle) const
{
    if (!m_ownerQuestionTextByID.contains(event.eventID)) return std::nullopt;
    if (event.answeredBy) return rootID(*event.answeredBy);
    const auto& map = sessionIsIdle ? m_answeredIdleByQuestionID : m_answeredActiveByQuestionID;
    const auto it = map.constFind(event.eventID);
    if (it == map.cend()) return std::nullopt;
    return rootID(*it);
}

// Compares list positions; either side may be null, and the result is null only when both are.
const SessionConversationLookupIndex::IndexedEvent* SessionConversationLookupIndex::newer(const IndexedEvent* a,
                                                                                          const IndexedEvent* b)
{
    if (!a) return b;
    if (!b) return a;
    return b->index > a->index ? b : a;
}

// The pointer returned points into one of the two hashes, so it holds only until that hash is next
// changed. An entry by user id at position 12 loses to one by client id at 15.
const SessionConversationLookupIndex::IndexedEvent*
SessionConversationLookupIndex::latestFor(const SessionConversationEvent& userMessage,
                                          const QHash<QString, IndexedEvent>& byUserID,
                                          const QHash<QString, IndexedEvent>& byClientID)
{
    const auto a = byUserID.constFind(userMessage.eventID);
    const IndexedEvent* byUser = a != byUserID.cend() ? &*a : nullptr;
    const IndexedEvent* byClient = nullptr;
    if (userMessage.clientEventID) {
        const auto b = byClientID.constFind(*userMessage.clientEventID);
        if (b != byClientID.cend()) byClient = &*b;
    }
    return newer(byUser, byClient);
}

std::optional<SessionDeliveryMark> SessionConversationLookupIndex::deliveryMark(const SessionConversationEvent& event) const
{
    if (event.type != u"user.message") return std::nullopt;
    const IndexedEvent* chosen = latestFor(event, m_latestReceiptByUserID, m_latestReceiptWithoutUserIDByClientID);
    if (!chosen) return std::nullopt;
    return SessionDeliveryMark::make(chosen->event);
}

// The user event id is tried first; the send key is the fallback when that id is absent or not
// indexed.
const SessionConversationEvent* SessionConversationLookupIndex::messageFor(const SessionConversationEvent& e) const
{
    if (e.userEventID) {
        const auto it = m_userMessageByID.constFind(*e.userEventID);
        if (it != m_userMessageByID.cend()) return &*it;
    }
    if (const auto key = sendKey(e)) {
        const auto it = m_userMessageByClientID.constFind(*key);
        if (it != m_userMessageByClientID.cend()) return &*it;
    }
    return nullptr;
}

std::optional<QString> SessionConversationLookupIndex::retryText(const SessionConversationEvent& event) const
{
    if (event.type != u"input.receipt" || !event.receipt || event.receipt->loweredStatus() != u"failed")
        return std::nullopt;
    const SessionConversationEvent* m = messageFor(event);
    if (!m) return std::nullopt;
    // Display content is taken whenever it is present; if it is blank there is no retry text, even
    // when `content` has some.
    const QString text = (m->displayContent ? *m->displayContent : m->content.value_or(QString())).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> SessionConversationLookupIndex::notDeliveredContext(const SessionConversationEvent& event,
                                                                           const QDateTime& now, const QLocale& locale,
                                                                           const QTimeZone& timeZone) const
{
    if (event.type != u"input.receipt" || !event.receipt || event.receipt->loweredStatus() != u"failed")
        return std::nullopt;
    // Unlike `retryText`, a missing message does not end the call: the line is then made from the
    // receipt alone.
    const SessionConversationEvent* m = messageFor(event);
    return NotDeliveredCardContext::line(event, m ? std::optional<SessionConversationEvent>(*m) : std::nullopt, now,
                                         locale, timeZone);
}

std::optional<SessionSendAgain::ClearedNote>
SessionConversationLookupIndex::clearedNote(const SessionConversationEvent& event) const
{
    if (event.type != u"user.message") return std::nullopt;
    const IndexedEvent* chosen = latestFor(event, m_latestClearedByUserID, m_latestClearedByClientID);
    // Only receipts with `cleared` set are filed in these maps; the tests guard the dereferences
    // below.
    if (!chosen || !chosen->event.receipt || !chosen->event.receipt->cleared) return std::nullopt;
    return SessionSendAgain::formatClearedNote(*chosen->event.receipt->cleared);
}

} // namespace tolvane
