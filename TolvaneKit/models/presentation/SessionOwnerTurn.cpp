/*
 * Walks a conversation's events in order and decides which rows of an owner turn are narration and
 * which outputs answer one owner message. narrationPass opens a turn at an owner question, gathers
 * the rows after it in a NarrationPass and marks them when a later input or the end of the list
 * closes the turn. Alongside, it tracks replies by root, so a newer reply to the same question
 * turns the older one into narration. narrationGroupEventIDs runs that pass and must call
 * removeLastOutput after it. outputs shares the input tests but not the pass.
 */
#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"

#include <QtCore/QHash>

namespace tolvane::SessionOwnerTurn {

namespace {

enum class Origin { owner, helper };

// Groups revisions: an event r2 that revises r1 gives r1, and an event that revises nothing gives
// its own id.
QString rootOf(const SessionConversationEvent& e)
{
    return e.revisionOf ? *e.revisionOf : e.eventID;
}

bool isOutput(const SessionConversationEvent& e)
{
    return e.type == u"assistant.output";
}

bool startedNotice(const SessionConversationEvent& e)
{
    return e.helperNotice && e.helperNotice->status.toLower() == u"started";
}

// The owner test comes first, so none of the guards below can rule out an owner question. An empty
// result does not mean "no input": isInputRow may still count the row.
std::optional<Origin> inputOrigin(const SessionConversationEvent& e)
{
    if (SessionAnswerAnchorLookup::isOwnerQuestion(e)) return Origin::owner;
    if (startedNotice(e)) return std::nullopt;
    // A revision of an input is not a second input; a row that names itself in revisionOf still
    // counts.
    if (e.revisionOf && *e.revisionOf != e.eventID) return std::nullopt;
    if (e.userTurn == false) return std::nullopt;
    if (e.renderAs == QStringLiteral("activity")) return std::nullopt;
    if (e.type == u"user.message") {
        if (AgentMessageFold::info(e) || e.origin == QStringLiteral("agent") || e.origin == QStringLiteral("system"))
            return Origin::helper;
        return std::nullopt;
    }
    if (e.source == u"helper-notice" || e.helperNotice || e.source == u"helper" || e.helperReport) return Origin::helper;
    return std::nullopt;
}

struct NarrationPass {
    // Points into the caller's events, which must stay in place until closeTurn has run.
    QList<const SessionConversationEvent*> pending;
    int narrationCount = 0;
    bool inTurn = false;
    std::optional<QString> turnKey;
    std::optional<QString> lastReplyRoot;
    std::optional<QString> lastReplyID;
    bool helperPending = false;
    QSet<QString> result;

    // Marks rows only when the turn has at least 2 outputs, and spares the last output. With 3
    // outputs the counter goes 2, 1, 0, so the first two are marked. Thinking and tool rows are
    // marked wherever they stand, even after the last output. inTurn is left to the caller.
    void closeTurn()
    {
        if (narrationCount >= 2) {
            int counter = narrationCount;
            for (const SessionConversationEvent* e : pending) {
                if (isOutput(*e)) {
                    --counter;
                    if (counter > 0) result.insert(e->eventID);
                } else if (e->type == u"assistant.thinking" || e->type == u"tool.activity") {
                    result.insert(e->eventID);
                }
            }
        }
        pending.clear();
        narrationCount = 0;
    }
};

} // namespace

bool isInputRow(const SessionConversationEvent& e)
{
    if (startedNotice(e)) return false;
    if (e.userTurn == false) return false;
    if (e.renderAs == QStringLiteral("activity")) return false;
    // An output that answers an agent or the system belongs to another exchange, so it interrupts
    // the owner turn like an input.
    if (isOutput(e)) return e.replyTo && (e.replyTo->origin == u"agent" || e.replyTo->origin == u"system");
    if (e.type == u"user.message")
        return SessionAnswerAnchorLookup::isOwnerQuestion(e) || AgentMessageFold::info(e).has_value();
    return AgentMessageFold::info(e).has_value();
}

QSet<QString> narrationGroupEventIDs(const QList<SessionConversationEvent>& events)
{
    const std::span<const SessionConversationEvent> all(events.constData(), size_t(events.size()));
    QSet<QString> result = narrationPass(all);
    removeLastOutput(result, all);
    return result;
}

// Removes both the id and the root because the pass may have stored either. Without an output the
// set stays as it is.
void removeLastOutput(QSet<QString>& narration, std::span<const SessionConversationEvent> events)
{
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (isOutput(*it)) {
            narration.remove(it->eventID);
            narration.remove(rootOf(*it));
            break;
        }
    }
}

QSet<QString> narrationPass(std::span<const SessionConversationEvent> events)
{
    QHash<QString, QString> rootByID;
    rootByID.reserve(qsizetype(events.size()));
    for (const SessionConversationEvent& e : events) {
        const QString root = rootOf(e);
        // The first root seen for an id wins; revisionEventIDs only fills gaps.
        if (!e.eventID.isEmpty() && !rootByID.contains(e.eventID)) rootByID.insert(e.eventID, root);
        for (const QString& id : e.revisionEventIDs)
            if (!rootByID.contains(id)) rootByID.insert(id, root);
    }

    NarrationPass s;
    for (const SessionConversationEvent& e : events) {
        if (isOutput(e) && e.turnNarration.value_or(false)) {
            s.result.insert(e.eventID);
            s.result.insert(rootOf(e));
        }
        const auto origin = inputOrigin(e);
        if (origin == Origin::owner) {
            s.turnKey = rootOf(e);
            s.closeTurn();
            s.inTurn = true;
            s.helperPending = false;
            s.lastReplyRoot.reset();
            s.lastReplyID.reset();
            continue;
        }
        if (origin == Origin::helper) {
            // While the question has no reply yet, its key is kept so that the first reply still
            // matches it. Once a reply exists, the key is dropped and the next reply starts
            // afresh.
            if (s.turnKey && !s.lastReplyRoot) {
                s.helperPending = true;
            } else {
                s.helperPending = false;
                s.turnKey.reset();
                s.lastReplyRoot.reset();
                s.lastReplyID.reset();
            }
            if (s.narrationCount > 0) {
                s.closeTurn();
                s.inTurn = false;
            }
            continue;
        }
        // No input origin: reply tracking first.
        if (isOutput(e) && e.replyTo && e.replyTo->origin == u"owner" && !e.replyTo->eventID.isEmpty() &&
            !e.eventID.isEmpty()) {
            // A reply may name a revision of the question, so it is compared by root; an unknown
            // id stands for itself.
            const QString target = rootByID.value(e.replyTo->eventID, e.replyTo->eventID);
            if (!s.turnKey) s.turnKey = target;
            if (*s.turnKey == target) {
                const QString root = rootOf(e);
                if (!s.lastReplyRoot || *s.lastReplyRoot == root) {
                    if (s.result.contains(root)) s.result.insert(e.eventID);
                } else {
                    // A different root answers the same question: if A was the last reply and B
                    // arrives, A becomes narration.
                    s.result.insert(*s.lastReplyRoot);
                    if (s.lastReplyID && *s.lastReplyID != *s.lastReplyRoot) s.result.insert(*s.lastReplyID);
                }
                s.lastReplyRoot = root;
                s.lastReplyID = e.eventID;
            }
            // The reply the helper row was waiting for has arrived, so tracking ends here.
            if (s.helperPending && s.lastReplyRoot) {
                s.helperPending = false;
                s.turnKey.reset();
                s.lastReplyRoot.reset();
                s.lastReplyID.reset();
            }
        }
        if (isInputRow(e)) {
            if (s.narrationCount > 0) {
                s.closeTurn();
                s.inTurn = false;
            }
        } else if (s.inTurn) {
            // Without this skip, one answer and its revision would count as 2 outputs and the
            // answer would be marked.
            if (isOutput(e) && e.revisionOf && *e.revisionOf != e.eventID) continue;
            s.pending.append(&e);
            if (isOutput(e)) ++s.narrationCount;
        }
    }
    s.closeTurn();
    return s.result;
}

// An unknown owner gives an empty, open result. The next owner question closes the turn even with
// no outputs; another input closes it only after the first output.
Outputs outputs(const SessionConversationEvent& owner, const QList<SessionConversationEvent>& events,
                bool closeWhenIdle)
{
    Outputs out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].eventID == owner.eventID) {
            start = i;
            break;
        }
    }
    if (start < 0) return out;
    QHash<QString, qsizetype> positionByRoot;
    for (qsizetype i = start + 1; i < events.size(); ++i) {
        const SessionConversationEvent& e = events[i];
        if (SessionAnswerAnchorLookup::isOwnerQuestion(e)) {
            out.closed = true;
            return out;
        }
        if (isInputRow(e)) {
            if (!out.events.isEmpty()) {
                out.closed = true;
                return out;
            }
            continue;
        }
        if (isOutput(e)) {
            const QString root = rootOf(e);
            const auto it = positionByRoot.constFind(root);
            if (it != positionByRoot.cend()) {
                // A revision takes the place of the earlier version, so the order of first
                // appearance is kept.
                out.events[*it] = e;
            } else {
                positionByRoot.insert(root, out.events.size());
                out.events.append(e);
            }
        }
    }
    out.closed = closeWhenIdle && !out.events.isEmpty();
    return out;
}

} // namespace tolvane::SessionOwnerTurn
