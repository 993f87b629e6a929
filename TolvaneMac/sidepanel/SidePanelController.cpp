/*
 * Hooks two steps into the WindowHost's building of tabs: the header item remembers the header,
 * and the side area then places the body, gives the header's pill its toggle and records the host.
 * Both steps share m_pendingHeader, so they must run in that order for each tab.
 */
#include "TolvaneMac/sidepanel/SidePanelController.h"

#include "TolvaneKit/components/rail/SessionHeaderPill.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/views/sidepanel/RailPillButton.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sidepanel/MacSidePanel.h"
#include "TolvaneMac/window/WindowHost.h"

namespace tolvane {

SidePanelController::SidePanelController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    setObjectName(QStringLiteral("side-panel-controller"));
    host.addHeaderItem([this](const SessionHeaderPlace& place) { m_pendingHeader = place.header; });
    host.addSideArea([this](const SessionBodyPlace& place, QWidget* body) -> QWidget* {
        // Taken and cleared before the early returns, so a tab without a panel cannot leave its
        // header to be paired with the next body.
        QPointer<SessionHeaderBar> header = m_pendingHeader;
        m_pendingHeader.clear();
        if (!hasPanel(place.tab)) return body;
        QWidget* placed = MacSidePanel::place(body, place.target, MacSidePanel::windowServices(m_app, &m_host.tabs(), m_host.linkRouter()));
        RailStore* store = MacSidePanel::storeOf(body);
        if (!store) return body;
        if (header) header->shell()->pill()->setRail(new RailPillButton(store));
        // Drops the entries whose host has been deleted, so the list does not grow with each tab
        // opened.
        m_placed.removeIf([](const Placed& p) { return p.host.isNull(); });
        m_placed.append(Placed{place.tab, RailHost::find(body)});
        // The tab may have been selected before its body was built, so the new host is told its
        // state now instead of at the next change.
        followSelection();
        return placed;
    });
    connect(&host.tabs(), &MainWindowTabState::selectedChanged, this, &SidePanelController::followSelection);
}

bool SidePanelController::hasPanel(const SelectedTerminal& tab)
{
    return tab.isRemote() || std::holds_alternative<ConversationTab>(tab.payload());
}

void SidePanelController::followSelection()
{
    const std::optional<SelectedTerminal>& selected = m_host.tabs().selected();
    for (const Placed& p : m_placed)
        if (p.host) p.host->setTabActive(selected && *selected == p.tab);
}

} // namespace tolvane
