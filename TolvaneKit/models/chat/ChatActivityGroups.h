#pragma once
// Folding of the shown events into timeline items, and the texts of activity
// groups. Pure; any thread.

#include "TolvaneKit/models/chat/ChatTimelineItem.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace tolvane::ChatActivityGroups {

/// Runs of activity (and, unless expanded, owner-turn narration) become
/// groups; receipts and audit rows inside a run stay in it.
QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration);

/// What an incremental fold keeps between two calls. The events are cut into
/// stretches at owner questions that no id links across (no reply, revision
/// or event id of one side names the other): the fold of the whole is then
/// the folds of the stretches one after the other, the last one's trailing
/// group open and the newest output of the whole never narration.
struct FoldCache {
    struct Stretch {
        QList<SessionConversationEvent> events;
        QSet<QString> keys;
        QSet<QString> narration;
        bool hasOutput = false;
        /// `items` hold the fold with the two flags below.
        bool folded = false;
        bool last = false;
        bool holdsNewestOutput = false;
        QList<ChatTimelineItem> items;
    };
    std::vector<Stretch> stretches;
    bool expandOwnerNarration = false;
    /// How many events the last call folded again (the rest were reused).
    qsizetype refolded = 0;
};

/// The same result as `fold`, reusing the stretches of the previous call
/// that are still at the head of `events`: an appended event folds its own
/// stretch only, and the window's dropped oldest events the first one.
QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration, FoldCache& cache);
/// "thinking", "bash", the first word of a tool line, or "tool".
QString toolName(const SessionConversationEvent& event);
/// "12 steps · bash 7 · read 3 · note 2 · 1m 5s".
QString label(const ChatActivityGroup& group);
/// "Working · 3 steps · Reading src/main.c".
QString workingLabel(const ChatActivityGroup& group);
/// "45s", "5m", "5m 3s", "2h", "2h 5m".
QString duration(double seconds);
/// Seconds since 1970 of a time text.
std::optional<double> date(const std::optional<QString>& text);

} // namespace tolvane::ChatActivityGroups
