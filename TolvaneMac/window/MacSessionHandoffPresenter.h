#pragma once
// The main window's hand-off state: the hand-off waiting for the owner's
// confirmation, the progress text while one runs, and the notice of a
// failed one (with the started target, its machine and the briefing when the
// target did start). `perform` runs a confirmed hand-off through the
// coordinator and opens the started session through the window's action.
// Main thread.

#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class SessionHandoffCoordinator;

struct MacPendingSessionHandoff {
    SessionHandoffSource source;
    CLIKind target;
};

struct MacSessionHandoffNotice {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    std::optional<MachineID> machine;
    std::optional<SessionHandoffTarget> target;
    std::optional<QString> briefing;
};

class MacSessionHandoffPresenter : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const SessionHandoffTarget& target, const MachineID& machine)>;

    explicit MacSessionHandoffPresenter(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<MacPendingSessionHandoff>& pending() const { return m_pending; }
    const std::optional<MacSessionHandoffNotice>& notice() const { return m_notice; }
    const std::optional<QString>& progress() const { return m_progress; }
    void setPending(std::optional<MacPendingSessionHandoff> pending);
    void setNotice(std::optional<MacSessionHandoffNotice> notice);
    void setProgress(std::optional<QString> progress);

    /// Runs the hand-off; never throws.
    QCoro::Task<void> perform(MacPendingSessionHandoff handoff, SessionHandoffCoordinator* coordinator, Open open);

Q_SIGNALS:
    void pendingChanged();
    void noticeChanged();
    void progressChanged();

private:
    std::optional<MacPendingSessionHandoff> m_pending;
    std::optional<MacSessionHandoffNotice> m_notice;
    std::optional<QString> m_progress;
};

} // namespace tolvane
