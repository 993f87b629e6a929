#pragma once
// Keychain items in memory, guarded by one lock. Never touches the system
// keychain and never writes a file.

#include "TolvaneKit/platform/KeychainBacking.h"

#include <QtCore/QHash>

#include <mutex>

namespace tolvane {

class KeychainMemoryBacking final : public KeychainBacking {
public:
    KeychainMemoryBacking() = default;
    /// Seeds the items of `service` with `entries` (account -> text).
    KeychainMemoryBacking(const QString& service, const QHash<QString, QString>& entries);

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& data) override;
    bool remove(const QString& service, const QString& account) override;

private:
    std::mutex m_lock;
    QHash<QString, QByteArray> m_entries; // key: service + '\n' + account
};

} // namespace tolvane
