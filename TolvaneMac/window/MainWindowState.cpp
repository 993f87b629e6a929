#include "TolvaneMac/window/MainWindowState.h"

#include "TolvaneMac/sidebar/MacSessionTabPolicy.h"
#include "TolvaneMac/window/MainWindowTabs.h"

namespace tolvane {

namespace {

bool sameTabs(const QList<SelectedTerminal>& a, const QList<SelectedTerminal>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id() != b[i].id() || a[i].payload().index() != b[i].payload().index()) return false;
    return true;
}

} // namespace

void MainWindowState::select(std::optional<SelectedTerminal> tab)
{
    m_selected = std::move(tab);
    if (m_selected) {
        const QList<SelectedTerminal> before = m_openTabs;
        MacSessionTabPolicy::remember(*m_selected, m_openTabs);
        if (!sameTabs(before, m_openTabs)) Q_EMIT openTabsChanged();
    }
    Q_EMIT selectedChanged();
}

void MainWindowState::closeTabs(const QStringList& targetIDs)
{
    const MainWindowTabs::ClosedTabs closed = MainWindowTabs::closeTabs(m_openTabs, m_selected, targetIDs);
    const bool tabsChanged = !sameTabs(closed.openTabs, m_openTabs);
    const bool selectionChanged = (closed.selected.has_value() != m_selected.has_value()) ||
                                  (closed.selected && closed.selected->id() != m_selected->id());
    m_openTabs = closed.openTabs;
    m_selected = closed.selected;
    if (tabsChanged) Q_EMIT openTabsChanged();
    if (selectionChanged) Q_EMIT selectedChanged();
}

void MainWindowState::showNotice(QString title, QString message)
{
    m_notice = MacSessionNotice{QUuid::createUuid(), std::move(title), std::move(message)};
    Q_EMIT sessionNoticeChanged();
}

void MainWindowState::clearNotice()
{
    if (!m_notice) return;
    m_notice.reset();
    Q_EMIT sessionNoticeChanged();
}

void MainWindowState::setPendingKill(std::optional<SessionAccessTarget> target)
{
    m_pendingKill = std::move(target);
    Q_EMIT pendingKillChanged();
}

void MainWindowState::setPendingTerminalInput(std::optional<MacPendingTerminalInput> input)
{
    if (input == m_pendingInput) return;
    m_pendingInput = std::move(input);
    Q_EMIT pendingTerminalInputChanged();
}

void MainWindowState::setHistoryTarget(std::optional<SessionConversationTarget> target)
{
    m_historyTarget = std::move(target);
    Q_EMIT historyTargetChanged();
}

void MainWindowState::setSignInTarget(std::optional<CLISignInTarget> target)
{
    m_signInTarget = std::move(target);
    Q_EMIT signInTargetChanged();
}

} // namespace tolvane
