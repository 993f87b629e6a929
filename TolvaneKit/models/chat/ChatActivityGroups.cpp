/*
 * Turns a transcript's events into timeline items, gathering each unbroken run of thinking, tool
 * activity and narration into one group, and writes the texts of its chip. The plain fold does
 * this in one pass over the whole list. The cached fold works on stretches, parts cut at owner
 * questions that no id links across, so that earlier parts of a growing list can keep their items.
 * It reuses a stretch only while its events and its place in the list allow it, and otherwise does
 * a full fold, which replaces the whole cache.
 */
#include "TolvaneKit/models/chat/ChatActivityGroups.h"

#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"
#include "TolvaneKit/models/presentation/SessionProviderActivity.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <span>

namespace tolvane {

namespace {

bool isActivityEvent(const SessionConversationEvent& e)
{
    return e.type == u"assistant.thinking" || e.type == u"tool.activity";
}

bool isGroupReceipt(const SessionConversationEvent& e)
{
    return e.type == u"input.receipt" || e.type.startsWith(u"audit");
}

void sortCounts(QList<QPair<QString, qsizetype>>& counts)
{
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        // Ties need the name as a second key, since std::sort does not keep equal elements in
        // order and the label could otherwise change between calls.
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
}

QString stepPart(const ChatActivityGroup& g)
{
    return QString::number(g.stepCount()) + (g.stepCount() == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

} // namespace

const QString& ChatTimelineItem::id() const
{
    if (const auto* e = eventValue()) return e->eventID;
    // Relies on the item holding either an event or a group, and on the group having at least one
    // event.
    return groupValue()->id();
}

qsizetype ChatActivityGroup::toolStepCount() const
{
    // Thinking counts here too; narration inside the group is left to noteCount.
    return std::count_if(events.cbegin(), events.cend(), isActivityEvent);
}

qsizetype ChatActivityGroup::noteCount() const
{
    return std::count_if(events.cbegin(), events.cend(),
                         [](const SessionConversationEvent& e) { return e.type == u"assistant.output"; });
}

QString ChatActivityGroup::latestPreview() const
{
    return SessionProviderActivity::preview(latest());
}

std::optional<double> ChatActivityGroup::startedAt() const
{
    return ChatActivityGroups::date(events.first().at);
}

std::optional<double> ChatActivityGroup::endedAt() const
{
    return ChatActivityGroups::date(events.last().at);
}

std::optional<double> ChatActivityGroup::elapsed() const
{
    const auto start = startedAt();
    const auto end = endedAt();
    if (!start || !end) return std::nullopt;
    // Events whose times run backwards give 0 instead of a negative length.
    return std::max(0.0, *end - *start);
}

QList<QPair<QString, qsizetype>> ChatActivityGroup::toolCounts() const
{
    QHash<QString, qsizetype> counts;
    QStringList order;
    for (const SessionConversationEvent& e : events) {
        if (!isActivityEvent(e)) continue;
        const QString name = ChatActivityGroups::toolName(e);
        if (!counts.contains(name)) order << name;
        ++counts[name];
    }
    QList<QPair<QString, qsizetype>> out;
    for (const QString& name : order) out.append({name, counts.value(name)});
    sortCounts(out);
    return out;
}

namespace ChatActivityGroups {

std::optional<double> date(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    return SessionConversationChronology::seconds(*text);
}

namespace {

using EventSpan = std::span<const SessionConversationEvent>;
using Stretch = FoldCache::Stretch;

// The span only points into the list, so the list must outlive it and stay unchanged while it is
// in use.
EventSpan spanOf(const QList<SessionConversationEvent>& events)
{
    return EventSpan(events.constData(), size_t(events.size()));
}

bool isOutputEvent(const SessionConversationEvent& e)
{
    return e.type == u"assistant.output";
}

/// Every id an event is known by or names: its id, the event it revises, the
/// ids its revisions had and the message it replies to.
template <class F> void forEachLinkedID(const SessionConversationEvent& e, F&& f)
{
    f(e.eventID);
    if (e.revisionOf) f(*e.revisionOf);
    for (const QString& id : e.revisionEventIDs) f(id);
    if (e.replyTo) f(e.replyTo->eventID);
}

// Keeps at most one group open while walking the events. Thinking, tool activity, receipt, plain
// output, receipt becomes a group of two steps holding the first receipt, then the output and the
// second receipt as rows of their own. Narration is whatever the caller's set names, so the same
// walk serves a whole list and a single stretch.
QList<ChatTimelineItem> foldWith(EventSpan events, const QSet<QString>& narration, bool expandOwnerNarration,
                                 bool trailing)
{
    QList<ChatTimelineItem> out;
    out.reserve(qsizetype(events.size()));
    ChatActivityGroup open;
    auto closeGroup = [&](bool isTrailing) {
        if (open.events.isEmpty()) return;
        open.isTrailing = isTrailing;
        out.append(ChatTimelineItem::group(std::move(open)));
        // The moved-from group is replaced by a new one, so the next run starts with no events or
        // receipts left over.
        open = ChatActivityGroup();
    };
    for (const SessionConversationEvent& e : events) {
        const bool isNarration = narration.contains(e.eventID);
        if (expandOwnerNarration && isNarration) {
            closeGroup(false);
            out.append(ChatTimelineItem::event(e));
        } else if (isActivityEvent(e) || isNarration) {
            open.events.append(e);
        } else if (!open.events.isEmpty()) {
            // A receipt does not end the run; it is kept beside the steps and not counted as one.
            // With no group open it becomes an ordinary row.
            if (isGroupReceipt(e)) {
                open.receipts.append(e);
            } else {
                closeGroup(false);
                out.append(ChatTimelineItem::event(e));
            }
        } else {
            out.append(ChatTimelineItem::event(e));
        }
    }
    // Only a group still open at the end can be trailing. If an ordinary row came last, there is
    // none.
    closeGroup(trailing);
    return out;
}

Stretch makeStretch(EventSpan events)
{
    Stretch stretch;
    stretch.events = QList<SessionConversationEvent>(events.begin(), events.end());
    for (const SessionConversationEvent& e : events) {
        forEachLinkedID(e, [&](const QString& id) { stretch.keys.insert(id); });
        stretch.hasOutput = stretch.hasOutput || isOutputEvent(e);
    }
    // The pass is stored without the exception for the newest output, because which stretch holds
    // that output can change as events arrive. finishStretch applies the exception.
    stretch.narration = SessionOwnerTurn::narrationPass(events);
    return stretch;
}

/// Folds a stretch as the last one or not, holding the newest output of the
/// whole list or not.
void finishStretch(Stretch& stretch, bool last, bool holdsNewestOutput, bool expandOwnerNarration)
{
    // Works on a copy, so that the stored set still serves when the stretch is folded again with
    // other flags.
    QSet<QString> narration = stretch.narration;
    if (holdsNewestOutput) SessionOwnerTurn::removeLastOutput(narration, spanOf(stretch.events));
    stretch.items = foldWith(spanOf(stretch.events), narration, expandOwnerNarration, last);
    stretch.folded = true;
    stretch.last = last;
    stretch.holdsNewestOutput = holdsNewestOutput;
}

/// Cuts events into stretches before owner questions that no id links
/// across. A stretch whose first event would be narration joins the one
/// before (narration would join the group open before it).
std::vector<Stretch> cutIntoStretches(EventSpan events)
{
    const qsizetype count = qsizetype(events.size());
    // A cut before event c is blocked when an id occurs before c and at or after it.
    std::vector<int> blocked(size_t(count) + 1, 0);
    QHash<QString, qsizetype> firstAt;
    firstAt.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        forEachLinkedID(events[size_t(i)], [&](const QString& id) {
            const auto it = firstAt.constFind(id);
            if (it == firstAt.constEnd()) {
                firstAt.insert(id, i);
            } else if (*it < i) {
                // Marks the range of blocked cuts by its two ends, which the running sum below
                // turns into a count per position. An id first seen at event 1 and again at 3 adds
                // one at 2 and takes it off at 4, so cuts before events 2 and 3 are blocked and a
                // cut before 4 is free. Only the first place of an id is kept, so its last use
                // sets how far the range reaches. An id repeated within one event blocks nothing.
                ++blocked[size_t(*it + 1)];
                --blocked[size_t(i + 1)];
            }
        });
    }
    // The first stretch starts at the first event whatever that is, since a window may open in the
    // middle of an answer.
    std::vector<qsizetype> starts{0};
    int open = 0;
    for (qsizetype c = 1; c < count; ++c) {
        open += blocked[size_t(c)];
        if (open == 0 && SessionAnswerAnchorLookup::isOwnerQuestion(events[size_t(c)])) starts.push_back(c);
    }
    std::vector<Stretch> out;
    for (size_t k = 0; k < starts.size() && count > 0; ++k) {
        const qsizetype begin = starts[k];
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : count;
        Stretch stretch = makeStretch(events.subspan(size_t(begin), size_t(end - begin)));
        if (!out.empty() && stretch.narration.contains(stretch.events.first().eventID)) {
            // The stretch before ends where this one begins, so its size leads back to its start:
            // with begin 12 and 5 events, the joined stretch starts at 7. It is built anew because
            // narration is worked out over a stretch as a whole.
            const qsizetype mergedBegin = begin - out.back().events.size();
            out.back() = makeStretch(events.subspan(size_t(mergedBegin), size_t(end - mergedBegin)));
            continue;
        }
        out.push_back(std::move(stretch));
    }
    return out;
}

/// Folds the stretches not folded yet or folded with other flags, and joins their items.
QList<ChatTimelineItem> joinStretches(FoldCache& cache)
{
    // Stays -1 when no stretch has an output, and then none is treated as holding the newest.
    qsizetype newest = -1;
    for (qsizetype k = qsizetype(cache.stretches.size()) - 1; k >= 0; --k) {
        if (cache.stretches[size_t(k)].hasOutput) {
            newest = k;
            break;
        }
    }
    cache.refolded = 0;
    qsizetype total = 0;
    for (size_t k = 0; k < cache.stretches.size(); ++k) {
        Stretch& stretch = cache.stretches[k];
        const bool last = k + 1 == cache.stretches.size();
        const bool holds = qsizetype(k) == newest;
        // A stretch with unchanged events may still need folding. When a new output arrives in a
        // later stretch, the one that held the newest output before loses its exception, and a
        // stretch that becomes or stops being the last changes whether its open group is trailing.
        if (!stretch.folded || stretch.last != last || stretch.holdsNewestOutput != holds) {
            finishStretch(stretch, last, holds, cache.expandOwnerNarration);
            cache.refolded += stretch.events.size();
        }
        total += stretch.items.size();
    }
    QList<ChatTimelineItem> out;
    out.reserve(total);
    for (const Stretch& stretch : cache.stretches) out.append(stretch.items);
    return out;
}

QList<ChatTimelineItem> foldAll(const QList<SessionConversationEvent>& events, bool expandOwnerNarration,
                                FoldCache& cache)
{
    cache.stretches = cutIntoStretches(spanOf(events));
    cache.expandOwnerNarration = expandOwnerNarration;
    return joinStretches(cache);
}

} // namespace

QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration)
{
    // Here narration is worked out over the whole list at once, and the end of the list is the
    // trailing end.
    return foldWith(spanOf(events), SessionOwnerTurn::narrationGroupEventIDs(events), expandOwnerNarration, true);
}

// Finds where the new list begins in the cached one, checks the stretches from there up to the
// last cached one, and cuts only the remaining tail afresh. Wherever the old cuts might no longer
// hold, it gives up and folds everything. The cache is changed during the call, so two calls must
// not share one at the same time.
QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration, FoldCache& cache)
{
    // The narration setting affects the items but is not among the flags joinStretches compares,
    // so a change of it has to discard every stretch.
    if (cache.stretches.empty() || cache.expandOwnerNarration != expandOwnerNarration || events.isEmpty())
        return foldAll(events, expandOwnerNarration, cache);

    // Where the new list starts among the cached stretches: the window drops
    // its oldest events as new ones arrive.
    const QString& firstID = events.first().eventID;
    size_t startStretch = cache.stretches.size();
    qsizetype startOffset = -1;
    for (size_t k = 0; k < cache.stretches.size() && startOffset < 0; ++k) {
        const QList<SessionConversationEvent>& cached = cache.stretches[k].events;
        for (qsizetype j = 0; j < cached.size(); ++j) {
            if (cached[j].eventID == firstID) {
                startStretch = k;
                startOffset = j;
                break;
            }
        }
    }
    if (startOffset < 0) return foldAll(events, expandOwnerNarration, cache);

    // Every stretch but the last must hold the same events as before; the
    // last one is cut and folded again with whatever arrived after it.
    const EventSpan all = spanOf(events);
    std::vector<Stretch> kept;
    qsizetype position = 0;
    const size_t lastCached = cache.stretches.size() - 1;
    // Suppose the cached stretches have 3, 4 and 2 events and the new list begins at the second
    // event. The first then gives 2 events and the second 4, and the tail starts at position 6. If
    // the list begins in the last cached stretch, the loop does not run and the whole list is the
    // tail.
    for (size_t k = startStretch; k < lastCached; ++k) {
        Stretch& stretch = cache.stretches[k];
        const qsizetype from = k == startStretch ? startOffset : 0;
        const qsizetype length = stretch.events.size() - from;
        // The new list ends inside a stretch that used to be complete, so the old cut no longer
        // fits.
        if (position + length > events.size()) return foldAll(events, expandOwnerNarration, cache);
        // Events are compared themselves and not by id alone, so that a changed event under the
        // same id is noticed.
        for (qsizetype j = 0; j < length; ++j)
            if (!(events[position + j] == stretch.events[from + j])) return foldAll(events, expandOwnerNarration, cache);
        // Its ids and narration must come from the remaining events only, so the old values cannot
        // be kept.
        if (from > 0) {
            // The first stretch lost its oldest events: folded again.
            kept.push_back(makeStretch(all.subspan(size_t(position), size_t(length))));
        } else {
            // Taken over as it is (a full fold that may still follow starts afresh).
            kept.push_back(std::move(stretch));
        }
        position += length;
    }

    const EventSpan tail = all.subspan(size_t(position));
    if (position > 0 && !tail.empty()) {
        // The tail starts a stretch: an owner question no id links to the stretches before.
        if (!SessionAnswerAnchorLookup::isOwnerQuestion(tail.front())) return foldAll(events, expandOwnerNarration, cache);
        bool linked = false;
        // This is the rule cutIntoStretches keeps, checked here across the border it cannot see
        // when given the tail alone. A reply in the tail to a message in a kept stretch is enough
        // to force a full fold.
        for (const SessionConversationEvent& e : tail) {
            forEachLinkedID(e, [&](const QString& id) {
                for (const Stretch& stretch : kept) linked = linked || stretch.keys.contains(id);
            });
            if (linked) return foldAll(events, expandOwnerNarration, cache);
        }
    }
    std::vector<Stretch> fresh = cutIntoStretches(tail);
    // Leading narration would have to join the group at the end of the last kept stretch, and that
    // joining is done only by a full cut.
    if (position > 0 && !fresh.empty() && fresh.front().narration.contains(fresh.front().events.first().eventID))
        return foldAll(events, expandOwnerNarration, cache);
    cache.stretches = std::move(kept);
    for (Stretch& stretch : fresh) cache.stretches.push_back(std::move(stretch));
    return joinStretches(cache);
}

// Guesses a tool's name from the first line of its text. A leading "$" means bash, and "Read ·
// notes" gives "read". "Running the tests" has spaces in it and so falls back to "tool", as does a
// name of more than 24 characters.
QString toolName(const SessionConversationEvent& e)
{
    if (e.type == u"assistant.thinking") return QStringLiteral("thinking");
    const QString text = SessionConversationDisplay::sanitizeActivityFull(e.content.value_or(QString()));
    if (text.startsWith(QLatin1Char('$'))) return QStringLiteral("bash");
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' && text[end] != QChar(0x2028) &&
           text[end] != QChar(0x2029) && text[end] != QChar(0x85) && text[end] != QChar(0x0B) && text[end] != QChar(0x0C))
        ++end;
    const QString firstLine = text.left(end);
    const qsizetype sep = firstLine.indexOf(QStringLiteral(" · "));
    // Without a separator the whole first line is tried as the name.
    const QString piece = (sep >= 0 ? firstLine.left(sep) : firstLine).toLower();
    if (piece.isEmpty() || piece.size() > 24) return QStringLiteral("tool");
    for (QChar c : piece) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return QStringLiteral("tool");
    }
    return piece == u"codemode" ? QStringLiteral("code") : piece;
}

QString label(const ChatActivityGroup& group)
{
    QStringList parts{stepPart(group)};
    QList<QPair<QString, qsizetype>> counts = group.toolCounts();
    // Notes compete with the tools for the three places, so the list is sorted again after they
    // are added. 12 steps over 75 seconds, with 5 bash, 4 read, 2 notes and 1 edit, give "12 steps
    // · bash 5 · read 4 · note 2 · 1m 15s".
    if (const qsizetype notes = group.noteCount(); notes > 0) counts.append({QStringLiteral("note"), notes});
    sortCounts(counts);
    for (qsizetype i = 0; i < counts.size() && i < 3; ++i)
        parts << counts[i].first + QLatin1Char(' ') + QString::number(counts[i].second);
    // Rounded down first, so 1.9 seconds counts as 1 and is left out.
    if (const auto elapsed = group.elapsed(); elapsed && std::floor(*elapsed) >= 2) parts << duration(*elapsed);
    return parts.join(QStringLiteral(" · "));
}

QString workingLabel(const ChatActivityGroup& group)
{
    QString line = QStringLiteral("Working · ") + stepPart(group);
    const QString preview = group.latestPreview();
    // The preview is cut at 60 characters with no ellipsis added here, and an empty one leaves out
    // its separator too.
    if (!preview.isEmpty()) line += QStringLiteral(" · ") + GraphemeText::prefix(preview, 60);
    return line;
}

QString duration(double seconds)
{
    // Out-of-range values never reach the integer cast: clamped as the working
    // indicator clamps its elapsed time.
    qint64 s = 0;
    // A value that is not finite or not above zero stays at 0 and reads "0s".
    if (std::isfinite(seconds) && seconds > 0) s = seconds >= 9e15 ? qint64(9e15) : qint64(std::floor(seconds));
    if (s <= 59) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) {
        QString out = QString::number(s / 60) + QLatin1Char('m');
        // Whole minutes stand alone: 120 gives "2m" and 125 gives "2m 5s".
        if (s % 60 != 0) out += QLatin1Char(' ') + QString::number(s % 60) + QLatin1Char('s');
        return out;
    }
    QString out = QString::number(s / 3600) + QLatin1Char('h');
    // From an hour on, seconds are dropped: 3725 gives "1h 2m", and 3659 gives just "1h".
    if (s % 3600 >= 60) out += QLatin1Char(' ') + QString::number((s % 3600) / 60) + QLatin1Char('m');
    return out;
}

} // namespace ChatActivityGroups

} // namespace tolvane
