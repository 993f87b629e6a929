/*
 * Keeps, per machine, the agent CLIs reported as available, and signals when that changes.
 * refresh() drops machines that no longer qualify, then starts one independent request for each
 * that does; every answer ends in ask(), which checks it and replaces that machine's entry in
 * m_byMachine. The map is the only state the requests share, so answers may arrive in any order.
 */
#include "TolvaneMac/sidebar/MacFilterCLIs.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QJsonDocument>

namespace tolvane {

MacFilterCLIs::MacFilterCLIs(FetchFactory fetch, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

MacFilterCLIs::FetchFactory MacFilterCLIs::clientFetch(std::function<APIClient()> client)
{
    return [client] {
        // The client is made when the factory runs, once per refresh, and copied into the fetch,
        // so all requests of one refresh use the same client.
        const APIClient made = client();
        return Fetch([made](MachineID machine, CancellationToken token) -> QCoro::Task<QByteArray> {
            auto get = made.getData(Endpoint::homeCLIs(machine), token);
            co_return co_await std::move(get);
        });
    };
}

QList<CLIKind> MacFilterCLIs::clis() const
{
    QList<CLIKind> out;
    // QHash has no defined order, so the order of machines in the result can vary; only the order
    // within one machine's list is kept.
    for (auto it = m_byMachine.cbegin(); it != m_byMachine.cend(); ++it) out.append(it.value());
    return out;
}

QList<MachineID> MacFilterCLIs::eligible(const QList<MachineRow>& rows)
{
    QList<MachineID> out;
    // The home server skips the polling test but not the disconnected one.
    for (const MachineRow& row : rows)
        if ((row.id == MachineID::server() || row.polledForSessions()) && !row.isDisconnected()) out.append(row.id);
    return out;
}

void MacFilterCLIs::refresh(const QList<MachineRow>& rows)
{
    const QList<MachineID> ids = eligible(rows);
    const QSet<MachineID> keep(ids.cbegin(), ids.cend());
    bool pruned = false;
    for (auto it = m_byMachine.begin(); it != m_byMachine.end();) {
        if (keep.contains(it.key())) {
            ++it;
        } else {
            // erase() returns the next entry, so advancing here as well would skip one.
            it = m_byMachine.erase(it);
            pruned = true;
        }
    }
    if (pruned) Q_EMIT clisChanged();
    // Pruning comes first, so stale machines go even when nothing can be asked.
    if (ids.isEmpty() || !m_fetch) return;
    const Fetch fetch = m_fetch();
    for (const MachineID& id : ids) {
        OwnedTask::start(this, QStringLiteral("filter CLI list"), [this, fetch, id](CancellationToken token) -> QCoro::Task<void> {
            auto asking = ask(fetch, id, token);
            co_await std::move(asking);
        });
    }
}

// The by-value parameters live in the coroutine frame, which keeps the fetch and the client it
// captured alive while the request is suspended.
QCoro::Task<void> MacFilterCLIs::ask(Fetch fetch, MachineID machine, CancellationToken token)
{
    QByteArray body;
    std::exception_ptr failure;
    try {
        auto get = fetch(machine, token);
        body = co_await std::move(get);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled request leaves here by exception, before the log and the map, so it is neither
    // reported as a failure nor stored.
    token.throwIfCancelled();
    std::optional<CLIsResponse> answer;
    if (!failure) {
        try {
            QJsonParseError parse{};
            const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
            // fromJson() reports bad JSON through `parse` instead of throwing; turning it into an
            // exception sends it down the same path as a network failure.
            if (parse.error != QJsonParseError::NoError) throw JsonError(QString(), parse.errorString());
            if (!doc.isObject()) throw JsonError(QString(), QStringLiteral("expected an object"));
            answer = CLIsResponse::fromJson(doc.object());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        Log::failure(QStringLiteral("filter CLI list for %1 failed: %2").arg(machine.rawValue, ErrorUserText::of(failure)));
        co_return;
    }
    if (answer->pending) co_return;
    QList<CLIKind> available;
    for (const CLIInfo& info : answer->clis)
        if (info.available) available.append(info.key);
    const auto it = m_byMachine.constFind(machine);
    // The comparison is order-sensitive: [a, b] becoming [b, a] counts as a change. A machine's
    // first answer is stored and signalled even when its list is empty.
    if (it != m_byMachine.cend() && *it == available) co_return;
    m_byMachine.insert(machine, available);
    Q_EMIT clisChanged();
}

} // namespace tolvane
