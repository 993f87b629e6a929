/*
 * Keeps the settings catalog on show, swaps in a fetched one and searches whichever it holds. A
 * load decodes into a local value and touches the members after the await, once the store, the
 * token and the generation number have all been checked. Decoding and request failures both end as
 * text in the source error.
 */
#include "TolvaneKit/stores/settings/SettingsV2CatalogStore.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/settings/SettingsV2Search.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

SettingsV2CatalogStore::SettingsV2CatalogStore(QObject* parent)
    : QObject(parent), m_catalog(SettingsV2Catalog::fixture())
{
}

SettingsV2CatalogStore::Fetch SettingsV2CatalogStore::fetchWith(APIClient client)
{
    // The client sits in the closure, not in the coroutine's frame, so the Fetch must outlive the
    // task it starts; load does this by taking it by value.
    return [client](CancellationToken token) -> QCoro::Task<QByteArray> {
        auto asking = client.getData(Endpoint::settingsCatalog(), token);
        QByteArray bytes = co_await std::move(asking);
        co_return bytes;
    };
}

QCoro::Task<void> SettingsV2CatalogStore::load(Fetch fetch, CancellationToken token)
{
    const quint64 generation = ++m_generation;
    QPointer<SettingsV2CatalogStore> self(this);
    std::optional<SettingsV2Catalog> decoded;
    std::optional<QString> failure;
    try {
        auto asking = fetch(token);
        const QByteArray bytes = co_await std::move(asking);
        // Decoding has its own handler so that a bad answer keeps the decoder's text instead of
        // passing through APIError.
        try {
            decoded = SettingsV2Catalog::fromJson(json::parse(bytes)).includingWorkspaceSection();
        } catch (const JsonError& e) {
            failure = e.text();
        }
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        if (error.kind() == APIError::Case::cancelled) co_return;
        failure = error.errorDescription();
    }
    // The store is tested first because m_generation may be read only while it exists.
    if (!self || token.isCancelled() || generation != m_generation) co_return;
    if (decoded) {
        m_catalog = std::move(*decoded);
        Q_EMIT catalogChanged();
        setSourceError(std::nullopt);
    } else {
        setSourceError(failure);
    }
}

QList<SettingsV2SearchResult> SettingsV2CatalogStore::search(const QString& query) const
{
    return SettingsV2Search::search(m_catalog, query);
}

void SettingsV2CatalogStore::setSourceError(std::optional<QString> error)
{
    if (error == m_sourceError) return;
    m_sourceError = std::move(error);
    Q_EMIT sourceErrorChanged();
}

} // namespace tolvane
