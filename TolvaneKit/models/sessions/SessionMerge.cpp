/*
 * Collects rows in a hash keyed by CLI and id, then lists them by time. Terminal sessions must go
 * in first, because each chat session looks up the row already stored under its key and builds its
 * replacement from both.
 */
#include "TolvaneKit/models/sessions/SessionMerge.h"

#include <QtCore/QHash>

#include <algorithm>

namespace tolvane::SessionMerge {

QList<MergedSession> merge(const QList<ServerSession>& terminal, const QList<ChatSession>& chat)
{
    QHash<QString, MergedSession> rows;
    const auto keyOf = [](const QString& cli, const QString& id) { return cli + QLatin1Char('|') + id; };
    for (const ServerSession& s : terminal) {
        // An untitled session gets its id as title, which the chat loop below recognizes as a
        // placeholder.
        rows.insert(keyOf(s.cli.rawValue, s.id),
                    MergedSession{s.name, s.cli, s.id, s.title.isEmpty() ? s.id : s.title, s.attached, s.created,
                                  std::nullopt, false});
    }
    for (const ChatSession& c : chat) {
        const QString key = keyOf(c.cli, c.id);
        const auto found = rows.constFind(key);
        const MergedSession* stored = found == rows.constEnd() ? nullptr : &found.value();
        // Brings both units to seconds: 1,700,000,000,000 becomes 1,700,000,000, while
        // 1,700,000,000 stays as it is.
        const qint64 seconds = c.created > 1'000'000'000'000LL ? c.created / 1'000 : c.created;
        QString title;
        // A real stored title wins, then the chat's title, then the stored placeholder, then the
        // chat's id.
        if (stored && !stored->title.isEmpty() && stored->title != stored->sessionID) title = stored->title;
        else if (!c.title.isEmpty()) title = c.title;
        else if (stored) title = stored->title;
        else title = c.id;
        // Copies what it needs through `stored` before the insert below, which may invalidate that
        // pointer.
        MergedSession row{stored ? stored->tmuxName : std::nullopt,
                          CLIKind(c.cli),
                          c.id,
                          title,
                          stored ? stored->attached : false,
                          std::max(stored ? stored->created : 0, seconds),
                          std::nullopt,
                          false};
        rows.insert(key, std::move(row));
    }
    QList<MergedSession> out = rows.values();
    std::stable_sort(out.begin(), out.end(),
                     [](const MergedSession& a, const MergedSession& b) { return a.created > b.created; });
    return out;
}

} // namespace tolvane::SessionMerge
