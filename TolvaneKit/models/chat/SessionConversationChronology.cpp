/*
 * Turns the time texts of events into seconds and uses them to check, query and restore the time
 * order of an event list. Events whose time is absent or unreadable take no part in comparisons,
 * and ordered() moves them along with the dated event in front of them. Nothing is stored here:
 * the memo that memoCount() and clearMemo() reach belongs to SessionTimeText.
 */
#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tolvane::SessionConversationChronology {

std::optional<double> parseDate(QStringView text)
{
    return SessionTimeText::parseDate(text);
}

std::optional<double> seconds(const QString& text)
{
    return SessionTimeText::chronologySeconds(text);
}

std::optional<double> seconds(const SessionConversationEvent& event)
{
    if (!event.at) return std::nullopt;
    return seconds(*event.at);
}

bool isOrdered(const QList<SessionConversationEvent>& events)
{
    // Minus infinity lets the first dated event pass, whatever its time, so an empty or wholly
    // undated list counts as ordered.
    double last = -std::numeric_limits<double>::infinity();
    for (const SessionConversationEvent& e : events) {
        const auto t = seconds(e);
        if (!t) continue;
        if (*t < last) return false;
        last = *t;
    }
    return true;
}

std::optional<double> lastDatedSeconds(const QList<SessionConversationEvent>& events)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it)
        if (auto t = seconds(*it)) return t;
    return std::nullopt;
}

QList<SessionConversationEvent> ordered(const QList<SessionConversationEvent>& events)
{
    const qsizetype n = events.size();
    // Each time text is read once per call.
    std::vector<std::optional<double>> times(static_cast<size_t>(n));
    bool inOrder = true;
    double last = -std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        times[size_t(i)] = seconds(events[i]);
        if (const auto& t = times[size_t(i)]) {
            if (*t < last) inOrder = false;
            last = *t;
        }
    }
    if (inOrder) return events;

    // One dated event with the undated run behind it, moved as a block. For times [none, 5, none,
    // 3] the leading run is position 0 and the blocks are {1, 2} and {3}, so the output order is
    // 0, 3, 1, 2.
    struct Dated {
        qsizetype position;
        double time;
        qsizetype followersBegin; // first undated follower (input position)
        qsizetype followersEnd;
    };
    std::vector<Dated> dated;
    qsizetype leadingEnd = 0;
    while (leadingEnd < n && !times[size_t(leadingEnd)]) ++leadingEnd;
    for (qsizetype i = leadingEnd; i < n;) {
        Dated d{i, *times[size_t(i)], i + 1, i + 1};
        qsizetype j = i + 1;
        while (j < n && !times[size_t(j)]) ++j;
        d.followersEnd = j;
        dated.push_back(d);
        i = j;
    }
    // std::sort is not stable, so the input position breaks ties between equal times.
    std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.position < b.position;
    });
    QList<SessionConversationEvent> out;
    out.reserve(n);
    for (qsizetype i = 0; i < leadingEnd; ++i) out.append(events[i]);
    for (const Dated& d : dated) {
        out.append(events[d.position]);
        for (qsizetype k = d.followersBegin; k < d.followersEnd; ++k) out.append(events[k]);
    }
    return out;
}

qsizetype memoCount()
{
    return SessionTimeText::cachedCount();
}

void clearMemo()
{
    SessionTimeText::clearCache();
}

} // namespace tolvane::SessionConversationChronology
