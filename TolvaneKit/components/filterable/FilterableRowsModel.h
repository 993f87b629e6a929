#pragma once
// The rows of a filterable list body as an item model: blocks above and below,
// the loading row or the empty state, section dividers and headers, and one
// row per visible item. Item rows are described on demand by a `Source` (the
// list container), so nothing is built for rows that are never drawn.

#include "TolvaneKit/components/filterable/FilterableRowContent.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>

namespace tolvane {

class FilterableRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { top, loading, empty, divider, header, sectionTop, item, bottom, spacer };

    struct Entry {
        Kind kind = Kind::item;
        /// item: position in the flat list of visible items; divider, header,
        /// sectionTop: position of the section.
        qsizetype index = 0;
        bool operator==(const Entry&) const = default;
    };

    enum Role {
        KindRole = Qt::UserRole + 1,
        /// item: the flat position; section rows: the section position.
        IndexRole,
        HighlightedRole,
        EnabledRole,
        /// Accessibility identifier of a row or section title.
        IdentifierRole,
        AccessibleValueRole,
        SelectedRole,
    };

    class Source {
    public:
        virtual ~Source() = default;
        virtual FilterableRowContent rowContent(qsizetype flatIndex, bool highlighted) const = 0;
        virtual bool isRowEnabled(qsizetype flatIndex) const = 0;
        virtual bool isRowHighlighted(qsizetype flatIndex) const = 0;
        virtual QString rowIdentifier(qsizetype flatIndex) const = 0;
    };

    struct SectionInfo {
        QString title;
        QString headerIdentifier;
    };

    explicit FilterableRowsModel(QObject* parent = nullptr);

    /// Replaces every row.
    void setEntries(QList<Entry> entries, QList<SectionInfo> sections, const Source* source);
    /// Item rows may have changed their content (highlight, check marks).
    void refreshItems();
    void refreshItem(qsizetype flatIndex);

    const QList<Entry>& entries() const { return m_entries; }
    Entry entryAt(int row) const { return m_entries.at(row); }
    /// The model row of a visible item; -1 when it has none.
    int rowOfItem(qsizetype flatIndex) const;
    const SectionInfo& section(qsizetype index) const { return m_sections.at(index); }
    FilterableRowContent content(int row) const;
    bool isItemHighlighted(int row) const;
    bool isItemEnabled(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Entry> m_entries;
    QList<SectionInfo> m_sections;
    QList<int> m_rowOfItem;
    const Source* m_source = nullptr;
};

} // namespace tolvane
