#pragma once
// The built-in list of the Google tools, with their human titles: Drive five
// tools, Gmail three, Calendar two, in a fixed order. The connectors store
// titles the tools of the server's catalogue with `title`.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::GoogleConnectorCatalog {

const QList<ConnectorToolItem>& driveTools();
const QList<ConnectorToolItem>& gmailTools();
const QList<ConnectorToolItem>& calendarTools();
/// The key lower-cased: "drive", "gmail", "calendar"; any other key: empty.
QList<ConnectorToolItem> defaultTools(const QString& serviceKey);
/// The title of the first built-in tool named exactly `name` (case counts).
std::optional<QString> title(const QString& name);

} // namespace tolvane::GoogleConnectorCatalog
