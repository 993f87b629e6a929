/*
 * Loads either the list of apps or one app's groups through an asynchronous loader and signals
 * when the visible state changes. Opening an app or going back switches the screen and clears the
 * old groups before the matching load starts. Both loads follow one path: mark loading, await the
 * answer, store it or pass the exception to the failure handler, then mark the load ended. A
 * shared alive flag, copied into each load, tells a resumed coroutine whether the store still
 * exists.
 */
#include "TolvaneKit/stores/errorinbox/ErrorInboxStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/errorinbox/ErrorInboxClient.h"
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane {

ErrorInboxStore::ErrorInboxStore(std::shared_ptr<ErrorInboxLoading> loader, Log log, QObject* parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_log(std::move(log))
{
}

ErrorInboxStore::~ErrorInboxStore()
{
    *m_alive = false;
}

bool ErrorInboxStore::isCancellation(const std::exception_ptr& error)
{
    // Rethrowing is how the type held by an exception_ptr is found. The pointer must not be null,
    // as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return true;
    } catch (const URLError& e) {
        return e.code() == URLError::cancelled;
    } catch (...) {
        return false;
    }
}

void ErrorInboxStore::setLoading(bool value)
{
    if (m_loading == value) return;
    m_loading = value;
    Q_EMIT changed();
}

void ErrorInboxStore::endLoad()
{
    // The first load to end signals even if the loading flag is already down, because loadedOnce
    // changes too. Both fields are set before the single signal.
    const bool change = m_loading || !m_loadedOnce;
    m_loading = false;
    m_loadedOnce = true;
    if (change) Q_EMIT changed();
}

void ErrorInboxStore::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<void> ErrorInboxStore::load(CancellationToken token)
{
    if (m_screen.app) {
        auto loading = loadGroups(*m_screen.app, token);
        co_await std::move(loading);
    } else {
        auto loading = loadApps(token);
        co_await std::move(loading);
    }
}

QCoro::Task<void> ErrorInboxStore::loadApps(CancellationToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    setLoading(true);
    // co_await is not allowed inside a catch handler, so the exception is carried out of the block
    // and handled below.
    std::exception_ptr failure;
    try {
        auto asking = m_loader->summary(token);
        ErrorInboxSummary summary = co_await std::move(asking);
        if (!*alive) co_return;
        if (m_apps != summary.apps) {
            m_apps = std::move(summary.apps);
            Q_EMIT changed();
        }
        setError(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed again here because an exception skips the check inside the try block.
    if (!*alive) co_return;
    if (failure) {
        auto failing = fail(failure);
        co_await std::move(failing);
        if (!*alive) co_return;
    }
    endLoad();
}

// The app name is taken by value: load() passes the one held in m_screen, which can change while
// this coroutine is suspended.
QCoro::Task<void> ErrorInboxStore::loadGroups(QString app, CancellationToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    setLoading(true);
    std::exception_ptr failure;
    try {
        auto asking = m_loader->groups(app, token);
        ErrorInboxGroups groups = co_await std::move(asking);
        if (!*alive) co_return;
        // The user may have moved to another screen during the wait, so groups for an app no
        // longer shown are dropped.
        if (m_screen.app == app && m_groups != groups) {
            m_groups = std::move(groups);
            Q_EMIT changed();
        }
        setError(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (failure) {
        auto failing = fail(failure);
        co_await std::move(failing);
        if (!*alive) co_return;
    }
    endLoad();
}

QCoro::Task<void> ErrorInboxStore::openApp(QString app, CancellationToken token)
{
    m_screen = Screen{app};
    m_groups.reset();
    m_expanded.clear();
    Q_EMIT changed();
    auto loading = loadGroups(app, token);
    co_await std::move(loading);
}

QCoro::Task<void> ErrorInboxStore::showApps(CancellationToken token)
{
    m_screen = Screen{};
    m_groups.reset();
    m_expanded.clear();
    Q_EMIT changed();
    auto loading = loadApps(token);
    co_await std::move(loading);
}

void ErrorInboxStore::toggle(const QString& groupId)
{
    if (!m_expanded.remove(groupId)) m_expanded.insert(groupId);
    Q_EMIT changed();
}

QCoro::Task<void> ErrorInboxStore::fail(std::exception_ptr error)
{
    if (isCancellation(error)) co_return;
    QString text = QStringLiteral("The error list could not be read.");
    try {
        std::rethrow_exception(error);
    } catch (const ErrorInboxError& e) {
        text = e.message();
    } catch (...) {
    }
    setError(text);
    ::tolvane::Log::failure(QStringLiteral("Errors view: ") + text);
    // Only the last reported text is remembered. Failures A, A, B, A lead to three reports: A, B
    // and A again.
    if (m_reportedError == text) co_return;
    m_reportedError = text;
    if (!m_log) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    Log log = m_log; // the store may go while the report runs
    auto reporting = log(QStringLiteral("Errors view: ") + text);
    co_await std::move(reporting);
    (void)alive;
}

} // namespace tolvane
