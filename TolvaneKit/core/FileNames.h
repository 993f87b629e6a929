#pragma once

#include <QtCore/QString>

namespace tolvane::FileNames {

/// Lowercase hex SHA-256 of the UTF-8 logical key, plus ".json".
QString jsonFileName(const QString& logicalKey);

} // namespace tolvane::FileNames
