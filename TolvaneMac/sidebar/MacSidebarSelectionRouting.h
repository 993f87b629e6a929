#pragma once
// The main window's selection as the sidebar sees it: a plain pick lands on
// the already open tab of the same session (the tab policy's slot rule).

#include "TolvaneMac/sidebar/MacSessionTabPolicy.h"

#include <functional>
#include <optional>

namespace tolvane {

/// A read/write view of an optional selected tab.
struct TabSelectionBinding {
    std::function<std::optional<SelectedTerminal>()> get;
    std::function<void(std::optional<SelectedTerminal>)> set;
};

namespace MacSidebarSelectionRouting {

/// Reads pass through; a written tab is replaced by the open tab with its key
/// (`tabs` is read at the moment of the write); writing none clears the
/// selection without reading `tabs`.
TabSelectionBinding ordinary(TabSelectionBinding selection, std::function<QList<SelectedTerminal>()> tabs);

/// Selects the first open tab with the candidate's key (that tab, not the
/// candidate) and answers true; false and no change when none has it.
bool openExisting(const SelectedTerminal& candidate, const TabSelectionBinding& selection,
                  const QList<SelectedTerminal>& tabs);

} // namespace MacSidebarSelectionRouting

} // namespace tolvane
