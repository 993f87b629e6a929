/*
 * Turns a chosen session row into a tab selection. open() runs openSearchResult() as an owned
 * task, which takes the first route that applies: an open tab, a conversation, a saved session
 * resumed on this computer, or the row's terminal. control() goes straight to the terminal route
 * and writes through modeSelection instead of selected. The work outside this class is reached
 * through the callbacks in m_parts, and the delayed sheet actions run on its clock.
 */
#include "TolvaneMac/sidebar/FleetSidebarActions.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include <QtCore/QPointer>

namespace tolvane {

FleetSidebarActions::FleetSidebarActions(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

FleetSidebarActions::Surface FleetSidebarActions::surfaceFor(const FleetSearchSession& row)
{
    if (row.cli.headless()) return Surface::conversation;
    if (row.machine == MachineID::server() && row.cli == CLIKind::opencode()) return Surface::conversation;
    return Surface::terminal;
}

// An unknown machine id counts as "not here", so such a row is neither resumed nor matched to a
// local session.
bool FleetSidebarActions::onThisComputer(const FleetSearchSession& row) const
{
    const std::optional<MachineID> here = m_parts.thisComputer ? m_parts.thisComputer() : std::nullopt;
    return here && *here == row.machine;
}

// Compares the CLI as well as the session id, so an equal id under another CLI is no match; the
// first hit wins.
std::optional<LocalSession> FleetSidebarActions::matchingLocal(const FleetSearchSession& row) const
{
    if (!onThisComputer(row) || !m_parts.localSessions) return std::nullopt;
    for (const LocalSession& session : m_parts.localSessions()) {
        if (session.cli == row.cli.rawValue && session.id == row.sessionID) return session;
    }
    return std::nullopt;
}

QCoro::Task<void> FleetSidebarActions::openSearchResult(FleetSearchSession row, CancellationToken token)
{
    const SessionAccessTarget target = SessionAccessTarget::fromRow(row);
    // Comes before the open-tab lookup, so returning to a tab that is already open also counts as
    // use.
    if (m_parts.touch) m_parts.touch(target);
    if (m_parts.openExisting && m_parts.openExisting(SelectedTerminal::conversation(target))) co_return;

    if (surfaceFor(row) == Surface::conversation) {
        m_parts.selected.set(SelectedTerminal::conversation(target));
        co_return;
    }

    // A row that is not live has to be resumed before there is a terminal to show; this branch
    // returns without reaching the general terminal route below.
    if (onThisComputer(row) && !row.live) {
        // (No co_await inside a conditional expression: GCC destroys its
        // temporary twice.)
        std::optional<QString> name;
        if (m_parts.resume) {
            auto resuming = m_parts.resume(row.cli.rawValue, row.sessionID);
            name = co_await std::move(resuming);
        }
        // The resume may have taken a while; a cancel in the meantime leaves by exception here,
        // before the selection or the toast changes.
        token.throwIfCancelled();
        // A name alone is not enough: without a local session for it, control falls through to the
        // toast and the selection stays as it was.
        if (name && m_parts.justStarted) {
            if (const std::optional<LocalSession> session = m_parts.justStarted(*name)) {
                m_parts.selected.set(SelectedTerminal::local(*session));
                co_return;
            }
        }
        const std::optional<QString> error = m_parts.resumeError ? m_parts.resumeError() : std::nullopt;
        if (m_parts.store) {
            m_parts.store->setToast(error ? QStringLiteral("Could not resume ") + row.displayTitle() +
                                                QStringLiteral(": ") + *error
                                          : QStringLiteral("The exact saved session did not start."));
        }
        co_return;
    }

    const std::optional<MachineID> here = m_parts.thisComputer ? m_parts.thisComputer() : std::nullopt;
    m_parts.selected.set(SelectedTerminal::terminalDestination(target, matchingLocal(row), here));
}

void FleetSidebarActions::open(const FleetSearchSession& row)
{
    // The task holds its own copy of the row, as the caller's reference may end before the resume
    // does.
    OwnedTask::start(this, QStringLiteral("open session"), [this, row](CancellationToken token) -> QCoro::Task<void> {
        co_await openSearchResult(row, token);
    });
}

void FleetSidebarActions::control(const FleetSearchSession& row)
{
    const SessionAccessTarget target = SessionAccessTarget::fromRow(row);
    const std::optional<MachineID> here = m_parts.thisComputer ? m_parts.thisComputer() : std::nullopt;
    if (std::optional<SelectedTerminal> destination = SelectedTerminal::terminalDestination(target, matchingLocal(row), here))
        m_parts.modeSelection.set(std::move(destination));
}

void FleetSidebarActions::runToolbarAction(std::function<void()> action)
{
    // The pointer is copied out so that the coroutine does not reach through this object after its
    // wait.
    Clock* clock = m_parts.clock;
    OwnedTask::start(this, QStringLiteral("action sheet action"),
                     [clock, action](CancellationToken token) -> QCoro::Task<void> {
                         co_await clock->sleepFor(toolbarActionDelayMs, token);
                         action();
                     });
}

std::function<void()> FleetSidebarActions::toolbarAction(std::function<void()> closeSheet, std::function<void()> action)
{
    // The returned function can outlive this object. The pointer is tested after closeSheet has
    // run, so the sheet still closes when this object is gone, and only the action is dropped.
    QPointer<FleetSidebarActions> self(this);
    return [self, closeSheet = std::move(closeSheet), action = std::move(action)] {
        if (closeSheet) closeSheet();
        if (self) self->runToolbarAction(action);
    };
}

} // namespace tolvane
