/*
 * Tracks, per session, whether the turn begun by the owner's latest message has ended, and from
 * that decides if Stop is offered. Recorded readings update a table of windows, each tied to one
 * send; the display query reads that table but never changes it. A second table remembers the
 * latest send per event-list revision, which spares recording a scan of the whole list. Both
 * tables live for the whole process and are trimmed as readings are recorded.
 */
#include "TolvaneKit/models/chat/SessionChatStopWindow.h"

#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <QtCore/QHash>


namespace tolvane::SessionChatStopWindow {

namespace {

struct WindowState {
    QString sendID;
    bool sawWorking = false;
    bool ended = false;
    QDateTime lastReadingAt; // invalid: the distant past
};

struct CachedSend {
    qint64 revision = 0;
    std::optional<Send> send;
    QDateTime lastUsedAt; // invalid: never used by a reading
};

QHash<QString, WindowState>& states()
{
    static QHash<QString, WindowState> table;
    return table;
}

QHash<QString, CachedSend>& sendCache()
{
    static QHash<QString, CachedSend> table;
    return table;
}

double secondsOf(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

bool isAfter(const QDateTime& a, const QDateTime& b)
{
    // An invalid date is the distant past.
    if (!a.isValid()) return false;
    if (!b.isValid()) return true;
    return a > b;
}

// Ages are measured against the reading's time, not the system clock. An entry aged exactly 120
// seconds goes, and so does one with an invalid time, such as a cached send that no reading has
// used yet.
void prune(const QDateTime& at)
{
    auto recent = [&](const QDateTime& t) { return t.isValid() && secondsBetween(t, at) < windowSeconds; };
    for (auto it = states().begin(); it != states().end();) {
        if (recent(it->lastReadingAt)) ++it;
        else it = states().erase(it);
    }
    for (auto it = sendCache().begin(); it != sendCache().end();) {
        if (recent(it->lastUsedAt)) ++it;
        else it = sendCache().erase(it);
    }
}

} // namespace

std::optional<Send> latestSend(const QList<SessionConversationEvent>& events)
{
    std::optional<Send> best;
    double bestTime = 0;
    for (const SessionConversationEvent& e : events) {
        if (e.type != u"user.message" || !e.at || e.origin == QStringLiteral("agent")) continue;
        const auto t = SessionConversationChronology::seconds(*e.at);
        if (!t) continue;
        // The strict comparison keeps the first of several sends with equal times.
        if (!best || *t > bestTime) {
            bestTime = *t;
            best = Send{e.eventID, *t};
        }
    }
    return best;
}

// Leaves the last-used time alone, since only a reading counts as use.
void cacheLatestSend(const SessionConversationTarget& session, qint64 revision, const std::optional<Send>& send)
{
    CachedSend& entry = sendCache()[session.workspaceKey()];
    entry.revision = revision;
    entry.send = send;
}

void recordActivity(const SessionConversationTarget& session, const QList<SessionConversationEvent>& events,
                    SessionChatActivity::State state, const QDateTime& at)
{
    recordActivity(session, events, std::nullopt, state, at);
}

void recordActivity(const SessionConversationTarget& session, const QList<SessionConversationEvent>& events,
                    std::optional<qint64> revision, SessionChatActivity::State state, const QDateTime& at)
{
    if (!at.isValid()) return;
    const QString key = session.workspaceKey();
    std::optional<Send> send;
    if (revision) {
        auto it = sendCache().find(key);
        // The cached send holds only for the same revision; another one forces a new scan and
        // replaces the entry. A cached "no send" is a valid hit too.
        if (it != sendCache().end() && it->revision == *revision) {
            send = it->send;
        } else {
            send = latestSend(events);
            it = sendCache().insert(key, CachedSend{*revision, send, QDateTime()});
        }
        it->lastUsedAt = at;
    } else {
        send = latestSend(events);
    }
    // A reading taken before the send says nothing about the turn it started.
    if (!send || secondsOf(at) < send->at) return;

    auto found = states().constFind(key);
    WindowState window = found != states().cend() ? *found : WindowState{send->id, false, false, QDateTime()};
    // A newer send starts a fresh window, so the end of the previous turn does not hide Stop for
    // this one.
    if (window.sendID != send->id) window = WindowState{send->id, false, false, QDateTime()};
    // Readings that arrive late or repeat a time are dropped, so an old `idle` cannot end a turn
    // after a newer `working`.
    if (!isAfter(at, window.lastReadingAt)) return;

    if (state == SessionChatActivity::State::idle) {
        // An early `idle` may still describe the time before the agent picked up the message. For
        // a send at 1000, `idle` at 1003 ends the turn only if `working` was seen before; at 1005
        // it ends it regardless.
        if (window.sawWorking || secondsOf(at) - send->at >= 5) window.ended = true;
    } else if (state == SessionChatActivity::State::working) {
        window.sawWorking = true;
    }
    window.lastReadingAt = at;
    states().insert(key, window);
    prune(at);
}

bool shouldShow(bool working, const QList<SessionConversationEvent>& events, const SessionConversationTarget& session,
                const QDateTime& now)
{
    if (working) return true;
    const auto send = latestSend(events);
    if (!send || !now.isValid()) return false;
    const double d = secondsOf(now) - send->at;
    // A send dated after `now` gives a negative age and shows nothing; at exactly 120 seconds the
    // offer lapses.
    if (!(d >= 0 && d < windowSeconds)) return false;
    const double sendSeconds = send->at;
    for (const SessionConversationEvent& e : events) {
        if (e.type != u"assistant.output" || !e.at) continue;
        const auto t = SessionConversationChronology::seconds(*e.at);
        // Only output later than the send counts as its answer; output with an equal or unreadable
        // time does not.
        if (t && *t > sendSeconds) return false;
    }
    const auto it = states().constFind(session.workspaceKey());
    // With no window for this very send, no reading has shown the turn's end, so Stop stays on
    // offer.
    if (it == states().cend() || it->sendID != send->id) return true;
    return !it->ended;
}

qsizetype windowCount()
{
    return states().size();
}

qsizetype sendCacheCount()
{
    return sendCache().size();
}

void reset()
{
    states().clear();
    sendCache().clear();
}

} // namespace tolvane::SessionChatStopWindow
