#pragma once
// The process-wide harness catalogue that every CLI kind reads. Readable from
// any thread: the current catalogue is copied out under the store's lock.
// Starts from the built-in catalogue; `publish` replaces it and signals.

#include "TolvaneKit/models/HarnessCatalog.h"

#include <QtCore/QObject>

#include <mutex>

namespace tolvane {

class HarnessCatalogStore : public QObject {
    Q_OBJECT
public:
    static constexpr int supportedSchemaVersion = 1;

    explicit HarnessCatalogStore(HarnessCatalog initial, QObject* parent = nullptr);

    /// The one process-wide store, made on first use (any thread).
    static HarnessCatalogStore& shared();
    /// The built-in catalogue, decoded once from the kit's resources.
    static const HarnessCatalog& bundled();

    /// A copy of the current catalogue.
    HarnessCatalog catalog() const;
    /// Replaces the current catalogue and emits `catalogChanged`.
    void publish(HarnessCatalog catalog);

Q_SIGNALS:
    void catalogChanged();

private:
    mutable std::mutex m_lock;
    HarnessCatalog m_current;
};

} // namespace tolvane
