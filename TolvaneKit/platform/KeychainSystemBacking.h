#pragma once
// The application's keychain: a keychain service (the Secret Service) while
// it answers. Once it does not answer, items are kept in memory for the rest
// of the run and one warning line says so; nothing is ever written to a
// plain file.

#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneKit/platform/KeychainService.h"

#include <atomic>

namespace tolvane {

class KeychainSystemBacking final : public KeychainBacking {
public:
    explicit KeychainSystemBacking(std::shared_ptr<KeychainService> service);

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& data) override;
    bool remove(const QString& service, const QString& account) override;
    bool isStandIn() const override { return m_standIn.load(); }

private:
    /// True when the outcome means no keychain answers (and switches over).
    bool fellBack(KeychainService::Outcome outcome);

    std::shared_ptr<KeychainService> m_service;
    KeychainMemoryBacking m_memory;
    std::atomic<bool> m_standIn{false};
};

} // namespace tolvane
