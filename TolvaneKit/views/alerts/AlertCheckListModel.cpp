/*
 * Presents the alerts held by an AlertCheckModel as flat list rows and turns that model's signals
 * into Qt model notifications. The items are not copied: data() reads them through itemAt() at
 * each call, while m_rows keeps the row count that views have been told about. The source changes
 * its list before it signals, so the two counts can differ for a moment, and m_rows moves only
 * between the begin and end calls.
 */
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"

#include "TolvaneKit/models/alerts/AlertTime.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"

namespace tolvane {

AlertCheckListModel::AlertCheckListModel(AlertCheckModel* model, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_rows(int(model->items().size())), m_selected(model->selectedID())
{
    connect(model, &AlertCheckModel::itemsReset, this, [this] {
        beginResetModel();
        m_rows = int(m_model->items().size());
        endResetModel();
    });
    connect(model, &AlertCheckModel::itemsAppended, this, [this](qsizetype first, qsizetype count) {
        if (count <= 0) return;
        // The last row is inclusive: 3 items appended at 50 announce rows 50 to 52. m_rows grows
        // only after this call, so rowCount() still gives the old figure while views prepare.
        beginInsertRows(QModelIndex(), int(first), int(first + count - 1));
        m_rows += int(count);
        endInsertRows();
    });
    connect(model, &AlertCheckModel::itemReplaced, this, [this](qsizetype at) {
        const QModelIndex changed = index(int(at));
        Q_EMIT dataChanged(changed, changed);
    });
    connect(model, &AlertCheckModel::selectionChanged, this, &AlertCheckListModel::selectionMoved);
}

void AlertCheckListModel::selectionMoved()
{
    // m_selected still holds the previous id here, though the source has already switched. An id
    // that is no longer listed gives row -1 and is skipped.
    const std::optional<QString> before = m_selected;
    m_selected = m_model->selectedID();
    for (const std::optional<QString>& id : {before, m_selected}) {
        if (!id) continue;
        const int row = rowOf(*id);
        if (row >= 0) Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

const AlertAuditItem* AlertCheckListModel::itemAt(const QModelIndex& index) const
{
    // Both counts are tested because, until the signal handler has run, the source may be longer
    // than m_rows (page appended) or shorter (list replaced).
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows || index.row() >= m_model->items().size()) return nullptr;
    return &m_model->items().at(index.row());
}

int AlertCheckListModel::rowOf(const QString& id) const
{
    const qsizetype at = m_model->indexOf(id);
    return at < m_rows ? int(at) : -1;
}

QString AlertCheckListModel::sessionLine(const AlertAuditItem& item)
{
    if (!item.session) return QString();
    QStringList parts;
    if (item.session->title && !item.session->title->isEmpty()) parts.append(*item.session->title);
    const QString where = item.session->machineAndCLI();
    if (!where.isEmpty()) parts.append(where);
    return parts.join(QStringLiteral(" \u2014 "));
}

int AlertCheckListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant AlertCheckListModel::data(const QModelIndex& index, int role) const
{
    const AlertAuditItem* item = itemAt(index);
    if (!item) return {};
    switch (role) {
    case IdRole: return item->id;
    case Qt::DisplayRole:
    case TitleRole: return item->title;
    case BodyRole: return item->body;
    case SessionLineRole: return sessionLine(*item);
    case TimeRole: return AlertTime::text(*item);
    case SelectedRole: return m_model->selectedID() == item->id;
    case Qt::AccessibleTextRole: return item->title + QStringLiteral(", ") + item->check.chipLabel();
    case Qt::AccessibleDescriptionRole: return QStringLiteral("alert-row-") + item->id;
    default: return {};
    }
}

QHash<int, QByteArray> AlertCheckListModel::roleNames() const
{
    return {{IdRole, "id"}, {TitleRole, "title"}, {BodyRole, "body"}, {SessionLineRole, "sessionLine"}, {TimeRole, "time"}, {SelectedRole, "selected"}};
}

} // namespace tolvane
