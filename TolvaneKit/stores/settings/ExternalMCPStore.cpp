/*
 * Carries out the settings actions on external MCP servers and turns their results into the fields
 * the pane reads. Each public call starts a task tied to the store, and that task talks to the
 * server through a copy of the API client. The list of servers is filled by loadNow() alone, so a
 * save, a test or a removal that succeeds finishes with a reload instead of editing the list.
 * Failures are caught, carried out of the handler and passed to fail(). A cancelled token means
 * the store has gone away, so tasks check it after waiting, before they touch members again.
 */
#include "TolvaneKit/stores/settings/ExternalMCPStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/settings/IntegrationFailure.h"

namespace tolvane {

namespace {

const QString externalMCPFeature = QStringLiteral("External MCP");
const QString externalMCPKind = QStringLiteral("settings_external_mcp_error");

} // namespace

ExternalMCPStore::ExternalMCPStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
}

// The arguments are taken by value because this coroutine can outlive the expressions they were
// built from. Callers that go on to use members must stop when the result is false.
QCoro::Task<bool> ExternalMCPStore::fail(std::exception_ptr error, QString action, QStringList secrets, CancellationToken token)
{
    // One text serves the pane, the log and the report. The secrets go in with the error so that
    // the text can be made without them.
    const QString text = IntegrationFailure::userText(error, secrets);
    m_error = text;
    m_notice.reset();
    // The pane is told before the report is awaited, so a slow report does not delay the message.
    Q_EMIT changed();
    auto reporting = IntegrationFailure::logAndReport(m_errors, externalMCPFeature, action, externalMCPKind, text);
    co_await std::move(reporting);
    co_return !token.isCancelled();
}

void ExternalMCPStore::load()
{
    OwnedTask::start(this, QStringLiteral("external MCP load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadNow(token);
        co_await std::move(loading);
    });
}

QCoro::Task<void> ExternalMCPStore::loadNow(CancellationToken token)
{
    // Each load takes the next number and compares it again after waiting. If load 5 is still
    // running when load 6 starts, the answer to 5 no longer matches and is dropped.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    // The notice is left alone here. That is why a text such as "MCP server added.", set just
    // before a reload, survives when the reload succeeds.
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and fail()
    // is awaited after the handler has ended.
    std::exception_ptr failure;
    try {
        auto reading = client.get<ExternalMCPList>(Endpoint::mcpServers(), token);
        ExternalMCPList answer = co_await std::move(reading);
        // An answer that arrives after cancellation is turned into an exception, and the handler
        // below then leaves without writing to the store.
        token.throwIfCancelled();
        if (generation == m_loadGeneration) m_servers = std::move(answer.servers);
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    // A failure of an overtaken load is dropped too, so it cannot put an error over the state of
    // the newer load.
    if (failure && generation == m_loadGeneration) {
        auto failing = fail(failure, QStringLiteral("load"), {}, token);
        if (!co_await std::move(failing)) co_return;
    }
    // An overtaken load leaves the flag set, because the newer one is still running and clears it
    // when it ends.
    if (generation == m_loadGeneration) m_loading = false;
    Q_EMIT changed();
}

// Shared by save() and setEnabled(). The result tells whether the write succeeded; a failed reload
// afterwards does not turn it into false. The caller has to check the token itself before it uses
// the store.
QCoro::Task<bool> ExternalMCPStore::saveNow(std::optional<QString> id, ExternalMCPBody body, CancellationToken token)
{
    const APIClient client = m_client;
    std::exception_ptr failure;
    try {
        // The body and the path are built inside the try, so an exception raised there is handled
        // like a failed request.
        const QByteArray bytes = body.toJsonBytes();
        if (id) {
            auto writing = client.put<ExternalMCPReply>(Endpoint::mcpServer(*id), bytes, token);
            co_await std::move(writing);
        } else {
            auto writing = client.post<ExternalMCPReply>(Endpoint::mcpServers(), bytes, token);
            co_await std::move(writing);
        }
        token.throwIfCancelled();
    } catch (...) {
        if (token.isCancelled()) co_return false;
        failure = std::current_exception();
    }
    if (failure) {
        // The credential just sent is handed over with the error, since the error text may quote
        // what was sent.
        auto failing = fail(failure, QStringLiteral("save"), {body.secret}, token);
        co_await std::move(failing);
        co_return false;
    }
    // Set before the reload, so the pane shows the outcome while the list is being read. If that
    // reload fails, fail() replaces this notice with its error.
    m_notice = id ? QStringLiteral("MCP server updated.") : QStringLiteral("MCP server added.");
    Q_EMIT changed();
    auto reloading = loadNow(token);
    co_await std::move(reloading);
    co_return true;
}

void ExternalMCPStore::save(const std::optional<QString>& id, const ExternalMCPBody& body)
{
    OwnedTask::start(this, QStringLiteral("external MCP save"), [this, id, body](CancellationToken token) -> QCoro::Task<void> {
        auto saving = saveNow(id, body, token);
        const bool saved = co_await std::move(saving);
        // After cancellation the store may no longer exist, so the signal must not be sent from
        // it.
        if (token.isCancelled()) co_return;
        Q_EMIT saveFinished(saved);
    });
}

void ExternalMCPStore::setEnabled(const ExternalMCPServer& server, bool enabled)
{
    // An update carries the whole record, so the switch resends the server's current values with
    // the new enabled flag. The secret is left empty because the pane does not hold the stored
    // one.
    const ExternalMCPBody body{server.label, server.url.value_or(QString()), server.authTypeOrNone(), server.headerOrDefault(),
                               QString(), enabled};
    // The id is copied because the reference may point into the list, which a reload replaces
    // while the task is waiting.
    const QString id = server.id;
    OwnedTask::start(this, QStringLiteral("external MCP enable"), [this, id, body](CancellationToken token) -> QCoro::Task<void> {
        auto saving = saveNow(id, body, token);
        co_await std::move(saving);
    });
}

void ExternalMCPStore::test(const ExternalMCPServer& server)
{
    const QString id = server.id;
    OwnedTask::start(this, QStringLiteral("external MCP test"), [this, id](CancellationToken token) -> QCoro::Task<void> {
        // The row is marked busy by id, not by position, so the mark still fits after the reload
        // has replaced the list.
        m_busy.insert(id);
        Q_EMIT changed();
        const APIClient client = m_client;
        std::exception_ptr failure;
        qint64 count = 0;
        try {
            auto testing = client.post<ExternalMCPTestReply>(Endpoint::mcpServerTest(id), std::nullopt, token);
            count = (co_await std::move(testing)).toolCount;
            token.throwIfCancelled();
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("test"), {}, token);
            if (!co_await std::move(failing)) co_return;
        } else {
            // A count of 3 gives "Connected · 3 tools found."
            m_notice = QStringLiteral("Connected \u00b7 ") + QString::number(count) + QStringLiteral(" tools found.");
            Q_EMIT changed();
            auto reloading = loadNow(token);
            co_await std::move(reloading);
            if (token.isCancelled()) co_return;
        }
        // Reached after success and after a shown failure, so the row is released in both cases.
        // On success this comes after the reload, which keeps the row busy until the fresh list is
        // in.
        m_busy.remove(id);
        Q_EMIT changed();
    });
}

void ExternalMCPStore::listTools(const ExternalMCPServer& server)
{
    const QString id = server.id;
    OwnedTask::start(this, QStringLiteral("external MCP tools"), [this, id](CancellationToken token) -> QCoro::Task<void> {
        m_busy.insert(id);
        Q_EMIT changed();
        const APIClient client = m_client;
        std::exception_ptr failure;
        try {
            auto reading = client.get<ExternalMCPTools>(Endpoint::mcpServerTools(id), token);
            ExternalMCPTools tools = co_await std::move(reading);
            token.throwIfCancelled();
            // Replaces the names from an earlier listing of the same server. When the request
            // fails this line is not reached, and the earlier names stay.
            m_tools.insert(id, tools.names);
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("list tools"), {}, token);
            if (!co_await std::move(failing)) co_return;
        }
        // No reload is needed first, because reading the tools changes nothing in the list of
        // servers.
        m_busy.remove(id);
        Q_EMIT changed();
    });
}

void ExternalMCPStore::remove(const ExternalMCPServer& server)
{
    const QString id = server.id;
    OwnedTask::start(this, QStringLiteral("external MCP remove"), [this, id](CancellationToken token) -> QCoro::Task<void> {
        m_busy.insert(id);
        Q_EMIT changed();
        const APIClient client = m_client;
        std::exception_ptr failure;
        try {
            auto removing = client.del<ExternalMCPReply>(Endpoint::mcpServer(id), std::nullopt, token);
            co_await std::move(removing);
            token.throwIfCancelled();
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("remove"), {}, token);
            if (!co_await std::move(failing)) co_return;
        } else {
            // The row itself disappears with the reload below, not here. If the reload fails, the
            // old list stays on show with the load error.
            m_notice = QStringLiteral("MCP server removed.");
            Q_EMIT changed();
            auto reloading = loadNow(token);
            co_await std::move(reloading);
            if (token.isCancelled()) co_return;
        }
        m_busy.remove(id);
        Q_EMIT changed();
    });
}

} // namespace tolvane
