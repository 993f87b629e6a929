#pragma once
// The main window's own state: the selected tab and the open tabs, the
// notice on screen, the kill waiting for confirmation and the kill running,
// the text waiting for a remote terminal, and the history and sign-in
// targets of their sheets. A selection of a tab always records it in the
// open tabs (one tab per session, replaced in place); only `closeTabs`
// removes tabs. Lives as long as the window's signed-in content; main thread.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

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

class MainWindowState : public QObject {
    Q_OBJECT
public:
    explicit MainWindowState(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<SelectedTerminal>& selected() const { return m_selected; }
    const QList<SelectedTerminal>& openTabs() const { return m_openTabs; }
    /// Selects `tab` (none shows the empty state and closes nothing); a tab
    /// is remembered in `openTabs` in place of the one with its key, or appended.
    void select(std::optional<SelectedTerminal> tab);
    /// Closes every tab whose session id is one of `targetIDs`; a closed
    /// selection moves to the last remaining tab, or to none.
    void closeTabs(const QStringList& targetIDs);

    const std::optional<MacSessionNotice>& sessionNotice() const { return m_notice; }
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

Q_SIGNALS:
    /// Every selection, also of the tab already selected (its payload may be newer).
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
