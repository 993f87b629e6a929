// The page viewer model: what the page posts ("tnPage", "tnSecretRequest"),
// the vault entry it asks for, the answers the model injects, the error
// reports of the vault entry flow and the browser ticket.
#include "TolvaneKit/web/pages/PageViewerModel.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/pages/PageScriptText.h"
#include "TolvaneKit/models/pages/PageSubmitMessage.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/web/pages/PageWebPage.h"

namespace tolvane {

// Handles what the page posts: a submit message, and a request for a secret that is met through a
// vault entry. A secret request sits in m_pendingSecretRequestId while its ticket is fetched and
// in m_secretEntry while the entry is open, and the page learns the outcome through
// resolvePageSecret(). One request is in progress at a time. identityChanged() can clear the
// pending id during the fetch, so the coroutine compares it again after the wait. Browser tickets
// and error reports do not touch this request state.
void PageViewerModel::pageMessage(const QJsonValue& body)
{
    const std::optional<QString> title = PageSubmitMessage::sessionTitle(body, m_pageId);
    // The channel exists in the main frame only; its address is the page's own.
    const QUrl frame = m_page->url();
    if (!title || !m_policy.isThisPage(frame)) {
        Log::failure(QStringLiteral("page submit message refused"));
        return;
    }
    set(m_submittedTo, *title);
}

void PageViewerModel::secretRequestMessage(const QJsonValue& body)
{
    const std::optional<PageSecretRequest> request = PageSecretRequest::parse(body, m_pageId);
    if (!request) return; // dropped in silence, no answer
    pageSecretRequested(*request, m_page->url(), true);
}

void PageViewerModel::pageSecretRequested(const PageSecretRequest& request, const QUrl& frameURL, bool mainFrame)
{
    // A request that fails these checks gets no answer, while a valid one that comes at a busy
    // time is refused below, so the page need not wait for it.
    if (!mainFrame || frameURL.isEmpty() || !m_policy.isThisPage(frameURL) || request.pageId != m_pageId) return;
    if (m_secretEntry || m_pendingSecretRequestId) {
        resolvePageSecret(request.requestId, false, std::nullopt);
        return;
    }
    // Set before the task starts, so a second request that arrives during the fetch is refused:
    // with A pending, B is answered with saved false at once.
    m_pendingSecretRequestId = request.requestId;
    const std::optional<PagesAPI> api = m_api;
    OwnedTask::start(this, QStringLiteral("page vault entry ticket"), [this, api, request](CancellationToken token) -> QCoro::Task<void> {
        if (!api) {
            m_pendingSecretRequestId.reset();
            resolvePageSecret(request.requestId, false, std::nullopt);
            co_return;
        }
        const quint64 identity = identityNow();
        try {
            QCoro::Task<QUrl> fetching = api->vaultEntryURL(m_pageId, request.name, request.label, request.requestId);
            const QUrl url = co_await std::move(fetching);
            token.throwIfCancelled();
            // Either difference means the request is no longer this task's. identityChanged() has
            // by then cleared the id and answered the page, so the URL is dropped without a second
            // answer.
            if (m_pendingSecretRequestId != request.requestId || identityNow() != identity) co_return;
            m_pendingSecretRequestId.reset();
            m_secretEntry = PageVaultEntry{request, url};
            Q_EMIT changed();
        } catch (const PagesAPIError& error) {
            token.throwIfCancelled();
            if (m_pendingSecretRequestId != request.requestId) co_return;
            // Cleared before the page is answered, so that a new request from the page is not
            // refused as busy.
            m_pendingSecretRequestId.reset();
            setNotice(vaultEntryFailedText());
            resolvePageSecret(request.requestId, false, std::nullopt);
            reportVaultEntryError(QStringLiteral("entry_ticket_failed"));
            Log::failure(QStringLiteral("page vault entry request failed: %1").arg(error.message()));
        }
    });
}

// May be called twice for one entry. A save with a valid name answers the page at once but leaves
// the entry open; a later call without a save closes it. Example: saved with a name, then closed,
// gives one answer, true; closed without a save gives one answer, false. A call whose id is not
// the open entry's does nothing.
void PageViewerModel::completeSecretEntry(const QString& requestId, bool saved, const std::optional<QString>& name)
{
    if (!m_secretEntry || m_secretEntry->request.requestId != requestId) return;
    if (saved && name && PageSecretRequest::validSavedName(*name)) {
        if (!m_resolvedSecretRequests.contains(requestId)) {
            m_resolvedSecretRequests.insert(requestId);
            resolvePageSecret(requestId, true, name);
        }
        return;
    }
    m_secretEntry.reset();
    Q_EMIT changed();
    // remove() returns true when the save was already answered, and also forgets the id.
    if (!m_resolvedSecretRequests.remove(requestId)) resolvePageSecret(requestId, false, std::nullopt);
}

void PageViewerModel::resolvePageSecret(const QString& requestId, bool saved, const std::optional<QString>& name)
{
    m_page->runJavaScript(PageScriptText::secretResolve(requestId, saved, name));
}

void PageViewerModel::reportVaultEntryError(const QString& kind)
{
    // These tests come before admit() so that an unreported kind or a signed-out model does not
    // count against the throttle.
    if (!PageVaultErrorThrottle::isReportedKind(kind) || !m_api) return;
    if (!m_vaultErrors.admit(kind, nowMs())) return;
    ErrorOutbox* outbox = m_environment ? m_environment->errors : nullptr;
    if (!outbox) return;
    const QString detail = PageVaultErrorThrottle::detail(kind);
    OwnedTask::start(this, QStringLiteral("pages vault error report"), [outbox, detail](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> reporting = outbox->report(PageVaultErrorThrottle::reportKind(), AppLogBuild::current(), detail);
        co_await std::move(reporting);
    });
}

// Not started through OwnedTask here, so the model may be deleted while the ticket is fetched. The
// API is therefore copied into the coroutine and the model is reached through a weak pointer after
// the wait. If it is gone, the failure is still logged but no notice is set.
QCoro::Task<std::optional<QUrl>> PageViewerModel::browserURL()
{
    if (!m_api) {
        setNotice(signedOutText());
        co_return std::nullopt;
    }
    const PagesAPI api = *m_api;
    QPointer<PageViewerModel> self = this;
    try {
        QCoro::Task<QUrl> opening = api.openURL(m_pageId);
        const QUrl url = co_await std::move(opening);
        co_return url;
    } catch (const PagesAPIError& error) {
        if (self) self->setNotice(QStringLiteral("Could not open in the browser: ") + error.message());
        Log::failure(QStringLiteral("page browser open failed: %1").arg(error.message()));
    }
    co_return std::nullopt;
}

} // namespace tolvane
