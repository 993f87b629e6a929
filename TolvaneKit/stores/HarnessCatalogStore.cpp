#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"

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

// CLIKind's reads of the current catalogue live here, with the catalogue, so
// the model itself depends on no store.

CLIKind CLIKind::fromSettingsKey(const QString& key)
{
    return fromSettingsKey(key, HarnessCatalogStore::shared().catalog());
}

std::optional<HarnessProfile> CLIKind::profile() const
{
    return profile(HarnessCatalogStore::shared().catalog());
}

QString CLIKind::displayName() const
{
    return displayName(HarnessCatalogStore::shared().catalog());
}

QString CLIKind::shortLabel() const
{
    return shortLabel(HarnessCatalogStore::shared().catalog());
}

std::optional<QString> CLIKind::brandHex() const
{
    return brandHex(HarnessCatalogStore::shared().catalog());
}

QString CLIKind::settingsKey() const
{
    return settingsKey(HarnessCatalogStore::shared().catalog());
}

QStringList CLIKind::quickCommands() const
{
    return quickCommands(HarnessCatalogStore::shared().catalog(), HarnessCatalogStore::bundled());
}

std::optional<QString> CLIKind::argsHint() const
{
    return argsHint(HarnessCatalogStore::shared().catalog(), HarnessCatalogStore::bundled());
}

QStringList CLIKind::oauthHosts() const
{
    return oauthHosts(HarnessCatalogStore::shared().catalog(), HarnessCatalogStore::bundled());
}

QStringList CLIKind::mcpSetupSteps(const QString& mcpURL) const
{
    return mcpSetupSteps(mcpURL, HarnessCatalogStore::shared().catalog(), HarnessCatalogStore::bundled());
}

QList<CLIKind> CLIKind::catalogued()
{
    return catalogued(HarnessCatalogStore::shared().catalog());
}

QList<CLIKind> CLIKind::pickable()
{
    return pickable(HarnessCatalogStore::shared().catalog());
}

QList<CLIKind> CLIKind::assignmentPickable()
{
    return assignmentPickable(HarnessCatalogStore::shared().catalog());
}

std::optional<QStringList> SessionRowCapabilities::currentCatalogueDeleteMachines(const QString& cliKey)
{
    return catalogueDeleteMachines(HarnessCatalogStore::shared().catalog(), cliKey);
}

} // namespace tolvane
