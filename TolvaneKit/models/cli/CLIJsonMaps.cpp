/*
 * Turns a map of texts into a JSON object, member by member; an empty map gives an empty object.
 */
#include "TolvaneKit/models/cli/CLIJsonMaps.h"

namespace tolvane::CLIJsonMaps {

QJsonObject encode(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), it.value());
    return object;
}

} // namespace tolvane::CLIJsonMaps
