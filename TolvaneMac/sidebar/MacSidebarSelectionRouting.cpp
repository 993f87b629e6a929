/*
 * Puts the tab policy between the sidebar's picks and the window's selection, so a session that is
 * already open is selected through its existing tab.
 */
#include "TolvaneMac/sidebar/MacSidebarSelectionRouting.h"

namespace tolvane::MacSidebarSelectionRouting {

TabSelectionBinding ordinary(TabSelectionBinding selection, std::function<QList<SelectedTerminal>()> tabs)
{
    TabSelectionBinding routed;
    routed.get = selection.get;
    routed.set = [set = selection.set, tabs = std::move(tabs)](std::optional<SelectedTerminal> written) {
        if (!written) {
            set(std::nullopt);
            return;
        }
        set(MacSessionTabPolicy::existingOrNew(*written, tabs()));
    };
    return routed;
}

bool openExisting(const SelectedTerminal& candidate, const TabSelectionBinding& selection,
                  const QList<SelectedTerminal>& tabs)
{
    // Compares keys itself instead of calling existingOrNew, which hands back the candidate on a
    // miss, so the caller could not tell a miss from a hit.
    const QString key = MacSessionTabPolicy::tabKey(candidate);
    for (const SelectedTerminal& tab : tabs) {
        if (MacSessionTabPolicy::tabKey(tab) == key) {
            selection.set(tab);
            return true;
        }
    }
    return false;
}

} // namespace tolvane::MacSidebarSelectionRouting
