/*
 * Holds the signed-in window's state and signals its changes. The setters here store first and
 * emit afterwards, so a listener reads the new values; where both the tabs and the selection
 * change, openTabsChanged comes before selectedChanged. Tabs are compared by id, so other
 * differences in an entry raise no signal. The rail reaches the selection through bindings that
 * read it here and write it through setSelected.
 */
#include "TolvaneMac/app/MainWindowTabState.h"

#include "TolvaneMac/window/MainWindowTabs.h"

#include <QtCore/QPointer>

namespace tolvane {

MainWindowTabState::MainWindowTabState(QObject* parent) : QObject(parent) {}

void MainWindowTabState::setSelected(std::optional<SelectedTerminal> tab)
{
    const bool same = tab.has_value() == m_selected.has_value() && (!tab || tab->id() == m_selected->id());
    m_selected = std::move(tab);
    // The selection observer: every selected tab takes its slot among the open tabs.
    if (m_selected) {
        const QList<SelectedTerminal> before = m_openTabs;
        MacSessionTabPolicy::remember(*m_selected, m_openTabs);
        bool changed = before.size() != m_openTabs.size();
        // Compares ids only when the sizes are equal, so the same index is valid in both lists;
        // the loop stops at the first id that differs.
        for (qsizetype i = 0; !changed && i < before.size(); ++i) changed = before.at(i).id() != m_openTabs.at(i).id();
        if (changed) Q_EMIT openTabsChanged();
    }
    if (!same) Q_EMIT selectedChanged();
}

void MainWindowTabState::closeTab(const QString& key)
{
    const qsizetype removed = m_openTabs.removeIf(
        [&key](const SelectedTerminal& tab) { return MacSessionTabPolicy::tabKey(tab) == key; });
    if (removed == 0) return;
    Q_EMIT openTabsChanged();
    if (m_selected && MacSessionTabPolicy::tabKey(*m_selected) == key) {
        // Unlike closeTabs, closing the selected tab here leaves nothing selected instead of
        // moving on to another.
        m_selected.reset();
        Q_EMIT selectedChanged();
    }
}

void MainWindowTabState::closeTabs(const QStringList& targetIDs)
{
    const MainWindowTabs::ClosedTabs closed = MainWindowTabs::closeTabs(m_openTabs, m_selected, targetIDs);
    // Going from three tabs to two already counts as a change by size, which also keeps the loop
    // from reading past the end of the shorter list.
    bool tabsChanged = closed.openTabs.size() != m_openTabs.size();
    for (qsizetype i = 0; !tabsChanged && i < m_openTabs.size(); ++i) tabsChanged = closed.openTabs.at(i).id() != m_openTabs.at(i).id();
    const bool selectionChanged = (closed.selected.has_value() != m_selected.has_value()) ||
                                  (closed.selected && closed.selected->id() != m_selected->id());
    m_openTabs = closed.openTabs;
    m_selected = closed.selected;
    if (tabsChanged) Q_EMIT openTabsChanged();
    if (selectionChanged) Q_EMIT selectedChanged();
}

void MainWindowTabState::showNotice(QString title, QString message)
{
    m_notice = MacSessionNotice{QUuid::createUuid(), std::move(title), std::move(message)};
    Q_EMIT sessionNoticeChanged();
}

void MainWindowTabState::clearNotice()
{
    if (!m_notice) return;
    m_notice.reset();
    Q_EMIT sessionNoticeChanged();
}

void MainWindowTabState::setPendingKill(std::optional<SessionAccessTarget> target)
{
    // Emits even when the same target is set again, unlike the pending input below, which compares
    // first.
    m_pendingKill = std::move(target);
    Q_EMIT pendingKillChanged();
}

void MainWindowTabState::setPendingTerminalInput(std::optional<MacPendingTerminalInput> input)
{
    if (input == m_pendingInput) return;
    m_pendingInput = std::move(input);
    Q_EMIT pendingTerminalInputChanged();
}

void MainWindowTabState::setHistoryTarget(std::optional<SessionConversationTarget> target)
{
    m_historyTarget = std::move(target);
    Q_EMIT historyTargetChanged();
}

void MainWindowTabState::setSignInTarget(std::optional<CLISignInTarget> target)
{
    m_signInTarget = std::move(target);
    Q_EMIT signInTargetChanged();
}

TabSelectionBinding MainWindowTabState::direct()
{
    // The binding can be kept longer than this object, which goes at sign-out. The guarded pointer
    // then turns the getter into an empty selection and the setter into a no-op.
    QPointer<MainWindowTabState> self(this);
    return TabSelectionBinding{[self]() -> std::optional<SelectedTerminal> {
                                   return self ? self->m_selected : std::nullopt;
                               },
                               [self](std::optional<SelectedTerminal> tab) {
                                   if (self) self->setSelected(std::move(tab));
                               }};
}

TabSelectionBinding MainWindowTabState::routed()
{
    QPointer<MainWindowTabState> self(this);
    // The tabs are passed as a function, not as a copy, so a binding made earlier still sees tabs
    // opened later.
    return MacSidebarSelectionRouting::ordinary(direct(), [self] {
        return self ? self->m_openTabs : QList<SelectedTerminal>{};
    });
}

bool MainWindowTabState::openExisting(const SelectedTerminal& candidate)
{
    return MacSidebarSelectionRouting::openExisting(candidate, direct(), m_openTabs);
}

} // namespace tolvane
