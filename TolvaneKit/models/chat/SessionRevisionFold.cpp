/*
 * Splits a batch into bases and revisions, sorts the revisions, and folds each into the base that
 * its chain of revisionOf links leads to. Pending revisions join the same sort, so they take their
 * place by time, not by arrival. Revisions that reach no base go back to the caller.
 */
#include "TolvaneKit/models/chat/SessionRevisionFold.h"

#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <QtCore/QHash>

#include <algorithm>
#include <limits>

namespace tolvane::SessionRevisionFold {

// An event that names itself in revisionOf counts as a base, so a batch adds no link from an event
// to itself.
bool isRevision(const SessionConversationEvent& event)
{
    return event.revisionOf && *event.revisionOf != event.eventID;
}

Result fold(const QList<SessionConversationEvent>& events, const QList<SessionConversationEvent>& pending)
{
    QList<SessionConversationEvent> bases;
    QList<SessionConversationEvent> revisions = pending;
    for (const SessionConversationEvent& e : events) {
        if (isRevision(e)) revisions.append(e);
        else bases.append(e);
    }
    Result result;
    if (revisions.isEmpty()) {
        result.events = bases;
        return result;
    }

    // Canonical order of revisions: time, then id; undated ones first.
    std::stable_sort(revisions.begin(), revisions.end(),
                     [](const SessionConversationEvent& a, const SessionConversationEvent& b) {
                         const double ta = SessionConversationChronology::seconds(a).value_or(
                             -std::numeric_limits<double>::infinity());
                         const double tb = SessionConversationChronology::seconds(b).value_or(
                             -std::numeric_limits<double>::infinity());
                         if (ta != tb) return ta < tb;
                         return a.eventID < b.eventID;
                     });
    // A revision of a revision is a revision of that revision's base.
    QHash<QString, QString> revisionTarget;
    // Reads revisionOf without a check, so pending may hold only events that have one.
    for (const SessionConversationEvent& r : revisions) revisionTarget.insert(r.eventID, *r.revisionOf);
    auto rootOf = [&](QString id) {
        // With r2 revising r1 and r1 revising b, r2 leads to b. The limit of 64 steps ends the
        // walk when links form a circle.
        for (int guard = 0; guard < 64 && revisionTarget.contains(id); ++guard) id = revisionTarget.value(id);
        return id;
    };
    QHash<QString, qsizetype> baseIndex;
    for (qsizetype i = 0; i < bases.size(); ++i) {
        baseIndex.insert(bases[i].eventID, i);
        // Ids folded in earlier also lead to their base, so a new revision of an old revision
        // still finds it. An id that is already indexed keeps its first position.
        for (const QString& id : bases[i].revisionEventIDs)
            if (!baseIndex.contains(id)) baseIndex.insert(id, i);
    }
    for (const SessionConversationEvent& r : revisions) {
        const QString root = rootOf(r.eventID);
        const auto it = baseIndex.constFind(root);
        if (it == baseIndex.cend()) {
            result.pending.append(r);
            continue;
        }
        SessionConversationEvent& base = bases[*it];
        if (base.revisionEventIDs.contains(r.eventID)) continue; // already folded
        base = r.folded(base);
        baseIndex.insert(r.eventID, *it);
    }
    result.events = bases;
    return result;
}

} // namespace tolvane::SessionRevisionFold
