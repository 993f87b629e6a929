#pragma once
// One external MCP server in the connectors list, painted (a list of any
// length builds no widget per server): the icon tile, the server's label
// and its subtitle (green when connected, else muted), the last test's
// failure in the danger colour when there is one, the tool count in a
// pill and the chevron. The list around it opens the server's tools.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QRect>

class QPainter;
class QWidget;

namespace tolvane::MCPConnectorRow {

/// Whether the row shows a failure line (a non-empty `statusError`).
bool showsError(const ConnectorItem& item);
/// The row's height (taller with a failure line).
int height(const ConnectorItem& item);
void paint(QPainter& painter, const QRect& rect, const ConnectorItem& item, const QWidget* widget);

} // namespace tolvane::MCPConnectorRow
