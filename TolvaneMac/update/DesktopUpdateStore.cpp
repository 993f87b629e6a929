#include "TolvaneMac/update/DesktopUpdateStore.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

QCoro::Task<bool> desktopUpdateNoRelease()
{
    co_return false;
}

} // namespace

DesktopUpdateStore::DesktopUpdateStore(Check check, QObject* parent)
    : QObject(parent)
    , m_check(check ? std::move(check) : Check(&desktopUpdateNoRelease))
{
}

void DesktopUpdateStore::setChecking(bool value)
{
    if (m_checking == value) return;
    m_checking = value;
    Q_EMIT changed();
}

QCoro::Task<void> DesktopUpdateStore::runCheck()
{
    ++m_checkCount;
    setChecking(true);
    QPointer<DesktopUpdateStore> self(this);
    bool ready = false;
    try {
        auto check = m_check();
        ready = co_await std::move(check);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("desktop update check failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log::failure(QStringLiteral("desktop update check failed"));
    }
    if (!self) co_return;
    if (ready && !m_updateReady) m_updateReady = true;
    setChecking(false);
    if (ready) Q_EMIT changed();
}

QCoro::Task<void> DesktopUpdateStore::checkNow()
{
    if (m_checking || m_applying) co_return;
    co_await runCheck();
}

QCoro::Task<void> DesktopUpdateStore::checkAndApplyIfEnabled()
{
    if (!m_automatic || m_checking || m_applying) co_return;
    co_await runCheck();
}

QCoro::Task<void> DesktopUpdateStore::restartNow()
{
    if (!m_updateReady || m_applying) co_return;
    ++m_restartCount;
    // Installing a release comes with the release feed; until then nothing is replaced.
    co_return;
}

} // namespace tolvane
