/*
 * Spreads one account change to listeners by signal and by hub notice, where either the hub or the
 * cache may be absent.
 */
#include "TolvaneKit/stores/pages/PagesIdentity.h"

#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"

#include <QtCore/QTimer>

namespace tolvane {

PagesIdentity::PagesIdentity(NotificationHub* hub, PageMetadataCache* cache, QObject* parent)
    : QObject(parent)
    , m_hub(hub)
    , m_cache(cache)
{
}

void PagesIdentity::changed()
{
    // Runs before the signal and the notice, so their listeners already find the cache stale.
    PageMetadataCache::markStale();
    ++m_generation;
    Q_EMIT generationChanged(m_generation);
    if (m_hub) m_hub->post(didChangeNotice);
    if (m_cache) {
        QPointer<PageMetadataCache> cache = m_cache;
        QTimer::singleShot(0, cache, [cache] {
            if (cache) cache->clear();
        });
    }
}

} // namespace tolvane
