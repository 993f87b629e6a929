#pragma once
// The desktop's presenter of a hand-off: the hand-off waiting for the owner's
// confirmation (`pending`), the progress text while a confirmed one runs, and
// the notice that every end other than a plain success becomes. The window
// draws the three (see MacSessionHandoffPresentation) and owns one presenter
// and one coordinator. `perform` never throws: it opens the started target or
// sets a notice. Main thread.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tolvane {

class SessionHandoffCoordinator;

/// A hand-off chosen but not confirmed yet.
struct MacPendingSessionHandoff {
    SessionHandoffSource source;
    CLIKind target;
    /// machine|cli|id + "|" + the target's raw value.
    QString id() const { return source.id() + QLatin1Char('|') + target.rawValue; }
    bool operator==(const MacPendingSessionHandoff&) const = default;
};

/// What is shown after a hand-off that did not simply succeed.
struct MacSessionHandoffNotice {
    QUuid id;
    QString title;
    QString message;
    std::optional<MachineID> machine;
    std::optional<SessionHandoffTarget> target;
    std::optional<QString> briefing;

    /// "Open target" is offered: the notice names a target and its machine.
    bool offersOpen() const { return target.has_value() && machine.has_value(); }
    /// "Copy briefing" is offered.
    bool offersCopy() const { return briefing.has_value(); }
    bool operator==(const MacSessionHandoffNotice&) const = default;
};

class MacSessionHandoffPresenter : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const SessionHandoffTarget& target, const MachineID& machine)>;

    explicit MacSessionHandoffPresenter(QObject* parent = nullptr);

    const std::optional<MacPendingSessionHandoff>& pending() const { return m_pending; }
    const std::optional<MacSessionHandoffNotice>& notice() const { return m_notice; }
    const std::optional<QString>& progress() const { return m_progress; }

    void setPending(std::optional<MacPendingSessionHandoff> pending);
    void setNotice(std::optional<MacSessionHandoffNotice> notice);

    /// Runs one hand-off to its end (the coordinator's `handoff`).
    using Run = std::function<QCoro::Task<SessionHandoffResponse>(SessionHandoffSource source, CLIKind target)>;

    /// Runs a confirmed hand-off through `coordinator` to its end (a
    /// coordinator gone meanwhile ends it as a failure notice).
    QCoro::Task<void> perform(MacPendingSessionHandoff pending, SessionHandoffCoordinator* coordinator, Open open);
    /// The same with the run given as a strategy.
    QCoro::Task<void> perform(MacPendingSessionHandoff pending, Run run, Open open);

    /// The confirmation's title: "Hand off “<title>” to <CLI>?" ("another CLI" with nothing pending).
    static QString confirmationTitle(const std::optional<MacPendingSessionHandoff>& pending);
    static QString confirmationMessage();
    /// "Hand off to <CLI>".
    static QString confirmButtonTitle(const MacPendingSessionHandoff& pending);
    /// "The server reported success without a target session."
    static QString noTargetMessage();

Q_SIGNALS:
    void pendingChanged();
    void noticeChanged();
    void progressChanged();

public:
    /// The progress line shown while a hand-off runs.
    void setProgress(std::optional<QString> progress);

private:
    std::optional<MacPendingSessionHandoff> m_pending;
    std::optional<MacSessionHandoffNotice> m_notice;
    std::optional<QString> m_progress;
};

} // namespace tolvane
