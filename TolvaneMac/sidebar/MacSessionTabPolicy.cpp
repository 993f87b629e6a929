/*
 * Decides when two terminal tabs count as the same one, by comparing a string key built from each
 * tab's payload. One function looks a tab up by that key and the other stores it, so a list filled
 * through remember holds one tab per key.
 */
#include "TolvaneMac/sidebar/MacSessionTabPolicy.h"

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <type_traits>

namespace tolvane::MacSessionTabPolicy {

// View-only and conversation tabs whose targets have equal ids share a key. Any further payload
// type lands in the last branch and must have a file member to compile.
QString tabKey(const SelectedTerminal& tab)
{
    return std::visit(
        [](const auto& payload) -> QString {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, LocalSession>) {
                return SessionAccessTarget{MachineID::mac(), CLIKind(payload.cli), payload.id, {}}.id();
            } else if constexpr (std::is_same_v<P, RemoteTarget>) {
                return SessionAccessTarget{payload.machine, payload.cli, payload.sessionID, {}}.id();
            } else if constexpr (std::is_same_v<P, ViewOnlyTab> || std::is_same_v<P, ConversationTab>) {
                return payload.target.id();
            } else {
                return QStringLiteral("recording/") + payload.file;
            }
        },
        tab.payload());
}

SelectedTerminal existingOrNew(const SelectedTerminal& candidate, const QList<SelectedTerminal>& tabs)
{
    const QString key = tabKey(candidate);
    for (const SelectedTerminal& tab : tabs) {
        if (tabKey(tab) == key) return tab;
    }
    return candidate;
}

void remember(const SelectedTerminal& tab, QList<SelectedTerminal>& tabs)
{
    const QString key = tabKey(tab);
    for (SelectedTerminal& existing : tabs) {
        if (tabKey(existing) == key) {
            // Replaced in place, so the tab keeps its position while its payload is updated.
            existing = tab;
            return;
        }
    }
    tabs.append(tab);
}

} // namespace tolvane::MacSessionTabPolicy
