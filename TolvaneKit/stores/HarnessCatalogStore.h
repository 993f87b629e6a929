#pragma once
// The process-wide harness catalogue that every CLI kind reads. Readable from
// any thread: the current catalogue is copied out under the store's lock.
// `publish` replaces it and signals. With a cache file the store starts from
// the catalogue cached there by the last accepted refresh (a file that is
// missing, does not decode, has schema 2 or more or no profiles is ignored:
// the built-in copy is used), and every accepted catalogue is written there
// atomically (folder 0700, file 0600).

#include "TolvaneKit/models/HarnessCatalog.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tolvane {

class APIClient;
class URLSession;

/// The store's own refusals of a server catalogue.
class HarnessCatalogError : public std::runtime_error {
public:
    enum class Case { unsupportedSchema, http, empty };
    /// "Harness catalog schema <n> is newer than this app understands."
    static HarnessCatalogError unsupportedSchema(int version);
    /// "Harness catalog request failed (HTTP <status>)."
    static HarnessCatalogError http(int status);
    /// "The server's harness catalog was empty."
    static HarnessCatalogError empty();

    Case kind() const { return m_case; }
    int payload() const { return m_payload; }
    friend bool operator==(const HarnessCatalogError& a, const HarnessCatalogError& b)
    {
        return a.m_case == b.m_case && a.m_payload == b.m_payload;
    }

private:
    HarnessCatalogError(Case kind, int payload, const QString& text);
    Case m_case;
    int m_payload;
};

class HarnessCatalogStore : public QObject {
    Q_OBJECT
public:
    static constexpr int supportedSchemaVersion = 1;

    explicit HarnessCatalogStore(HarnessCatalog initial, QObject* parent = nullptr);
    /// Starts from the cached copy in `cacheFile`, else the built-in copy.
    explicit HarnessCatalogStore(std::optional<QString> cacheFile, QObject* parent = nullptr);

    /// "tolvane-harness-catalog.json" in the user's cache folder; none when
    /// the system names no cache folder.
    static std::optional<QString> defaultCacheFile();
    /// The catalogue a store with `cacheFile` starts from.
    static HarnessCatalog startingCatalog(const std::optional<QString>& cacheFile);
    const std::optional<QString>& cacheFile() const { return m_cacheFile; }

    /// The one process-wide store, made on first use (any thread).
    static HarnessCatalogStore& shared();
    /// The built-in catalogue, decoded once from the kit's resources.
    static const HarnessCatalog& bundled();

    /// A copy of the current catalogue.
    HarnessCatalog catalog() const;
    /// Replaces the current catalogue and emits `catalogChanged`.
    void publish(HarnessCatalog catalog);

    /// The status and body of one conditional catalogue request.
    struct FetchAnswer {
        int status = 0;
        QByteArray body;
    };
    /// Asks with the given entity tag; throws on transport failures.
    using Fetch = std::function<QCoro::Task<FetchAnswer>(QString entityTag)>;

    /// Decodes, checks and publishes a server catalogue, then writes it to
    /// the cache file. Throws JsonError or HarnessCatalogError (nothing
    /// changes then), or std::runtime_error when the cache write fails (the
    /// new catalogue stays published).
    HarnessCatalog accept(const QByteArray& bytes);
    /// A conditional fetch keyed by the current revision: 304 changes
    /// nothing, another non-2xx status throws HarnessCatalogError::http, a
    /// body is accepted.
    QCoro::Task<void> refresh(Fetch fetch);
    /// The same with a GET of "/api/home/harnesses/catalog?include=hidden"
    /// signed by `client`, sent on `session` directly (no coalescing, no retry).
    QCoro::Task<void> refresh(APIClient client, URLSession* session);
    /// Reads the owner's hosted model provider and records it for the CLI
    /// marks; a failure keeps the previous value and logs one line. Never throws.
    static QCoro::Task<void> refreshHostedProvider(APIClient client);
    /// A double quote, the revision, a double quote.
    static QString entityTag(const QString& revision);

Q_SIGNALS:
    void catalogChanged();

private:
    mutable std::mutex m_lock;
    HarnessCatalog m_current;
    std::optional<QString> m_cacheFile;
};

} // namespace tolvane
