/*
 * Holds the one backing the process shares, with a mutex around each look at or change of it.
 */
#include "TolvaneKit/platform/KeychainBacking.h"

#include "TolvaneKit/platform/KeychainSecretService.h"
#include "TolvaneKit/platform/KeychainSystemBacking.h"

#include <mutex>

namespace tolvane {

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<KeychainBacking>& installed()
{
    static std::shared_ptr<KeychainBacking> backing;
    return backing;
}

} // namespace

std::shared_ptr<KeychainBacking> KeychainBacking::system()
{
    std::lock_guard guard(lock());
    // The slot is empty at first and after `setSystem(nullptr)`; filling it under the lock gives
    // simultaneous first callers the same backing.
    if (!installed()) installed() = std::make_shared<KeychainSystemBacking>(std::make_shared<KeychainSecretService>());
    return installed();
}

void KeychainBacking::setSystem(std::shared_ptr<KeychainBacking> backing)
{
    std::lock_guard guard(lock());
    installed() = std::move(backing);
}

} // namespace tolvane
