/*
 * Loads, polls and fills the Xcode Cloud status, with all failures going through one shared
 * method. Each coroutine keeps a guarded pointer to the store and tests it after an await before
 * touching members. Loads may overlap: a counter tracks how many run, and a generation number
 * decides whose result is shown. A fill ends with a refreshing load, and polling repeats plain
 * loads with a pause between them.
 */
#include "TolvaneKit/stores/settings/XcodeCloudStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QPointer>

namespace tolvane {

XcodeCloudStore::XcodeCloudStore(APIClient client, ErrorOutbox* outbox, Clock* clock, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_outbox(outbox), m_clock(clock ? clock : Clock::system())
{
}

QCoro::Task<void> XcodeCloudStore::load(bool refresh, CancellationToken token)
{
    QPointer<XcodeCloudStore> self(this);
    const quint64 generation = ++m_loadGeneration;
    ++m_loading;
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    std::optional<XcodeCloudStatus> answer;
    std::exception_ptr failure;
    try {
        auto request = client.get<XcodeCloudStatus>(Endpoint::xcodeCloudStatus(refresh), token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cancellation can show in the token or as the request's own error; either way nothing is
    // recorded as a failure.
    const bool cancelled = token.isCancelled() || (failure && APIError::from(failure).kind() == APIError::Case::cancelled);
    const bool newest = generation == self->m_loadGeneration;
    // An overtaken load skips both branches and just lowers the counter, so neither its late
    // answer nor its late error replaces the newer one.
    if (answer && newest) {
        self->m_status = std::move(answer);
        self->m_refreshRunning = self->m_status->refresh && self->m_status->refresh->running;
    } else if (failure && !cancelled && newest) {
        // The counter is still raised during this await, so loading stays true until the report
        // attempt ends.
        auto failing = self->fail(failure, QStringLiteral("status"));
        co_await std::move(failing);
        if (!self) co_return;
    }
    --self->m_loading;
    Q_EMIT self->changed();
}

QCoro::Task<void> XcodeCloudStore::poll(CancellationToken token)
{
    QPointer<XcodeCloudStore> self(this);
    while (self && !token.isCancelled()) {
        auto loading = self->load(false, token);
        co_await std::move(loading);
        if (!self || token.isCancelled()) co_return;
        Clock* clock = self->m_clock;
        try {
            // The pause starts after the load has ended, so the period is the load time plus 20 s,
            // or 2 s while the server's check runs.
            co_await clock->sleepFor(self->m_refreshRunning ? kCheckingPollMs : kPollMs, token);
        } catch (...) {
            // A cancelled sleep throws, which ends polling quietly.
            co_return;
        }
    }
}

QCoro::Task<void> XcodeCloudStore::fill(XcodeCloudApp app)
{
    QPointer<XcodeCloudStore> self(this);
    const QString bundleId = app.bundleId;
    m_busyBundleID = bundleId;
    m_error.reset();
    m_notice = QStringLiteral("Creating the workflow and starting the first build…");
    Q_EMIT changed();
    const APIClient client = m_client;
    std::optional<XcodeCloudFillReply> reply;
    std::exception_ptr failure;
    try {
        json::ObjectWriter body;
        body.set(QStringLiteral("bundleId"), bundleId);
        auto request = client.post<XcodeCloudFillReply>(Endpoint::xcodeCloudFill(), body.toOrderedBytes());
        reply = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (reply) {
        self->m_notice = reply->notice();
        Q_EMIT self->changed();
        // The load clears the error but not the notice, so the reply's text stays visible unless
        // this reload fails.
        auto reloading = self->load(true);
        co_await std::move(reloading);
    } else {
        auto failing = self->fail(failure, QStringLiteral("fill workflow"));
        co_await std::move(failing);
    }
    if (!self) co_return;
    self->m_busyBundleID.reset();
    Q_EMIT self->changed();
}

QCoro::Task<void> XcodeCloudStore::fail(std::exception_ptr failure, QString action)
{
    QString text;
    try {
        // Rethrown to pick the text by type: a JsonError is first wrapped as a decoding error that
        // names the path.
        std::rethrow_exception(failure);
    } catch (const JsonError& e) {
        text = APIError::decoding(QStringLiteral("/api/home/xcode-cloud"), e.text()).errorDescription();
    } catch (...) {
        text = APIError::from(std::current_exception()).errorDescription();
    }
    m_error = text;
    m_notice.reset();
    Q_EMIT changed();
    Log::failure(QStringLiteral("Xcode Cloud %1 failed: %2").arg(action, text));
    if (!m_outbox) co_return;
    // The outbox throttles the reports and keeps them until they are delivered.
    auto reporting = m_outbox->report(QLatin1String(reportKind), AppLogBuild::current(), text);
    // No member is read after this await, so the store may go away while the report is under way.
    co_await std::move(reporting);
}

} // namespace tolvane
