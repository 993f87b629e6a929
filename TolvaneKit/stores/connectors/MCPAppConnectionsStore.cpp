/*
 * Loads the outside apps and the connection address, saves one app's scopes and removes one app,
 * with the requests run as owned tasks. A save is followed by a full reload, while a removal edits
 * the current list itself. Failures from the three operations meet in fail, which sets the error,
 * clears the notice, logs, and reports when there is an outbox. Apps being saved or removed are
 * tracked by id until their operation ends, reload or report included.
 */
#include "TolvaneKit/stores/connectors/MCPAppConnectionsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

// Load and remove use this same path and differ in the HTTP method; saving scopes has its own path
// below.
const QString kMCPAppConnectionsPath = QStringLiteral("/api/home/mcp/connections");
const QString kMCPAppScopesPath = QStringLiteral("/api/home/mcp/connections/scopes");

} // namespace

MCPAppConnectionsStore::MCPAppConnectionsStore(APIClient client, ErrorOutbox* outbox, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_outbox(outbox)
{
}

CancellationToken MCPAppConnectionsStore::load()
{
    return OwnedTask::start(this, QStringLiteral("other apps load"),
                            [this](CancellationToken token) { return loadWork(token); });
}

CancellationToken MCPAppConnectionsStore::saveScopes(const MCPAppConnection& app, QStringList scopes)
{
    // Id and scopes are held by value in the task, so the caller's app and list may change or go
    // away once this returns.
    const QString id = app.id;
    return OwnedTask::start(this, QStringLiteral("other apps save permissions"),
                            [this, id, scopes](CancellationToken token) { return saveWork(id, scopes, token); });
}

CancellationToken MCPAppConnectionsStore::remove(const MCPAppConnection& app)
{
    const QString id = app.id;
    const QString label = app.label;
    return OwnedTask::start(this, QStringLiteral("other apps remove"),
                            [this, id, label](CancellationToken token) { return removeWork(id, label, token); });
}

QCoro::Task<void> MCPAppConnectionsStore::loadWork(CancellationToken token)
{
    QPointer<MCPAppConnectionsStore> self(this);
    publish(m_loading, true);
    publish(m_error, std::optional<QString>());
    const APIClient client = m_client;
    std::optional<MCPAppConnectionsResponse> answer;
    std::exception_ptr failure;
    try {
        auto request = client.get<MCPAppConnectionsResponse>(Endpoint::settingsNativePath(kMCPAppConnectionsPath), token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        auto failing = fail(failure, QStringLiteral("load"));
        co_await std::move(failing);
        // Awaiting the report is a second suspension, so the store has to be checked again before
        // the loading flag is cleared.
        if (!self) co_return;
    } else {
        publish(m_connections, answer->shownConnections());
        publish(m_endpoint, answer->endpoint);
    }
    publish(m_loading, false);
}

QCoro::Task<void> MCPAppConnectionsStore::saveWork(QString id, QStringList scopes, CancellationToken token)
{
    QPointer<MCPAppConnectionsStore> self(this);
    // The id joins the list before savingID is published, because the list has no signal of its
    // own: a slot run by that signal already finds isSaving true.
    m_savingIDs.append(id);
    publish(m_savingID, std::optional<QString>(id));
    publish(m_error, std::optional<QString>());
    publish(m_notice, std::optional<QString>());
    const APIClient client = m_client;
    // The language forbids co_await inside a catch handler, and fail must be awaited, so the
    // exception is carried out of it.
    std::exception_ptr failure;
    try {
        auto request = client.put<MCPAppConnectionAck>(Endpoint::settingsNativePath(kMCPAppScopesPath),
                                                       MCPAppConnectionBodies::saveScopes(id, scopes), token);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        auto failing = fail(failure, QStringLiteral("save permissions"));
        // No check is needed right here, since the one after both branches covers this await and
        // the reload.
        co_await std::move(failing);
    } else {
        // An answer that reads is a save, whatever its "ok"; the reload replaces the list.
        publish(m_notice, std::optional<QString>(QLatin1String(savedNotice)));
        // Awaits loadWork directly instead of calling load, so the reload shares this task and
        // token and the app counts as saving until it ends. loadWork clears the error but not the
        // notice, so the saved notice survives a good reload; a failing one replaces it with the
        // error.
        auto reload = loadWork(token);
        co_await std::move(reload);
    }
    if (!self) co_return;
    // Takes out one entry only: with two overlapping operations on app a, the list goes from a, a
    // to a, and isSaving stays true until the second ends.
    m_savingIDs.removeOne(id);
    publish(m_savingID, std::optional<QString>());
}

QCoro::Task<void> MCPAppConnectionsStore::removeWork(QString id, QString label, CancellationToken token)
{
    QPointer<MCPAppConnectionsStore> self(this);
    m_savingIDs.append(id);
    publish(m_savingID, std::optional<QString>(id));
    publish(m_error, std::optional<QString>());
    publish(m_notice, std::optional<QString>());
    const APIClient client = m_client;
    std::exception_ptr failure;
    try {
        auto request = client.del<MCPAppConnectionAck>(Endpoint::settingsNativePath(kMCPAppConnectionsPath),
                                                       MCPAppConnectionBodies::remove(id), token);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        auto failing = fail(failure, QStringLiteral("remove"));
        co_await std::move(failing);
        if (!self) co_return;
    } else {
        // Copied after the await, so a load that finished meanwhile is kept and only the removed
        // app is dropped from it.
        QList<MCPAppConnection> next = m_connections;
        next.removeIf([&](const MCPAppConnection& c) { return c.id == id; });
        publish(m_connections, std::move(next));
        publish(m_notice, std::optional<QString>(QStringLiteral("Disconnected ") + label + QLatin1Char('.')));
    }
    m_savingIDs.removeOne(id);
    publish(m_savingID, std::optional<QString>());
}

// The parameters are taken by value because a coroutine may outlive the references its caller
// passes.
QCoro::Task<void> MCPAppConnectionsStore::fail(std::exception_ptr failure, QString action)
{
    const QString text = APIError::from(failure).errorDescription();
    publish(m_error, std::optional<QString>(text));
    publish(m_notice, std::optional<QString>());
    // Logged before the outbox is looked at, so the line is written without one too. The
    // two-argument arg fills both places in one pass, so a "%1" inside the error text stays as it
    // is.
    Log::failure(QStringLiteral("Other apps %1 failed: %2").arg(action, text));
    if (!m_outbox) co_return;
    // The outbox keeps the report on disk until it is delivered.
    auto reporting = m_outbox->report(QLatin1String(reportKind), AppLogBuild::current(), text);
    // No member is touched after this await, so the store is not checked here; callers check
    // before going on.
    co_await std::move(reporting);
}

} // namespace tolvane
