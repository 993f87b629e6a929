/*
 * Reading, writing and removing build the same joined key and hold one mutex while they touch the
 * hash.
 */
#include "TolvaneKit/platform/KeychainMemoryBacking.h"

namespace tolvane {

namespace {
QString itemKey(const QString& service, const QString& account)
{
    // The separator keeps pairs apart: without it ("ab", "c") and ("a", "bc") would both become
    // "abc".
    return service + QLatin1Char('\n') + account;
}
} // namespace

KeychainMemoryBacking::KeychainMemoryBacking(const QString& service, const QHash<QString, QString>& entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) m_entries.insert(itemKey(service, it.key()), it.value().toUtf8());
}

std::optional<QByteArray> KeychainMemoryBacking::read(const QString& service, const QString& account)
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.constFind(itemKey(service, account));
    if (it == m_entries.cend()) return std::nullopt;
    // The result is built before the lock is released, so a later write cannot change it.
    return it.value();
}

bool KeychainMemoryBacking::write(const QString& service, const QString& account, const QByteArray& data)
{
    std::lock_guard lock(m_lock);
    m_entries.insert(itemKey(service, account), data);
    return true;
}

bool KeychainMemoryBacking::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(m_lock);
    m_entries.remove(itemKey(service, account));
    // An absent item counts as removed.
    return true;
}

} // namespace tolvane
