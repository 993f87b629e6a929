#pragma once
// Keychain items in the desktop's Secret Service, through QtKeychain, stored as
// text and written in place. Every job of the process runs on one keychain
// thread and the caller waits for it (up to a time-out), so callers on any
// thread get a synchronous answer and no caller's event loop is re-entered.

#include "TolvaneKit/platform/KeychainService.h"

#include <chrono>

namespace tolvane {

class KeychainSecretService final : public KeychainService {
public:
    explicit KeychainSecretService(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    Result readItem(const QString& service, const QString& account) override;
    Result writeItem(const QString& service, const QString& account, const QByteArray& data) override;
    Result removeItem(const QString& service, const QString& account) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace tolvane
