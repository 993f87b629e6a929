#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

// Resources of a static library must be registered by name.
static void registerHarnessCatalogResource()
{
    Q_INIT_RESOURCE(harness_catalog);
}

namespace tolvane {

HarnessCatalogStore::HarnessCatalogStore(HarnessCatalog initial, QObject* parent)
    : QObject(parent)
    , m_current(std::move(initial))
{
}

HarnessCatalogStore& HarnessCatalogStore::shared()
{
    static HarnessCatalogStore* store = [] {
        auto* s = new HarnessCatalogStore(bundled());
        if (auto* app = QCoreApplication::instance()) s->moveToThread(app->thread());
        return s;
    }();
    return *store;
}

const HarnessCatalog& HarnessCatalogStore::bundled()
{
    static const HarnessCatalog catalog = [] {
        registerHarnessCatalogResource();
        QFile file(QStringLiteral(":/tolvane/harness-catalog.json"));
        if (!file.open(QIODevice::ReadOnly)) qFatal("bundled harness catalog is missing from the resources");
        try {
            return HarnessCatalog::fromJson(json::parse(file.readAll()), QString());
        } catch (const JsonError& e) {
            qFatal("bundled harness catalog does not decode: %s", qPrintable(e.text()));
        }
    }();
    return catalog;
}

HarnessCatalog HarnessCatalogStore::catalog() const
{
    std::lock_guard lock(m_lock);
    return m_current;
}

void HarnessCatalogStore::publish(HarnessCatalog catalog)
{
    {
        std::lock_guard lock(m_lock);
        m_current = std::move(catalog);
    }
    Q_EMIT catalogChanged();
}

} // namespace tolvane
