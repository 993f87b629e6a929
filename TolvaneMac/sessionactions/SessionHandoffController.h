#pragma once
// The window's hand-off flow: the presenter's state drawn by one
// `MacSessionHandoffPresentation` over the window (the confirmation, the
// progress strip over the bottom of the content, the notice), run through the
// fleet's hand-off coordinator. Its notice's "Open target" opens the started
// session: a local tab on this computer (the tmux store's just-started
// session, else one made from the target), a remote tab elsewhere. After a
// confirmed hand-off this computer's tmux list is refreshed. Main thread.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QMessageBox;
class QWidget;

namespace tolvane {

class MacSessionHandoffPresentation;
class MacSessionHandoffPresenter;
class SessionHandoffCoordinator;
class TolvaneMacApp;
class WindowHost;

class SessionHandoffController : public QObject {
    Q_OBJECT
public:
    SessionHandoffController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);
    ~SessionHandoffController() override;

    /// Asks the owner to confirm a hand-off.
    void requestHandoff(const SessionHandoffSource& source, const CLIKind& target);
    /// Runs the hand-off waiting for confirmation.
    void confirmHandoff();
    /// Whether a hand-off of `source` runs.
    bool isRunning(const SessionHandoffSource& source) const;
    /// Opens a started target on `machine` (the notice's "Open target").
    void openTarget(const SessionHandoffTarget& target, const MachineID& machine);

    MacSessionHandoffPresenter& presenter() const { return *m_presenter; }
    SessionHandoffCoordinator& coordinator() const { return *m_coordinator; }
    MacSessionHandoffPresentation& presentation() const;
    /// The progress strip over the bottom of the content.
    QWidget* progressStrip() const;

private:
    TolvaneMacApp& m_app;
    WindowHost& m_host;
    std::unique_ptr<SessionHandoffCoordinator> m_coordinator;
    MacSessionHandoffPresenter* m_presenter = nullptr;
    QPointer<MacSessionHandoffPresentation> m_presentation;
};

} // namespace tolvane
