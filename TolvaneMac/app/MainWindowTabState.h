#pragma once
// The main window's tabs as the window keeps them: the selected tab and the
// open tabs. Every selection, however it was made, is remembered among the
// open tabs through the tab policy (the same session keeps its slot). The
// rail writes the selection through `routed()` (a plain pick lands on the
// open tab of the same session) or `direct()`; `openExisting` selects an
// already open tab of a session. Main thread; no widgets.

#include "TolvaneMac/sidebar/MacSidebarSelectionRouting.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class MainWindowTabState : public QObject {
    Q_OBJECT
public:
    explicit MainWindowTabState(QObject* parent = nullptr);

    const std::optional<SelectedTerminal>& selected() const { return m_selected; }
    const QList<SelectedTerminal>& openTabs() const { return m_openTabs; }

    /// Selects `tab` (none clears the selection; the open tabs stay).
    void setSelected(std::optional<SelectedTerminal> tab);
    /// Drops the open tab with `key` (the selection is cleared when it was that tab).
    void closeTab(const QString& key);

    /// The selection as-is.
    TabSelectionBinding direct();
    /// The selection through the tab policy: the open tab of a session wins.
    TabSelectionBinding routed();
    /// Selects the open tab with the candidate's key; false when none is open.
    bool openExisting(const SelectedTerminal& candidate);

Q_SIGNALS:
    void selectedChanged();
    void openTabsChanged();

private:
    std::optional<SelectedTerminal> m_selected;
    QList<SelectedTerminal> m_openTabs;
};

} // namespace tolvane
