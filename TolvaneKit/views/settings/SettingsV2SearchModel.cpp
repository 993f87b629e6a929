/*
 * Flattens the grouped search results into one list of heading and result rows and answers the
 * view and the delegate through roles. Each result row carries a position in the flat result list,
 * and the active position is compared with it whenever the selected role is read. New results
 * leave the active position as it was, so the caller sets it again afterwards if it should change.
 */
#include "TolvaneKit/views/settings/SettingsV2SearchModel.h"

#include <QtCore/QHash>

namespace tolvane {

SettingsV2SearchModel::SettingsV2SearchModel(QObject* parent) : QAbstractListModel(parent) {}

void SettingsV2SearchModel::setResults(const QList<SettingsV2SearchGroup>& groups, const QList<SettingsV2SearchResult>& flat,
                                       const QString& query)
{
    beginResetModel();
    m_rows.clear();
    m_query = query;
    // A row's position: the first result of the flat list with its setting id.
    QHash<QString, int> first;
    first.reserve(flat.size());
    // Runs backwards so that an earlier result overwrites a later one with the same id. The ids a,
    // b, a end up as a = 0 and b = 1.
    for (int i = int(flat.size()) - 1; i >= 0; --i) first.insert(flat[i].setting.id, i);
    for (const SettingsV2SearchGroup& group : groups) {
        m_rows.append(Row{true, group.section.title.toUpper(), {}, -1});
        for (const SettingsV2SearchResult& result : group.results)
            m_rows.append(Row{false, {}, result, first.value(result.setting.id, 0)});
    }
    endResetModel();
}

void SettingsV2SearchModel::setActiveIndex(int index)
{
    if (index == m_active) return;
    m_active = index;
    // Covers all rows, since both the old and the new selection must be repainted. `this->` is
    // needed because the parameter hides the `index` method. An empty model has no range to
    // announce, but the position is still stored.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(this->index(0), this->index(int(m_rows.size()) - 1), {SelectedRole});
}

int SettingsV2SearchModel::rowOfFlatIndex(int flatIndex) const
{
    // Headings are skipped, so asking for -1 does not find one of them.
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].heading && m_rows[i].flatIndex == flatIndex) return i;
    return -1;
}

// A flat list has no children, so a valid parent always answers 0.
int SettingsV2SearchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SettingsV2SearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case HeadingRole: return row.heading;
    case FlatIndexRole: return row.flatIndex;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case LabelRole: return row.heading ? row.title : row.result.setting.label;
    case SettingIDRole: return row.heading ? QString() : row.result.setting.id;
    case IdentifierRole: return row.heading ? QString() : QStringLiteral("settings-search-") + row.result.setting.id;
    case PlaceRole: return row.heading ? QString() : row.result.section.title + QStringLiteral("  \u203A  ") + row.result.tab.title;
    case HelpRole: return row.heading ? QString() : row.result.setting.help;
    case ValueRole: return row.heading ? QString() : row.result.value;
    // Computed on reading rather than stored in the row, so moving the selection changes no row.
    case SelectedRole: return !row.heading && row.flatIndex == m_active;
    default: return {};
    }
}

Qt::ItemFlags SettingsV2SearchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headings stay enabled but cannot be selected.
    return m_rows[index.row()].heading ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

} // namespace tolvane
