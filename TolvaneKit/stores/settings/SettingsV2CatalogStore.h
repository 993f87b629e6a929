#pragma once
// The settings catalog the Settings window shows and searches. It starts
// with the built-in catalog; `load` asks GET "/api/home/settings/catalog"
// and, when the answer decodes (strictly), shows it with the Workspace
// section. A failed load keeps what is shown and sets `sourceError` (the
// request's user text or the decoding description); a cancelled load
// changes nothing. Overlapping loads: only the newest started applies, so
// a late answer never replaces a newer one. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class APIClient;

class SettingsV2CatalogStore : public QObject {
    Q_OBJECT
public:
    /// Reads the catalog's bytes; throws the request's error.
    using Fetch = std::function<QCoro::Task<QByteArray>(CancellationToken token)>;

    explicit SettingsV2CatalogStore(QObject* parent = nullptr);

    /// GET "/api/home/settings/catalog" through `client`.
    static Fetch fetchWith(APIClient client);

    const SettingsV2Catalog& catalog() const { return m_catalog; }
    const std::optional<QString>& sourceError() const { return m_sourceError; }

    /// Never throws.
    QCoro::Task<void> load(Fetch fetch, CancellationToken token = CancellationToken::none());

    /// The catalog's search (trimmed, lower-cased query; catalog order).
    QList<SettingsV2SearchResult> search(const QString& query) const;

Q_SIGNALS:
    /// The catalog was replaced.
    void catalogChanged();
    /// `sourceError` changed.
    void sourceErrorChanged();

private:
    void setSourceError(std::optional<QString> error);

    SettingsV2Catalog m_catalog;
    std::optional<QString> m_sourceError;
    quint64 m_generation = 0;
};

} // namespace tolvane
