/*
 * Maps a server to one JSON file and looks up or changes a single source's entry in it. The path
 * is chosen once, at construction; after that each lookup parses and checks the whole file, and
 * each save does the same before writing the whole object back. Because a save starts with that
 * read, a damaged file stops it before anything is overwritten.
 */
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffOperationStore.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/PrivateFiles.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/EndpointContract.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace tolvane {

namespace {

const QString& corruptText()
{
    static const QString text = QStringLiteral("The saved hand-off requests are damaged");
    return text;
}

} // namespace

SessionHandoffOperationStore::SessionHandoffOperationStore(const QUrl& server, std::optional<QString> directory)
{
    const QString folder = directory.value_or(defaultDirectory());
    // The order of the identities decides: if files exist for the second and third, the second is
    // used. The choice is not repeated, so this object keeps its path even if a file for an
    // earlier identity appears later.
    for (const QString& identity : EndpointContract::handoffStorageIdentities(server)) {
        const QString candidate = folder + QLatin1Char('/') + fileName(identity);
        if (QFileInfo::exists(candidate)) {
            m_file = candidate;
            return;
        }
    }
    m_file = folder + QLatin1Char('/') + fileName(EndpointContract::handoffStorageIdentity(server));
}

QString SessionHandoffOperationStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/HandoffOperations");
}

QString SessionHandoffOperationStore::fileName(const QString& identity)
{
    // Hashing gives any identity a name of fixed length without path separators: 32 bytes become
    // 64 hex digits.
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".json");
}

QJsonObject SessionHandoffOperationStore::read() const
{
    QFile file(m_file);
    // A missing file means that nothing is stored yet. A file that exists but cannot be opened has
    // to throw instead, because treating it as empty would let the next save drop its entries.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SessionHandoffStoreError(QStringLiteral("Could not read %1: %2").arg(m_file, file.errorString()));
    QJsonObject object;
    try {
        object = json::parseObject(file.readAll());
    } catch (const JsonError&) {
        throw SessionHandoffStoreError(corruptText());
    }
    // Every entry must be a whole operation with a UUID, or the file is damaged.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // For a value that is not an object this yields an empty one, so the lookups find nothing
        // and the test below rejects the entry.
        const QJsonObject entry = it.value().toObject();
        const QJsonValue requestID = entry.value(QLatin1String("requestID"));
        if (!it.value().isObject() || !requestID.isString() || !entry.value(QLatin1String("target")).isString() ||
            !SessionHandoffValidation::isUUID(requestID.toString()))
            throw SessionHandoffStoreError(corruptText());
    }
    return object;
}

std::optional<SessionHandoffOperation> SessionHandoffOperationStore::operation(const QString& sourceKey) const
{
    const QJsonObject object = read();
    const auto found = object.constFind(sourceKey);
    if (found == object.constEnd()) return std::nullopt;
    return SessionHandoffOperation::fromJson(found.value(), sourceKey);
}

void SessionHandoffOperationStore::save(const std::optional<SessionHandoffOperation>& operation,
                                        const QString& sourceKey) const
{
    QJsonObject object = read();
    // Removing an absent key is no error: the file is still rewritten with the same entries, or
    // created holding an empty object if there was none.
    if (operation) object.insert(sourceKey, operation->toJson());
    else object.remove(sourceKey);

    // Every folder it makes on the way is 0700 from the start.
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!QDir(folder).exists() && !PrivateFiles::makeFolder(folder))
        throw SessionHandoffStoreError(QStringLiteral("Could not create the folder %1").arg(folder));

    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);

    // The bytes go to a temporary file first, so the old file keeps its name and content until
    // commit() succeeds.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        throw SessionHandoffStoreError(QStringLiteral("Could not write %1: %2").arg(m_file, file.errorString()));
    // Private before it becomes visible under its name.
    if (!file.setPermissions(PrivateFiles::kFilePermissions)) {
        file.cancelWriting();
        throw SessionHandoffStoreError(QStringLiteral("Could not protect %1").arg(m_file));
    }
    // The length is compared first, so a short write is not committed; the temporary file is then
    // discarded when `file` is destroyed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw SessionHandoffStoreError(QStringLiteral("Could not write %1: %2").arg(m_file, file.errorString()));
    // The new file took the temporary file's permissions (0600) as it replaced the old one.
}

} // namespace tolvane
