#pragma once
// Which slash commands the CLI of a session understands, and where the list
// came from: the server's live list (kept as a cache file when not empty),
// else the last live list from the cache file, else the CLI kind's built-in
// quick commands. Never fails: every call gives a list and its provenance.
//
// Cache files: <Caches>/commands-<cli>-<machine>[-<session>].json, written
// atomically. A name part that is ".", ".." or holds "/", "\" or NUL is
// escaped so the file stays inside the cache folder; ordinary ids are kept.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/cli/CLICommandsResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <variant>

namespace tolvane {

/// The content of a cache file.
struct CachedCommands {
    QList<CLICommand> commands;
    std::optional<QString> scannedAt;
    std::optional<QString> borrowedFrom;
    std::optional<QString> reason;

    static CachedCommands fromResponse(const CLICommandsResponse& response);
    /// Throws JsonError on a malformed file.
    static CachedCommands fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

class CommandCatalog {
public:
    struct Live {
        bool curated = false;
        std::optional<QString> borrowedFrom;
        std::optional<QString> reason;
        std::optional<QString> staleSince;
        bool operator==(const Live&) const = default;
    };
    struct Cached {
        std::optional<QString> scannedAt;
        std::optional<QString> borrowedFrom;
        std::optional<QString> reason;
        bool operator==(const Cached&) const = default;
    };
    struct Fallback {
        QString reason;
        bool operator==(const Fallback&) const = default;
    };
    using Provenance = std::variant<Live, Cached, Fallback>;

    struct Result {
        QList<CLICommand> commands;
        Provenance provenance = Fallback{};
        bool wasCancelled = false;
        /// Lower-cased names of the interactive commands.
        QSet<QString> interactiveNames() const;
        bool operator==(const Result&) const = default;
    };

    /// `cacheFolder` empty: the application's cache location.
    explicit CommandCatalog(APIClient client, QString cacheFolder = {});

    /// `machine` none: the home server itself ("server"). Touches nothing of
    /// this catalog after its first wait, so the catalog may go away meanwhile.
    QCoro::Task<Result> commands(CLIKind cli, std::optional<QString> machine, std::optional<QString> sessionID,
                                 CancellationToken token = CancellationToken::none()) const;

    /// The cache file of a CLI and cache key; empty when there is no cache folder.
    QString cachePath(const CLIKind& cli, const QString& cacheKey) const;
    /// A file-name part that cannot leave the folder.
    static QString safeNamePart(const QString& part);
    static QList<CLICommand> fallback(const CLIKind& cli);

private:
    static std::optional<CachedCommands> readCache(const QString& path);

    APIClient m_client;
    QString m_cacheFolder;
};

} // namespace tolvane
