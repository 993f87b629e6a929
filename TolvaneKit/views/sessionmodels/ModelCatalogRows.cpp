/*
 * Flattens a description of the list into one array of entries, which the item roles and direct
 * entry access both read. Each setContent call rebuilds the array, including the selected and
 * highlighted flags, so a changed selection shows only after another call.
 */
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"

#include "TolvaneKit/models/ModelGroupSections.h"

namespace tolvane {

ModelCatalogRows::ModelCatalogRows(QObject* parent) : QAbstractListModel(parent) {}

int ModelCatalogRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ModelCatalogRows::data(const QModelIndex& index, int role) const
{
    const Entry* e = entryAt(index.row());
    if (!e) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (e->kind == Entry::Kind::model) return e->model.display();
        // Title "A" with detail "B" reads "A, B", so a screen reader gets both.
        return e->detail.isEmpty() ? e->title : e->title + QStringLiteral(", ") + e->detail;
    case KindRole: return int(e->kind);
    case IdentifierRole: return e->identifier;
    case ModelIdRole: return e->kind == Entry::Kind::model ? QVariant(e->model.id) : QVariant();
    case SelectedRole: return e->selected;
    case HighlightedRole: return e->highlighted;
    default: break;
    }
    return {};
}

void ModelCatalogRows::setContent(const Content& content)
{
    QList<Entry> entries;
    if (content.defaultEntry) entries.append(*content.defaultEntry);
    const auto modelEntry = [&](const OpenRouterModel& model) {
        Entry e;
        e.kind = Entry::Kind::model;
        e.model = model;
        e.selected = content.selection && *content.selection == model.id;
        e.highlighted = content.highlightedID && *content.highlightedID == model.id;
        e.identifier = content.rowPrefix + model.id;
        return e;
    };
    if (content.grouped) {
        for (const ModelSection<OpenRouterModel>& section : ModelGroupSections::make(content.models)) {
            // A section without a title contributes its models with no header row above them.
            if (section.title) {
                Entry header;
                header.kind = Entry::Kind::section;
                header.title = *section.title;
                header.identifier = QStringLiteral("model-section-") + *section.title;
                entries.append(header);
            }
            for (const OpenRouterModel& model : section.models) entries.append(modelEntry(model));
        }
    } else {
        for (const OpenRouterModel& model : content.models) entries.append(modelEntry(model));
    }
    if (content.message) {
        Entry line;
        line.kind = Entry::Kind::message;
        line.title = *content.message;
        line.identifier = QStringLiteral("model-catalog-message");
        entries.append(line);
    }
    // The entries are complete before the reset begins, so views never see a half-built list.
    // Pointers obtained from entryAt must not be kept across this swap.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// Searches from the top, so the first of several equal identifiers wins.
int ModelCatalogRows::rowOf(const QString& identifier) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).identifier == identifier) return int(i);
    return -1;
}

} // namespace tolvane
