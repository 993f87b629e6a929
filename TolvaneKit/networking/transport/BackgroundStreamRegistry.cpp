/*
 * Keeps cancel operations under random ids, with every access to the table under one lock.
 */
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"

namespace tolvane {

BackgroundStreamRegistry& BackgroundStreamRegistry::shared()
{
    static BackgroundStreamRegistry registry;
    return registry;
}

QUuid BackgroundStreamRegistry::registerStream(Cancel cancel)
{
    const QUuid id = QUuid::createUuid();
    std::lock_guard lock(m_lock);
    m_handles.insert(id, std::move(cancel));
    return id;
}

void BackgroundStreamRegistry::unregisterStream(const QUuid& id)
{
    std::lock_guard lock(m_lock);
    m_handles.remove(id);
}

void BackgroundStreamRegistry::cancelAll()
{
    // Taken out under the lock but called after it is released, because a cancel may call
    // unregisterStream, which takes the same non-recursive mutex; its id is then already gone and
    // removing it does nothing.
    QList<Cancel> cancels;
    {
        std::lock_guard lock(m_lock);
        cancels = m_handles.values();
        m_handles.clear();
    }
    for (const Cancel& cancel : cancels)
        if (cancel) cancel();
}

int BackgroundStreamRegistry::count() const
{
    std::lock_guard lock(m_lock);
    return int(m_handles.size());
}

} // namespace tolvane
