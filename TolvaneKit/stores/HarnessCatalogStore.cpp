/*
 * Holds a harness catalogue, picks the copy to start from and replaces it with server answers. A
 * refresh sends the current revision as an entity tag; a 2xx body goes through accept, which
 * decodes and checks it, publishes it and then writes the cache file that a later start reads. The
 * current catalogue is shared between threads, so it is guarded by a mutex and handed out by copy.
 * The CLIKind methods at the end answer from the process-wide store.
 */
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

// Resources of a static library must be registered by name.
static void registerHarnessCatalogResource()
{
    // Stands outside the namespace because Q_INIT_RESOURCE declares its function in the enclosing
    // scope and would not link from within one.
    Q_INIT_RESOURCE(harness_catalog);
}

namespace tolvane {

namespace {

/// The answer of "/api/home/hosted-provider".
struct HarnessHostedProviderAnswer {
    QString provider;
    static HarnessHostedProviderAnswer fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.required<QString>(u"provider")};
    }
};

QString harnessErrorText(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

// The payload is the schema version or the HTTP status, and 0 for an empty catalogue; equality
// compares case and payload, not the text.
HarnessCatalogError::HarnessCatalogError(Case kind, int payload, const QString& text)
    : std::runtime_error(text.toStdString())
    , m_case(kind)
    , m_payload(payload)
{
}

HarnessCatalogError HarnessCatalogError::unsupportedSchema(int version)
{
    return HarnessCatalogError(Case::unsupportedSchema, version,
                               QStringLiteral("Harness catalog schema %1 is newer than this app understands.").arg(version));
}

HarnessCatalogError HarnessCatalogError::http(int status)
{
    return HarnessCatalogError(Case::http, status, QStringLiteral("Harness catalog request failed (HTTP %1).").arg(status));
}

HarnessCatalogError HarnessCatalogError::empty()
{
    return HarnessCatalogError(Case::empty, 0, QStringLiteral("The server's harness catalog was empty."));
}

HarnessCatalogStore::HarnessCatalogStore(HarnessCatalog initial, QObject* parent)
    : QObject(parent)
    , m_current(std::move(initial))
{
}

// startingCatalog must read the path before it is moved into m_cacheFile, which holds because
// m_current is declared first.
HarnessCatalogStore::HarnessCatalogStore(std::optional<QString> cacheFile, QObject* parent)
    : QObject(parent)
    , m_current(startingCatalog(cacheFile))
    , m_cacheFile(std::move(cacheFile))
{
}

std::optional<QString> HarnessCatalogStore::defaultCacheFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) return std::nullopt;
    return QDir(folder).filePath(QStringLiteral("tolvane-harness-catalog.json"));
}

HarnessCatalog HarnessCatalogStore::startingCatalog(const std::optional<QString>& cacheFile)
{
    if (cacheFile) {
        QFile file(*cacheFile);
        if (file.open(QIODevice::ReadOnly)) {
            try {
                HarnessCatalog cached = HarnessCatalog::fromJson(json::parse(file.readAll()), QString());
                // The same two conditions that accept puts on a server answer: with supported
                // version 1, a cached schema 2 or a catalogue without harnesses falls through to
                // the built-in copy.
                if (cached.schemaVersion <= supportedSchemaVersion && !cached.harnesses.isEmpty()) return cached;
            } catch (...) {
                // Not a catalogue: the built-in copy is used.
            }
        }
    }
    return bundled();
}

HarnessCatalogStore& HarnessCatalogStore::shared()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // store is not deleted, so references to it stay valid until the process ends.
    static HarnessCatalogStore* store = [] {
        auto* s = new HarnessCatalogStore(defaultCacheFile());
        // The first call may come from a worker thread, so the store is given to the application's
        // thread if an application object exists.
        if (auto* app = QCoreApplication::instance()) s->moveToThread(app->thread());
        return s;
    }();
    return *store;
}

const HarnessCatalog& HarnessCatalogStore::bundled()
{
    static const HarnessCatalog catalog = [] {
        // Must run before the file is opened, or the resource path may not exist yet. A missing or
        // undecodable built-in copy ends the process, as no further fallback is left.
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
        // The lock is released before the signal: a directly connected slot that calls catalog()
        // would otherwise lock the same non-recursive mutex again and hang.
        std::lock_guard lock(m_lock);
        m_current = std::move(catalog);
    }
    Q_EMIT catalogChanged();
}

QString HarnessCatalogStore::entityTag(const QString& revision)
{
    // Revision abc becomes "abc" with the quotes included, the form HTTP requires of an entity
    // tag.
    return QLatin1Char('"') + revision + QLatin1Char('"');
}

HarnessCatalog HarnessCatalogStore::accept(const QByteArray& bytes)
{
    HarnessCatalog decoded = HarnessCatalog::fromJson(json::parse(bytes), QString());
    if (decoded.schemaVersion > supportedSchemaVersion) throw HarnessCatalogError::unsupportedSchema(decoded.schemaVersion);
    if (decoded.harnesses.isEmpty()) throw HarnessCatalogError::empty();
    // Publishes a copy, since decoded is still needed for the cache and the return value. Both
    // checks come before this line, so a refused catalogue leaves memory and disk as they were.
    publish(decoded);
    if (m_cacheFile) {
        // Writes the decoded catalogue encoded anew, not the received bytes. A failed write throws
        // after publishing, so the caller sees an error although the new catalogue is in use.
        const WriteResult written = AtomicFileWriter::writeNow(*m_cacheFile, json::toBytes(decoded.toJson()));
        if (!written.ok()) throw std::runtime_error(("harness catalog cache not written: " + written.error).toStdString());
    }
    return decoded;
}

QCoro::Task<void> HarnessCatalogStore::refresh(Fetch fetch)
{
    const QString tag = entityTag(catalog().revision);
    auto asking = fetch(tag);
    const FetchAnswer answer = co_await std::move(asking);
    // Tested before the range check, because 304 lies outside 200 to 299 and would otherwise be
    // thrown as an HTTP error.
    if (answer.status == 304) co_return;
    if (answer.status < 200 || answer.status > 299) throw HarnessCatalogError::http(answer.status);
    accept(answer.body);
}

QCoro::Task<void> HarnessCatalogStore::refresh(APIClient client, URLSession* session)
{
    Fetch fetch = [client, session](QString tag) -> QCoro::Task<FetchAnswer> {
        // Copies the client into the coroutine's own frame, so the request does not depend on the
        // lambda object and its captures once the coroutine has suspended.
        const APIClient self = client;
        URLSession* const on = session ? session : self.session();
        auto authorizing = self.authorizedRequest(Endpoint::harnessCatalog(), QStringLiteral("GET"));
        URLRequest request = co_await std::move(authorizing);
        request.method = "GET";
        request.setHeader("If-None-Match", tag.toUtf8());
        auto sending = on->data(request);
        const URLSessionResponse response = co_await std::move(sending);
        co_return FetchAnswer{response.head.statusCode, response.data};
    };
    auto refreshing = refresh(std::move(fetch));
    co_await std::move(refreshing);
}

QCoro::Task<void> HarnessCatalogStore::refreshHostedProvider(APIClient client)
{
    // Catches everything so that callers can await this without a handler; the provider is set
    // after a successful read, so a failure leaves the earlier one.
    try {
        auto reading = client.get<HarnessHostedProviderAnswer>(Endpoint::hostedProvider());
        const HarnessHostedProviderAnswer answer = co_await std::move(reading);
        TolvaneIconMap::setHostedProvider(answer.provider);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("hosted provider read failed: ") + harnessErrorText(e));
    } catch (...) {
        Log::failure(QStringLiteral("hosted provider read failed: unknown error"));
    }
}

// CLIKind's reads of the current catalogue live here, with the catalogue, so
// the model itself depends on no store.

CLIKind CLIKind::fromSettingsKey(const QString& key)
{
    // Copies the current catalogue for this one call, so two calls with a publish between them can
    // answer from different catalogues. The first use of the shared store also reads the cache
    // file.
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

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::HarnessHostedProviderAnswer, harnessCatalogStoreHostedProviderAnswer)
