#pragma once
// The session side panel joins the window: every conversation and remote
// terminal body is placed with its panel (`MacSidePanel::place`), its
// header's pill gets the panel's toggle (`RailPillButton`), and each panel
// learns whether its tab is the one selected (polling and the summary loop
// run only there). Local terminal tabs get no panel.

#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class RailHost;
class SessionHeaderBar;
class TolvaneMacApp;
class WindowHost;

class SidePanelController : public QObject {
    Q_OBJECT
public:
    SidePanelController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);

    /// Whether a tab of this kind gets a panel.
    static bool hasPanel(const SelectedTerminal& tab);

private:
    void followSelection();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    /// The header built for the body being built next (header items run first).
    QPointer<SessionHeaderBar> m_pendingHeader;
    struct Placed {
        SelectedTerminal tab;
        QPointer<RailHost> host;
    };
    QList<Placed> m_placed;
};

} // namespace tolvane
