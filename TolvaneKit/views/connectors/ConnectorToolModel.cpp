/*
 * Serves a connector's tools to item views: setTools() swaps the whole list, and data() maps each
 * role to a field, with shownTitle() choosing between title and name so the display and accessible
 * texts agree.
 */
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"

namespace tolvane {

ConnectorToolModel::ConnectorToolModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ConnectorToolModel::setTools(QList<ConnectorToolItem> tools)
{
    // An equal list returns early, because a reset makes attached views drop their layout and
    // current item.
    if (tools == m_tools) return;
    beginResetModel();
    m_tools = std::move(tools);
    endResetModel();
}

QString ConnectorToolModel::shownTitle(const ConnectorToolItem& tool)
{
    return tool.title && !tool.title->isEmpty() ? *tool.title : tool.name;
}

int ConnectorToolModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tools.size());
}

QVariant ConnectorToolModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tools.size()) return {};
    const ConnectorToolItem& tool = m_tools.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return shownTitle(tool);
    case NameRole:
        return tool.name;
    case DescriptionRole:
    case Qt::AccessibleDescriptionRole:
        return tool.description;
    case IdentifierRole:
        // Built from the name even when a title is shown: "search" gives "connector-tool-search".
        return QStringLiteral("connector-tool-") + tool.name;
    default:
        return {};
    }
}

} // namespace tolvane
