#pragma once
// The main window's state: the selected tab and the open tabs, the notice on
// screen, the kill waiting for confirmation and the kill running, the text
// waiting for a remote terminal, and the history and sign-in targets of their
// sheets. Every selection, however it was made, is remembered among the open
// tabs through the tab policy (the same session keeps its slot); only
// `closeTabs` (a killed session) and `closeTab` remove tabs. The rail writes
// the selection through `routed()` (a plain pick lands on the open tab of the
// same session) or `direct()`; `openExisting` selects an already open tab of
// a session. Lives as long as the window's signed-in content; main thread; no
// widgets.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/sidebar/MacSidebarSelectionRouting.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

/// A short notice of the main window, shown as an alert; a new one replaces it.
struct MacSessionNotice {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
};

/// Text waiting to be typed into the tab whose id is `destinationID`.
struct MacPendingTerminalInput {
    QString destinationID;
    QString text;
    bool operator==(const MacPendingTerminalInput&) const = default;
};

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
    /// Closes every tab whose session id is one of `targetIDs` (a killed
    /// session); a closed selection moves to the last remaining tab, or none.
    void closeTabs(const QStringList& targetIDs);

    const std::optional<MacSessionNotice>& sessionNotice() const { return m_notice; }
    /// Shows a new notice (a fresh id), replacing the one shown.
    void showNotice(QString title, QString message);
    void clearNotice();

    const std::optional<SessionAccessTarget>& pendingKill() const { return m_pendingKill; }
    void setPendingKill(std::optional<SessionAccessTarget> target);
    bool isKilling() const { return m_isKilling; }
    void setKilling(bool killing) { m_isKilling = killing; }

    const std::optional<MacPendingTerminalInput>& pendingTerminalInput() const { return m_pendingInput; }
    void setPendingTerminalInput(std::optional<MacPendingTerminalInput> input);

    const std::optional<SessionConversationTarget>& historyTarget() const { return m_historyTarget; }
    void setHistoryTarget(std::optional<SessionConversationTarget> target);
    const std::optional<CLISignInTarget>& signInTarget() const { return m_signInTarget; }
    void setSignInTarget(std::optional<CLISignInTarget> target);

    /// The selection as-is.
    TabSelectionBinding direct();
    /// The selection through the tab policy: the open tab of a session wins.
    TabSelectionBinding routed();
    /// Selects the open tab with the candidate's key; false when none is open.
    bool openExisting(const SelectedTerminal& candidate);

Q_SIGNALS:
    void selectedChanged();
    void openTabsChanged();
    void sessionNoticeChanged();
    void pendingKillChanged();
    void pendingTerminalInputChanged();
    void historyTargetChanged();
    void signInTargetChanged();

private:
    std::optional<SelectedTerminal> m_selected;
    QList<SelectedTerminal> m_openTabs;
    std::optional<MacSessionNotice> m_notice;
    std::optional<SessionAccessTarget> m_pendingKill;
    bool m_isKilling = false;
    std::optional<MacPendingTerminalInput> m_pendingInput;
    std::optional<SessionConversationTarget> m_historyTarget;
    std::optional<CLISignInTarget> m_signInTarget;
};

} // namespace tolvane
