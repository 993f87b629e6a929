/*
 * Holds the choices for a new session and carries out the start. The machine and CLI live in
 * Preferences and are read back on each query, while model, effort, folder, pin and type are
 * fields set from outside. Choosing a machine resolves it, may look up its CLIs in the background,
 * and swaps a CLI that isn't offered. start() then picks a route, and each route that launches
 * something ends either in fail(), which keeps the error for display, or in dismissed. Call
 * begin() first so that the stored machine is resolved and its CLI list is loaded.
 */
#include "TolvaneMac/fleetsheets/NewSessionFlow.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/networking/sessionlifecycle/RuntimeLaunchService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneMac/fleetsheets/NewSessionChoices.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"
#include "TolvaneMac/services/FleetServices.h"
#include "TolvaneMac/terminal/TmuxStore.h"

namespace tolvane {

namespace {

QString storedText(const char* key, const QString& fallback)
{
    return Preferences().string(QString::fromLatin1(key)).value_or(fallback);
}

void storeText(const char* key, const QString& value)
{
    Preferences().setValue(QString::fromLatin1(key), value);
}

} // namespace

NewSessionFlow::NewSessionFlow(std::function<APIClient()> client, TmuxStore& tmux, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_tmux(tmux)
{
}

QString NewSessionFlow::machineRaw() const
{
    return storedText(NewSessionChoices::machineKey, QString());
}

QString NewSessionFlow::cliRaw() const
{
    return storedText(NewSessionChoices::cliKey, QString::fromLatin1(NewSessionChoices::defaultCLI));
}

// Resolves the stored id on each call. An id that is empty or has no registry row falls back to
// this computer, and to the server when this computer has no id. The queries below build on this,
// so they follow the registry as it changes.
MachineID NewSessionFlow::machine() const
{
    const MachineID stored(machineRaw());
    if (!stored.rawValue.isEmpty() && MachineRegistrySnapshot::row(stored)) return stored;
    return MachineRegistrySnapshot::thisMachineID().value_or(MachineID::server());
}

bool NewSessionFlow::isThisComputer() const
{
    const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID();
    return here && *here == machine();
}

QString NewSessionFlow::machineName() const
{
    return machine().nameOnThisMac();
}

bool NewSessionFlow::isDisconnected() const
{
    return MachineRegistrySnapshot::isDisconnected(machine());
}

bool NewSessionFlow::isServerOpenCode() const
{
    return isServer() && cliRaw() == QLatin1String("opencode");
}

// The local and server lists are computed on the spot; for another machine it is what the last
// lookup stored.
QStringList NewSessionFlow::clis() const
{
    if (isThisComputer()) return NewSessionChoices::thisComputerCLIs(CLIKind::pickable());
    if (isServer()) return NewSessionChoices::serverCLIs(CLIKind::pickable());
    return m_remoteCLIs;
}

QStringList NewSessionFlow::waiting() const
{
    return isThisComputer() || isServer() ? QStringList() : m_remoteWaiting;
}

QString NewSessionFlow::startTitle() const
{
    return NewSessionChoices::startTitle(isServerOpenCode(), cliRaw());
}

bool NewSessionFlow::startEnabled() const
{
    return NewSessionChoices::startEnabled({m_busy, isDisconnected(), clis(), cliRaw(), model});
}

// Writes the replacement to Preferences, so it becomes the remembered choice. It emits nothing,
// and its callers emit changed afterwards.
void NewSessionFlow::reconcileCLI()
{
    if (const std::optional<QString> replacement = NewSessionChoices::reconciled(clis(), cliRaw()))
        storeText(NewSessionChoices::cliKey, *replacement);
}

// Runs the stored id through the same path as a click, so a machine that has left the registry is
// replaced.
void NewSessionFlow::begin()
{
    chooseMachine(machineRaw());
}

// The raw id is stored first because machine() reads it from Preferences. If it resolves to
// something else, the resolved id is written back, so an empty id ends up as a concrete machine.
// loadRemote() comes before reconcileCLI() because it can replace the list that the CLI is checked
// against.
void NewSessionFlow::chooseMachine(const QString& raw)
{
    storeText(NewSessionChoices::machineKey, raw);
    const MachineID resolved = machine();
    if (resolved.rawValue != raw) storeText(NewSessionChoices::machineKey, resolved.rawValue);
    loadRemote();
    reconcileCLI();
    Q_EMIT changed();
}

void NewSessionFlow::chooseCLI(const QString& raw)
{
    storeText(NewSessionChoices::cliKey, raw);
    Q_EMIT changed();
}

// Settles at once when there is nothing to ask: a disconnected machine offers just "terminal", and
// this computer and the server have lists of their own. The counter is raised before those
// returns, so an answer still on its way for an earlier machine is dropped in these cases too.
void NewSessionFlow::loadRemote()
{
    const quint64 generation = ++m_discovery; // a newer machine's discovery drops this one's answer
    if (isDisconnected()) {
        m_loadingRemote = false;
        m_remoteError.reset();
        m_remoteCLIs = NewSessionChoices::remoteCLIs({});
        m_remoteWaiting.clear();
        return;
    }
    if (isThisComputer() || isServer()) {
        m_loadingRemote = false;
        m_remoteError.reset();
        return;
    }
    m_loadingRemote = true;
    const MachineID target = machine();
    // Target and generation are captured by value, so the request stays tied to the machine it was
    // started for even if the stored choice changes meanwhile.
    OwnedTask::start(this, QStringLiteral("new-session CLI discovery"), [this, target, generation](CancellationToken token) -> QCoro::Task<void> {
        auto read = readRemote(target, generation);
        co_await std::move(read);
        token.throwIfCancelled();
    });
}

// Fetches one machine's CLIs and stores the outcome. The exception is kept rather than handled in
// the catch block, so a late failure passes the same generation test as a late answer.
QCoro::Task<void> NewSessionFlow::readRemote(MachineID target, quint64 generation)
{
    const APIClient client = m_client();
    std::optional<CLIsResponse> answer;
    std::exception_ptr failure;
    try {
        auto get = client.get<CLIsResponse>(Endpoint::homeCLIs(target));
        answer = co_await std::move(get);
    } catch (...) {
        failure = std::current_exception();
    }
    // If this lookup began as 4 and another machine was picked since, the counter is 5 and the
    // result is discarded. The loading flag is left alone because it now belongs to lookup 5.
    if (generation != m_discovery) co_return;
    m_loadingRemote = false;
    const QString name = target.nameOnThisMac();
    // After a failure "terminal" remains as the one offer, and the reconcile below then moves a
    // stored "claude" to it.
    if (failure) {
        const QString text = ErrorUserText::of(failure);
        m_remoteCLIs = NewSessionChoices::remoteCLIs({});
        m_remoteWaiting.clear();
        m_remoteError = QStringLiteral("Could not check ") + name + QStringLiteral(": ") + text;
        Log::failure(QStringLiteral("new-session CLI discovery failed: ") + text);
    } else if (answer->pending) {
        m_remoteError = QStringLiteral("Still reading the installed CLIs on this computer. Try again in a moment.");
    } else {
        LaunchWait::shared().record(answer->clis, target);
        QStringList startable;
        for (const CLIInfo& info : CLIInfo::startable(answer->clis)) startable.append(info.key.rawValue);
        QStringList waiting;
        for (const CLIInfo& info : CLIInfo::launchWaiting(answer->clis)) waiting.append(info.key.rawValue);
        m_remoteCLIs = NewSessionChoices::remoteCLIs(startable);
        m_remoteWaiting = waiting;
        m_remoteError.reset();
    }
    reconcileCLI();
    Q_EMIT changed();
}

// The common end of a failed start. Clearing busy lets the user try again, and since dismissed
// isn't emitted the sheet stays open.
void NewSessionFlow::fail(const QString& message)
{
    m_errorMessage = message;
    m_busy = false;
    Q_EMIT changed();
}

// Busy is set before the first suspension, so a second call returns while one is running. The CLI
// and target are read once here, which keeps a later pick from redirecting the launch. The route
// taken has to clear busy again on each of its exits, or the start button would stay disabled.
QCoro::Task<void> NewSessionFlow::start()
{
    if (isDisconnected()) {
        m_errorMessage = MachineConnectionCopy::refusedMessage(machineName());
        Q_EMIT changed();
        co_return;
    }
    if (m_busy) co_return;
    m_busy = true;
    m_errorMessage.reset();
    Q_EMIT changed();
    const QString cli = cliRaw();
    const MachineID target = machine();
    // Either a model or an effort is enough to move a start on this computer from plain tmux to
    // the runtime launch.
    switch (NewSessionChoices::road(isThisComputer(), isServerOpenCode(), model || effort)) {
    case NewSessionChoices::Road::trigger: {
        auto run = startTrigger(target, cli);
        co_await std::move(run);
        break;
    }
    case NewSessionChoices::Road::localTmux: {
        auto run = startLocal(cli);
        co_await std::move(run);
        break;
    }
    case NewSessionChoices::Road::runtimeLaunch: {
        auto run = startRuntime(target, cli);
        co_await std::move(run);
        break;
    }
    // Nothing is launched here, since the sheet collects the OpenCode details itself. The case
    // just releases busy.
    case NewSessionChoices::Road::openCode:
        m_busy = false;
        Q_EMIT changed();
        break;
    }
}

// Asks the server to start the session on the target machine. No terminal is opened, so the toast
// carries the outcome and is sent before the sheet is dismissed.
QCoro::Task<void> NewSessionFlow::startTrigger(MachineID target, QString cli)
{
    const QString name = target.nameOnThisMac();
    try {
        auto trigger = FleetAPI::trigger(FleetAPI::FleetMachine{target.rawValue}, QStringLiteral("new"), cli,
                                         NewSessionChoices::folder(workingDir), model, effort);
        const QString message = co_await std::move(trigger);
        m_busy = false;
        Q_EMIT toast(name + QStringLiteral(": ") + message);
        Q_EMIT changed();
        Q_EMIT dismissed();
    } catch (...) {
        fail(name + QStringLiteral(": ") + MacFlowErrorText::of(std::current_exception()));
    }
}

// Starts the CLI through the tmux store. A missing name and a name the store can't match to a
// session both count as failure, with the store's last error as the text when there is one.
QCoro::Task<void> NewSessionFlow::startLocal(QString cli)
{
    auto starting = m_tmux.newSession(cli);
    const std::optional<QString> name = co_await std::move(starting);
    const std::optional<LocalSession> session = name ? m_tmux.justStarted(*name) : std::nullopt;
    if (!session) {
        const QString last = m_tmux.lastError().value_or(QString());
        fail(last.isEmpty() ? QStringLiteral("The session did not start.") : last);
        co_return;
    }
    // Awaited before opened is emitted, so the type and pin requests have finished when the
    // terminal appears. Their failures are caught inside and don't stop the session from opening.
    auto options = applyStartOptions(machine(), session->cli, session->id);
    co_await std::move(options);
    m_busy = false;
    Q_EMIT opened(SelectedTerminal::local(*session));
    Q_EMIT changed();
    Q_EMIT dismissed();
}

// Launches through the runtime service and then finds the matching local tmux session, because
// opened needs a LocalSession. An unknown CLI is rejected before any request is sent.
QCoro::Task<void> NewSessionFlow::startRuntime(MachineID target, QString cli)
{
    if (!CLIKind(cli).isKnown()) {
        fail(QStringLiteral("The selected CLI is not present in the native harness catalog. Refresh the catalog and try again."));
        co_return;
    }
    std::optional<RuntimeLaunchService::Result> result;
    try {
        auto launch = RuntimeLaunchService(m_client()).start(CLIKind(cli), target, std::nullopt, model, effort);
        result = co_await std::move(launch);
    } catch (...) {
        fail(target.nameOnThisMac() + QStringLiteral(": ") + MacFlowErrorText::of(std::current_exception()));
        co_return;
    }
    // Without a reported name one is built from the CLI and session id, so "claude" and "42" give
    // "claude-42".
    const QString tmuxName = result->session.tmuxName.value_or(cli + QLatin1Char('-') + result->session.sessionID);
    const std::optional<LocalSession> session = m_tmux.justStarted(tmuxName);
    m_tmux.refresh();
    // The CLI is already running at this point, so the message sends the user to the session list
    // instead of suggesting another start.
    if (!session) {
        fail(QStringLiteral("The CLI started, but the Mac session identity could not be opened. Refresh Sessions and open it there."));
        co_return;
    }
    auto options = applyStartOptions(target, cli, result->session.sessionID);
    co_await std::move(options);
    m_busy = false;
    Q_EMIT opened(SelectedTerminal::local(*session));
    Q_EMIT changed();
    Q_EMIT dismissed();
}

// Applies type and pin to a session that already exists, so problems are reported by toast and not
// through fail(). The two requests have separate try blocks, which lets the pin go ahead after a
// failed type change.
QCoro::Task<void> NewSessionFlow::applyStartOptions(MachineID target, QString cli, QString id)
{
    // Both values are copied before the first await, so a toggle during the type request doesn't
    // affect this session.
    const SessionType type = typeAtStart;
    const bool pin = pinAtStart;
    // Main needs no request.
    if (type != SessionType::main) {
        try {
            const ChangeSessionTypeRequest request{target.rawValue, cli, id, type};
            auto post = m_client().post<ChangeSessionTypeResponse>(Endpoint::sessionType(), request.toBytes());
            const ChangeSessionTypeResponse answer = co_await std::move(post);
            // The server can refuse without an exception being thrown, so the answer is checked as
            // well.
            if (!answer.ok)
                Q_EMIT toast(QStringLiteral("Session type not set: ") + answer.error.value_or(QStringLiteral("the server refused it")));
        } catch (...) {
            const QString text = ErrorUserText::of(std::current_exception());
            Log::failure(QStringLiteral("new session type failed: ") + text);
            Q_EMIT toast(QStringLiteral("Session type not set: ") + text);
        }
    }
    if (pin) {
        try {
            auto post = LaunchService(m_client()).performOrganizationAction(target.rawValue, cli, id, SessionOrganizationAction::pin,
                                                                            std::nullopt, std::nullopt);
            co_await std::move(post);
        } catch (...) {
            const QString text = ErrorUserText::of(std::current_exception());
            Log::failure(QStringLiteral("new session pin failed: ") + text);
            Q_EMIT toast(QStringLiteral("Not pinned: ") + text);
        }
    }
}

// Finishes the route on which start() was not called, so there is no busy flag to clear. An
// untitled conversation uses its id as the title.
void NewSessionFlow::openCodeCreated(const OpenCodeSession& session)
{
    m_tmux.refresh();
    Q_EMIT opened(SelectedTerminal::conversation(SessionAccessTarget{MachineID::server(), CLIKind::opencode(), session.id,
                                                                     session.title.isEmpty() ? session.id : session.title}));
    Q_EMIT toast(QStringLiteral("New OpenCode conversation on Drovanix Server."));
    Q_EMIT dismissed();
}

} // namespace tolvane
