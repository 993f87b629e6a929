/*
 * Sends each operation to the service until one outcome is `unavailable`. That call and the later
 * ones then go to memory, and there is no way back during the run. Memory starts empty, so reads
 * after the switch find only what was written since.
 */
#include "TolvaneKit/platform/KeychainSystemBacking.h"

#include "TolvaneKit/core/Log.h"

namespace tolvane {

using Outcome = KeychainService::Outcome;

KeychainSystemBacking::KeychainSystemBacking(std::shared_ptr<KeychainService> service)
    : m_service(std::move(service))
{
}

bool KeychainSystemBacking::fellBack(Outcome outcome)
{
    if (outcome != Outcome::unavailable) return false;
    // `exchange` returns the old value, so when several threads fail at once only the first logs.
    if (!m_standIn.exchange(true))
        Log::failure(QStringLiteral("keychain: no Secret Service answers; keeping sign-in in memory for this run"));
    return true;
}

std::optional<QByteArray> KeychainSystemBacking::read(const QString& service, const QString& account)
{
    if (!m_standIn.load()) {
        KeychainService::Result r = m_service->readItem(service, account);
        if (!fellBack(r.outcome)) {
            if (r.outcome == Outcome::ok) return r.data;
            // `notFound` and `failed` both read as nothing, without switching over.
            return std::nullopt;
        }
    }
    return m_memory.read(service, account);
}

bool KeychainSystemBacking::write(const QString& service, const QString& account, const QByteArray& data)
{
    if (!m_standIn.load()) {
        const Outcome o = m_service->writeItem(service, account, data).outcome;
        if (!fellBack(o)) return o == Outcome::ok;
    }
    return m_memory.write(service, account, data);
}

bool KeychainSystemBacking::remove(const QString& service, const QString& account)
{
    if (!m_standIn.load()) {
        const Outcome o = m_service->removeItem(service, account).outcome;
        // A missing item counts as removed; `failed` does not.
        if (!fellBack(o)) return o == Outcome::ok || o == Outcome::notFound;
    }
    return m_memory.remove(service, account);
}

} // namespace tolvane
