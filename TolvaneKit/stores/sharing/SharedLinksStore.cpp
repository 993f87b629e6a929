/*
 * Lists the account's share links and revokes one or all of them. The plain methods start owned
 * tasks around the awaitable ones, and a successful revoke flows into a fresh load, so the list is
 * read again from the server instead of being edited locally. Failures of both kinds meet in one
 * method that updates the members, signals, and then logs and reports.
 */
#include "TolvaneKit/stores/sharing/SharedLinksStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/settings/IntegrationFailure.h"

#include <algorithm>

namespace tolvane {

namespace {

const QString sharedLinksFeature = QStringLiteral("Shared links");

} // namespace

SharedLinksStore::SharedLinksStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
}

bool SharedLinksStore::hasActiveLink() const
{
    return std::any_of(m_links.begin(), m_links.end(), [](const WorkspaceShareLink& link) { return link.isActive(); });
}

QCoro::Task<void> SharedLinksStore::fail(std::exception_ptr error, QString action, QStringList secrets)
{
    // The secrets go into the making of the text, because this same text is then shown, logged and
    // reported.
    const QString text = IntegrationFailure::userText(error, secrets);
    m_error = text;
    m_notice.reset();
    Q_EMIT changed();
    // Members and signal are finished before this await, and nothing touches the store after it.
    auto reporting = IntegrationFailure::logAndReport(m_errors, sharedLinksFeature, action, QString::fromLatin1(reportKind), text);
    co_await std::move(reporting);
}

void SharedLinksStore::load()
{
    OwnedTask::start(this, QStringLiteral("shared links load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadNow(token);
        co_await std::move(loading);
    });
}

void SharedLinksStore::revoke(const QString& token)
{
    // Built before the task starts, since the token is a reference that may not outlive this call;
    // the task holds its own copy of the request.
    const WorkspaceShareMutationRequest request = WorkspaceShareMutationRequest::revoke(token);
    OwnedTask::start(this, QStringLiteral("shared link revoke"), [this, request](CancellationToken cancel) -> QCoro::Task<void> {
        auto mutating = mutateNow(request, QStringLiteral("revoke"), cancel);
        co_await std::move(mutating);
    });
}

void SharedLinksStore::revokeAll()
{
    OwnedTask::start(this, QStringLiteral("shared links revoke all"), [this](CancellationToken cancel) -> QCoro::Task<void> {
        auto mutating = mutateNow(WorkspaceShareMutationRequest::revokeAll(), QStringLiteral("revoke all"), cancel);
        co_await std::move(mutating);
    });
}

QCoro::Task<void> SharedLinksStore::loadNow(CancellationToken token)
{
    const quint64 generation = ++m_loadGeneration;
    ++m_loadsRunning;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    std::exception_ptr failure;
    try {
        auto reading = client.get<WorkspaceShareLinksResponse>(
            Endpoint::settingsNativePath(QStringLiteral("/api/home/sessions/share?all=1")), token);
        WorkspaceShareLinksResponse answer = co_await std::move(reading);
        // Turns a cancellation that arrived with the answer into an exception, so the handler
        // below leaves before a member is used.
        token.throwIfCancelled();
        // An older load that ends after a newer one started writes nothing.
        if (generation == m_loadGeneration) m_links = std::move(answer.shares);
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    // The failure of an overtaken load is dropped without text, log line or report.
    if (failure && generation == m_loadGeneration) {
        auto failing = fail(failure, QStringLiteral("load"), {});
        co_await std::move(failing);
        if (token.isCancelled()) co_return;
    }
    // With two overlapping loads the count goes 2, 1, 0, and loading clears at 0, whichever load
    // ends first.
    if (--m_loadsRunning == 0) m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> SharedLinksStore::mutateNow(WorkspaceShareMutationRequest request, QString action, CancellationToken token)
{
    const APIClient client = m_client;
    const QStringList secrets{request.token.value_or(QString())};
    std::exception_ptr failure;
    try {
        auto posting = client.post<WorkspaceShareMutationReply>(Endpoint::sessionShare(), request.toJsonBytes(), token);
        co_await std::move(posting);
        token.throwIfCancelled();
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    if (failure) {
        // A failed revoke returns without reloading, so the list stays as it was.
        auto failing = fail(failure, action, secrets);
        co_await std::move(failing);
        co_return;
    }
    // The action string picks the notice as well as naming the log line, so it must match the one
    // revokeAll passes.
    m_notice = action == QLatin1String("revoke all") ? QStringLiteral("All active links were revoked.")
                                                     : QStringLiteral("Link revoked.");
    Q_EMIT changed();
    // This load takes a new generation, so a list requested before the revoke can't overwrite the
    // newer one. It keeps the notice unless it fails.
    auto reloading = loadNow(token);
    co_await std::move(reloading);
}

} // namespace tolvane
