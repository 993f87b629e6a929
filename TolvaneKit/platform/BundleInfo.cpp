/*
 * Holds one process-wide dictionary that setMain replaces whole, without merging keys.
 */
#include "TolvaneKit/platform/BundleInfo.h"

#include <mutex>

namespace tolvane::BundleInfo {

namespace {
std::mutex g_mutex;
QVariantMap g_info; // guarded by g_mutex
} // namespace

QVariantMap main()
{
    std::lock_guard lock(g_mutex);
    // The returned copy is made before the lock is released.
    return g_info;
}

void setMain(const QVariantMap& info)
{
    std::lock_guard lock(g_mutex);
    g_info = info;
}

} // namespace tolvane::BundleInfo
