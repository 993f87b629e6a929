/*
 * Hashing gives any key, whatever its length or characters, a 69-character name: 64 hex digits
 * plus the suffix.
 */
#include "TolvaneKit/core/FileNames.h"

#include <QtCore/QCryptographicHash>

namespace tolvane::FileNames {

QString jsonFileName(const QString& logicalKey)
{
    const QByteArray digest = QCryptographicHash::hash(logicalKey.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".json");
}

} // namespace tolvane::FileNames
