/*
 * Holds the open, loading, result and error state of worker lists per session key and fetches a
 * list when one is needed. Both toggle and retry lead to load, which marks the entry as loading,
 * asks the server and writes the outcome back. These changes go through update, which compares the
 * entry before and after and signals only a real difference. A fetch belongs to the application
 * rather than to the controller, so it checks a guarded pointer before it writes.
 */
#include "TolvaneKit/stores/rail/SessionWorkersDisclosureController.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace tolvane {

QString SessionWorkersDisclosureController::Parent::key() const
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + sessionID;
}

SessionWorkersDisclosureController::SessionWorkersDisclosureController(std::function<APIClient()> client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{
}

QString SessionWorkersDisclosureController::failurePrefix() { return QStringLiteral("Workers could not be loaded: "); }

QString SessionWorkersDisclosureController::headerIdentifier(const QString& key)
{
    return QStringLiteral("session-workers-") + key;
}

QString SessionWorkersDisclosureController::lineIdentifier(const SessionWorker& worker)
{
    return QStringLiteral("session-worker-") + worker.identity();
}

void SessionWorkersDisclosureController::toggle(const Parent& parent)
{
    const QString key = parent.key();
    // The flag is worked out inside the change but used after it, so the opened state is signalled
    // before load changes the same entry.
    bool startLoad = false;
    update(key, [&](State& s) {
        s.expanded = !s.expanded;
        startLoad = s.expanded && s.workers.isEmpty() && !s.error;
    });
    if (startLoad) load(parent);
}

void SessionWorkersDisclosureController::retry(const Parent& parent) { load(parent); }

void SessionWorkersDisclosureController::update(const QString& key, const std::function<void(State&)>& change)
{
    // An unknown key gets a default entry here. The change works on a reference into the hash, so
    // it must not add other keys: a rehash would leave the reference dangling. The signal comes
    // last, after the final use of that reference.
    State& s = m_states[key];
    const State before = s;
    change(s);
    if (!(before == s)) Q_EMIT stateChanged(key);
}

void SessionWorkersDisclosureController::load(const Parent& parent)
{
    const QString key = parent.key();
    // Workers of an earlier load are left in place, so they stay readable while this one runs.
    update(key, [](State& s) {
        s.loading = true;
        s.error.reset();
    });
    const APIClient client = m_client();
    QPointer<SessionWorkersDisclosureController> self(this);
    // Not tied to this controller: the request finishes even when the row
    // or the controller is gone, and only then looks for it again.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("session workers load"),
                     [self, client, parent, key](CancellationToken token) -> QCoro::Task<void> {
                         // Unset means failure; a set but empty list is a valid answer of no
                         // workers.
                         std::optional<QList<SessionWorker>> workers;
                         QString failure;
                         try {
                             QCoro::Task<SessionWorkersResponse> get = client.get<SessionWorkersResponse>(
                                 Endpoint::sessionWorkers(parent.machine, parent.cli, parent.sessionID), token);
                             const SessionWorkersResponse answer = co_await std::move(get);
                             const bool accepted = answer.ok && answer.parent.machine.has_value() &&
                                                   *answer.parent.machine == parent.machine &&
                                                   answer.parent.cli == parent.cli && answer.parent.id == parent.sessionID;
                             if (accepted) {
                                 workers = answer.workers;
                             } else {
                                 failure = APIError::decoding(QStringLiteral("session workers"),
                                                              answer.error.value_or(SessionWorkersResponse::parentMismatchMessage()))
                                               .errorDescription();
                             }
                         } catch (...) {
                             failure = ErrorUserText::of(std::current_exception());
                         }
                         if (!workers) Log::failure(QStringLiteral("session workers fetch failed: %1").arg(failure));
                         // Tested after the last suspension, so on the main thread the controller
                         // cannot vanish between this line and the update.
                         if (!self) co_return;
                         self->update(key, [&](State& s) {
                             if (workers)
                                 s.workers = *workers;
                             else
                                 s.error = failurePrefix() + failure;
                             s.loading = false;
                         });
                     });
}

} // namespace tolvane
