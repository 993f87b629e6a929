/*
 * Creates sessions on the server and brings them into the fleet store. A runtime start and an
 * OpenCode conversation put their row into the store as soon as the answer is in, then leave a
 * pass running that the caller does not wait for. A live task adds no row itself and waits for its
 * pass instead. All three must return a session, so they throw a cancellation when the store is
 * already gone on entry.
 */
#include "TolvaneKit/stores/fleet/FleetRuntimeStarts.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/sessionlifecycle/RuntimeLaunchService.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// The name joins CLI and session id: CLI opencode with id s1 gives opencode-s1.
// FleetSessionOperations::rename builds the same form for a session without a terminal name, so
// keep the two alike.
LiveHomeSession fleetStartsLiveEntry(const CLIKind& cli, const MergedSession& session)
{
    LiveHomeSession live;
    live.name = cli.rawValue + QLatin1Char('-') + session.sessionID;
    live.cli = cli;
    live.id = session.sessionID;
    live.created = session.created;
    live.attached = false;
    live.title = session.title;
    live.local = false;
    return live;
}

// The pass runs in a task of its own, so its failure does not reach the caller, who already has a
// session.
void fleetStartsBackgroundPass(FleetStore* store)
{
    OwnedTask::start(store, QStringLiteral("fleet start refresh"),
                     [store](CancellationToken) -> QCoro::Task<void> { co_await store->refresh(false); });
}

} // namespace

FleetRuntimeStarts::FleetRuntimeStarts(FleetStore* store) : m_store(store) {}

// An absent title or model leaves its key out instead of sending null, so a body with only
// workspace w has that single key.
QByteArray FleetOpenCodeCreateBody::toJsonBytes() const
{
    QJsonObject object{{QStringLiteral("workspace"), workspace}};
    if (title) object.insert(QStringLiteral("title"), *title);
    if (model) object.insert(QStringLiteral("model"), *model);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

FleetOpenCodeCreated FleetOpenCodeCreated::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    FleetOpenCodeCreated created;
    created.ok = r.required<bool>(u"ok");
    created.session = r.required<OpenCodeSession>(u"session");
    return created;
}

QString FleetRuntimeStarts::openCodeRefusal()
{
    return QStringLiteral("OpenCode did not create a conversation.");
}

QString FleetRuntimeStarts::deliveryUnconfirmed()
{
    return QStringLiteral("The server did not confirm delivery to the new live session.");
}

QCoro::Task<MergedSession> FleetRuntimeStarts::startRuntime(CLIKind cli, MachineID location, QString dir,
                                                            std::optional<QString> model,
                                                            std::optional<QString> effort) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) throw APIError::cancelled();
    MachineConnectionCopy::ensureConnected(location, MachineRegistrySnapshot::row(location));
    // The warning of an earlier start is cleared before the request, so it does not stand beside
    // this start while it runs, and stays cleared if this one fails.
    if (store->m_lastLaunchWarning) {
        store->m_lastLaunchWarning.reset();
        Q_EMIT store->launchWarningChanged();
    }
    const APIClient client = store->m_parts.client;
    const RuntimeLaunchService::Result result =
        co_await RuntimeLaunchService(client).start(cli, location, dir, model, effort);
    // The runtime has been started by now, so its session is returned even with no store left to
    // enter it in.
    if (!store) co_return result.session;

    // From here to the return nothing suspends, so no pass can come between
    // the answer and the new row.
    if (store->m_lastLaunchWarning != result.warning) {
        store->m_lastLaunchWarning = result.warning;
        Q_EMIT store->launchWarningChanged();
    }
    if (result.warning) Log::line(QStringLiteral("DROVANIX runtime launch warning: %1").arg(*result.warning));
    ++store->m_runtimeAdmissionGeneration[location.rawValue];
    const LiveHomeSession live = fleetStartsLiveEntry(cli, result.session);
    // A row with this CLI and id may already be listed. It is removed before the new one goes in
    // front, so the session is not shown twice.
    const auto same = [&](const LiveHomeSession& row) { return row.cli == cli && row.id == live.id; };
    if (location.isServer()) {
        ++store->m_serverLiveGeneration;
        if (store->m_serverLive.removeIf(same) > 0) Q_EMIT store->sessionsChanged();
        store->m_serverLive.prepend(live);
    } else {
        // value() gives a default fleet for a machine the map does not hold, so a first start
        // there creates its entry. For a known machine the other fields are copied and put back as
        // they were.
        FleetStore::MachineFleet fleet = store->m_machines.value(location.rawValue);
        fleet.live.removeIf(same);
        fleet.live.prepend(live);
        store->m_machines.insert(location.rawValue, std::move(fleet));
    }
    Q_EMIT store->sessionsChanged();
    fleetStartsBackgroundPass(store);
    co_return result.session;
}

QCoro::Task<OpenCodeSession> FleetRuntimeStarts::createOpenCodeSession(QString workspace, std::optional<QString> title,
                                                                       std::optional<QString> model) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) throw APIError::cancelled();
    const APIClient client = store->m_parts.client;
    const FleetOpenCodeCreateBody body{std::move(workspace), std::move(title), std::move(model)};
    const FleetOpenCodeCreated created =
        co_await client.post<FleetOpenCodeCreated>(Endpoint::openCodeSessions(), body.toJsonBytes());
    // Tested before the store, so a refusal is thrown even if the store has gone meanwhile.
    if (!created.ok) throw APIError::transport(openCodeRefusal());
    if (!store) co_return created.session;
    QList<OpenCodeSession>& sessions = store->m_openCodeSessions;
    // The list may have gained this conversation while the request was waiting, so its id is
    // looked up first; a known row keeps its place and content.
    const bool known = std::any_of(sessions.cbegin(), sessions.cend(),
                                   [&](const OpenCodeSession& s) { return s.id == created.session.id; });
    if (!known) {
        sessions.prepend(created.session);
        Q_EMIT store->sessionsChanged();
    }
    fleetStartsBackgroundPass(store);
    co_return created.session;
}

QCoro::Task<MergedSession> FleetRuntimeStarts::startLiveTask(LiveTaskRequest request) const
{
    QPointer<FleetStore> store = m_store;
    if (!store) throw APIError::cancelled();
    MachineConnectionCopy::ensureConnected(request.machine, MachineRegistrySnapshot::row(request.machine));
    const APIClient client = store->m_parts.client;
    const LiveTaskResponse answer =
        co_await client.post<LiveTaskResponse>(Endpoint::homeAssignLive(), request.toJsonBytes());
    if (!answer.isDeliveryConfirmed()) throw APIError::transport(deliveryUnconfirmed());
    MergedSession session;
    session.tmuxName = answer.session.cli.rawValue + QLatin1Char('-') + answer.session.id;
    session.cli = answer.session.cli;
    session.sessionID = answer.session.id;
    session.title = answer.session.title.value_or(answer.session.id);
    session.attached = false;
    session.created = store->m_parts.clock->now().toSecsSinceEpoch();
    // The machine is set only for a session away from the home server; an unset machine stands for
    // the home server.
    if (!answer.session.machine.isServer()) session.machine = answer.session.machine;
    session.local = false;
    co_await store->refresh(false);
    co_return session;
}

} // namespace tolvane
