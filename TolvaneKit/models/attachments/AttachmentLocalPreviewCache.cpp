/*
 * Keeps image bytes in a hash and their ids in an age-ordered list, both in one process-wide
 * instance. Every change must touch both, or eviction would miss an image.
 */
#include "TolvaneKit/models/attachments/AttachmentLocalPreviewCache.h"

#include <QtCore/QStringList>

namespace tolvane::AttachmentLocalPreviewCache {

namespace {
struct Cache {
    QHash<QString, QByteArray> images;
    QStringList order; // oldest first
};
Cache& cache()
{
    static Cache c;
    return c;
}
} // namespace

void store(const QByteArray& image, const QString& localPreviewID)
{
    Cache& c = cache();
    // Storing an id again makes it the newest; a leftover duplicate would evict its image too
    // early.
    c.order.removeAll(localPreviewID);
    c.order.append(localPreviewID);
    c.images.insert(localPreviewID, image);
    while (c.order.size() > kCapacity) c.images.remove(c.order.takeFirst());
}

void remove(const QString& localPreviewID)
{
    Cache& c = cache();
    c.order.removeAll(localPreviewID);
    c.images.remove(localPreviewID);
}

bool contains(const QString& localPreviewID)
{
    return cache().images.contains(localPreviewID);
}

QHash<QString, QByteArray> images()
{
    return cache().images;
}

void reset()
{
    cache() = Cache{};
}

} // namespace tolvane::AttachmentLocalPreviewCache
