/*
 * Asks the server for a CLI's commands and falls back to a JSON cache file, then to the built-in
 * list, when the answer is an error or empty. `commands` builds the cache path before the request,
 * so the read after a failure and the write after a success use the same file. That file holds a
 * `CachedCommands`: `fromResponse` and `toJson` produce it, `fromJson` reads it back, and
 * `readCache` turns a missing or malformed file into none.
 */
#include "TolvaneKit/stores/composer/CommandCatalog.h"

#include "TolvaneKit/core/PrivateFiles.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <stdexcept>

namespace tolvane {

namespace {

// A missing key and a JSON null both read as none. Any other value that is not text throws, which
// makes `readCache` drop the whole file.
std::optional<QString> commandCatalogOptionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw JsonError(key, QStringLiteral("expected text"));
    return value.toString();
}

} // namespace

CachedCommands CachedCommands::fromResponse(const CLICommandsResponse& response)
{
    return CachedCommands{response.commands, response.scannedAt, response.borrowedFrom, response.reason};
}

CachedCommands CachedCommands::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) throw JsonError(QString(), QStringLiteral("the cache file is not an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue list = object.value(QStringLiteral("commands"));
    if (!list.isArray()) throw JsonError(QStringLiteral("commands"), QStringLiteral("missing"));
    CachedCommands cached;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        cached.commands.append(CLICommand::fromJson(array.at(i), QStringLiteral("commands[%1]").arg(i)));
    cached.scannedAt = commandCatalogOptionalString(object, QStringLiteral("scannedAt"));
    cached.borrowedFrom = commandCatalogOptionalString(object, QStringLiteral("borrowedFrom"));
    cached.reason = commandCatalogOptionalString(object, QStringLiteral("reason"));
    return cached;
}

QJsonObject CachedCommands::toJson() const
{
    QJsonArray list;
    for (const CLICommand& command : commands) {
        QJsonObject item = command.toJson();
        // Set here explicitly, so the cache file carries the flag whether or not the command's own
        // `toJson` writes it.
        item.insert(QStringLiteral("interactive"), command.interactive);
        list.append(item);
    }
    QJsonObject object{{QStringLiteral("commands"), list}};
    if (scannedAt) object.insert(QStringLiteral("scannedAt"), *scannedAt);
    if (borrowedFrom) object.insert(QStringLiteral("borrowedFrom"), *borrowedFrom);
    if (reason) object.insert(QStringLiteral("reason"), *reason);
    return object;
}

// Names that differ only in case become one entry, so a lookup has to lower-case its text first.
QSet<QString> CommandCatalog::Result::interactiveNames() const
{
    QSet<QString> names;
    for (const CLICommand& command : commands)
        if (command.interactive) names.insert(command.name.toLower());
    return names;
}

CommandCatalog::CommandCatalog(APIClient client, QString cacheFolder)
    : m_client(std::move(client))
    , m_cacheFolder(std::move(cacheFolder))
{
}

QString CommandCatalog::safeNamePart(const QString& part)
{
    // These two hold none of the characters escaped below, so they are matched whole. A name such
    // as "a..b" is an ordinary file name and stays as it is.
    if (part == QLatin1String(".")) return QStringLiteral("%2E");
    if (part == QLatin1String("..")) return QStringLiteral("%2E%2E");
    QString safe = part;
    // The percent sign goes first, because the later steps add percent signs that would otherwise
    // be escaped again. "a/b" becomes "a%2Fb", while a literal "a%2Fb" becomes "a%252Fb".
    safe.replace(QLatin1Char('%'), QStringLiteral("%25"));
    safe.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    safe.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    safe.replace(QChar(0), QStringLiteral("%00"));
    return safe;
}

// Only the CLI part is escaped here. `cacheKey` goes in unchanged, so the caller escapes its parts
// first, as `commands` does.
QString CommandCatalog::cachePath(const CLIKind& cli, const QString& cacheKey) const
{
    const QString folder =
        m_cacheFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : m_cacheFolder;
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/commands-") + safeNamePart(cli.rawValue) + QLatin1Char('-') + cacheKey +
           QStringLiteral(".json");
}

QList<CLICommand> CommandCatalog::fallback(const CLIKind& cli)
{
    QList<CLICommand> list;
    for (const QString& name : cli.quickCommands()) list.append(CLICommand{name, std::nullopt, QStringLiteral("static"), false});
    return list;
}

// An empty path, an unreadable file, broken JSON and a wrong shape all give none. So does an empty
// list, which lets `commands` go on to the quick commands instead of returning nothing to choose
// from.
std::optional<CachedCommands> CommandCatalog::readCache(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    try {
        // A top-level array parses without an error but becomes a null value here, which
        // `fromJson` rejects.
        CachedCommands cached = CachedCommands::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
        if (cached.commands.isEmpty()) return std::nullopt;
        return cached;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The parameters are taken by value because the coroutine still uses them after its first wait,
// when the caller's own may be gone.
QCoro::Task<CommandCatalog::Result> CommandCatalog::commands(CLIKind cli, std::optional<QString> machine,
                                                             std::optional<QString> sessionID, CancellationToken token) const
{
    // Machine "m1" with session "s/2" gives the key "m1-s%2F2"; without a machine or session the
    // key is "server".
    const QString machineKey = machine.value_or(QStringLiteral("server"));
    QString cacheKey = safeNamePart(machineKey);
    if (sessionID) cacheKey += QLatin1Char('-') + safeNamePart(*sessionID);
    const QString path = cachePath(cli, cacheKey);
    const auto fromCache = [&path, &cli](QString reason, bool cancelled) {
        if (const std::optional<CachedCommands> cached = readCache(path))
            return Result{cached->commands, Cached{cached->scannedAt, cached->borrowedFrom, cached->reason}, cancelled};
        return Result{fallback(cli), Fallback{std::move(reason)}, cancelled};
    };

    std::optional<CLICommandsResponse> answer;
    QString failure;
    bool cancelled = false;
    try {
        // The copy lives in the coroutine frame, so the request does not depend on `m_client`
        // while it waits. After the wait only locals and static methods are used, which is what
        // lets the catalog go away.
        const APIClient client = m_client;
        auto fetching = client.get<CLICommandsResponse>(Endpoint::commands(cli, machineKey, sessionID), token);
        answer = co_await std::move(fetching);
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        // A cancelled token counts even when the request ended with another error. The caller
        // still gets a list, with `wasCancelled` set, and no exception.
        cancelled = error.kind() == APIError::Case::cancelled || token.isCancelled();
        failure = error.errorDescription();
    }
    if (!answer) co_return fromCache(failure, cancelled);
    // An empty live list returns here, before the write below, so it does not replace a good cache
    // file.
    if (answer->commands.isEmpty()) co_return fromCache(QStringLiteral("no commands returned"), false);

    // Saving is best effort: whichever step fails, the live answer is still returned.
    if (!path.isEmpty()) {
        // Private like everything else the app writes: the folder 0700 and the
        // file 0600 before QSaveFile (which keeps a file's permissions) writes it.
        QSaveFile file(path);
        if (PrivateFiles::makeFile(path) && file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(CachedCommands::fromResponse(*answer).toJson()).toJson(QJsonDocument::Compact));
            if (!file.commit()) file.cancelWriting();
        }
    }
    std::optional<QString> staleSince;
    if (answer->lastShortScan) staleSince = answer->lastShortScan->at;
    co_return Result{answer->commands, Live{answer->isCurated(), answer->borrowedFrom, answer->reason, staleSince}, false};
}

} // namespace tolvane
