#pragma once
// The one generic searchable list. The caller hands in its items, how to read
// each item's searchable texts, how a row looks and what a pick does; the
// container keeps the query, filters and groups the items into sections,
// keeps one active row that the arrow keys move, turns Return into a pick or a
// submission of the caller's own search, resets itself when the filter is
// cleared and reports each use of the filter.
//
// Three ways to search: local filtering (`filterLocally`, `fields`, optional
// `groupBy`); caller-built sections (`sectionsBuilder`); the caller's own
// search (`filterLocally` false, watch `queryChanged`, `setIsSearchPending`,
// `setItems` with the results, `onSubmitQuery` for Return).
//
// Rows are painted lazily from `row`'s description: a list of any length
// builds no widget per row.

#include "TolvaneKit/components/filterable/FilterableBinding.h"
#include "TolvaneKit/components/filterable/FilterableListBody.h"
#include "TolvaneKit/components/filterable/FilterableListContainerBase.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableRowContent.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"
#include "TolvaneKit/components/filterable/FilterableSection.h"

#include <QtCore/QHash>

#include <type_traits>

namespace tolvane {

template <class Item>
class FilterableListContainer final : public FilterableListContainerBase, private FilterableRowsModel::Source {
public:
    using ID = std::remove_cvref_t<decltype(std::declval<const Item&>().id)>;
    using Section = FilterableSection<Item>;

    /// The shared presentation settings plus what needs the item type.
    struct Options : Config {
        Options() { recorder = FilterableRecorder::shared(); }
        QList<Item> items;
        std::function<QStringList(const Item&)> fields;
        /// The query the list opens with (the caller's binding's value).
        QString query;
        std::function<std::optional<QString>(const Item&)> groupBy;
        std::function<QList<Section>(const QString&)> sectionsBuilder;
        bool filterLocally = true;
        std::optional<ID> selectedID;
        std::function<QString(const Item&)> rowAccessibilityIdentifier;
        std::function<QWidget*(const Section&)> sectionTopContent;
        /// Empty: every item can be picked.
        std::function<bool(const Item&)> isItemEnabled;
        std::function<void(const Item&)> onPick;
        /// The row of an item; the flag says whether it is drawn highlighted.
        std::function<FilterableRowContent(const Item&, bool)> row;
    };

    explicit FilterableListContainer(Options options, QWidget* parent = nullptr)
        : FilterableListContainerBase(configOf(options), parent)
        , m_options(std::move(options))
    {
        initialize();
    }

    /// Replaces the caller's items (for example fresh search results).
    void setItems(QList<Item> items)
    {
        m_options.items = std::move(items);
        itemsChanged();
    }
    void setSelectedID(std::optional<ID> id)
    {
        m_options.selectedID = std::move(id);
        selectionChanged();
    }
    /// The caller's row description changed (check marks, enabled flags).
    void refreshRows() { refreshRowContents(); }

    const QList<Item>& items() const { return m_options.items; }
    const QList<Section>& displayedSections() const { return m_sections; }
    const QList<Item>& flatItems() const { return m_flat; }

private:
    static Config configOf(const Options& o)
    {
        Config c = o;
        c.initialQuery = o.query;
        c.hasOnPick = bool(o.onPick);
        c.hasSectionTopContent = bool(o.sectionTopContent);
        return c;
    }

    bool enabled(const Item& item) const { return !m_options.isItemEnabled || m_options.isItemEnabled(item); }

    QList<Section> sectionsFor(const QString& query) const
    {
        if (m_options.sectionsBuilder) return m_options.sectionsBuilder(query);
        QList<Item> candidates = m_options.items;
        if (m_options.filterLocally && m_options.fields)
            candidates = FilterableSearch::filter(m_options.items, query, m_options.fields);
        if (m_options.groupBy) {
            QList<Section> sections;
            QHash<QString, qsizetype> positionByKey;
            const QString ungrouped = QString(QChar(u'\0')) + QStringLiteral("ungrouped");
            for (const Item& item : candidates) {
                const std::optional<QString> group = m_options.groupBy(item);
                const QString trimmed = group ? group->trimmed() : QString();
                const QString key = trimmed.isEmpty() ? ungrouped : trimmed;
                auto it = positionByKey.constFind(key);
                if (it == positionByKey.constEnd()) {
                    Section s;
                    s.id = key;
                    if (!trimmed.isEmpty()) s.title = trimmed;
                    sections.append(s);
                    it = positionByKey.insert(key, sections.size() - 1);
                }
                sections[*it].items.append(item);
            }
            return sections;
        }
        if (candidates.isEmpty()) return {};
        return {Section{QStringLiteral("__all__"), std::nullopt, candidates, false}};
    }

    qsizetype recomputeSections(const QString& query) override
    {
        m_sections = sectionsFor(query);
        m_flat.clear();
        for (const Section& s : m_sections) m_flat += s.items;
        m_firstCheckIndex = -1;
        return m_flat.size();
    }

    void describeSections(FilterableBodyContent& content) const override
    {
        const auto& headerID = config().sectionHeaderAccessibilityIdentifier;
        for (const Section& s : m_sections) {
            const QString title = s.title.value_or(QString());
            content.sections.append({s.id, title, s.items.size(), s.showsLeadingDivider,
                headerID && !title.isEmpty() ? headerID(title) : QString()});
        }
    }

    const FilterableRowsModel::Source* rowsSource() const override { return this; }

    bool isVisibleItemEnabled(qsizetype i) const override { return i >= 0 && i < m_flat.size() && enabled(m_flat.at(i)); }

    qsizetype initialIndex(bool useSelection) const override
    {
        const auto isEnabled = [this](const Item& item) { return enabled(item); };
        return FilterableListLogic::resolvedInitialIndex(m_flat, useSelection ? m_options.selectedID : std::optional<ID>(), isEnabled);
    }

    bool selectionIsVisibleAndEnabled() const override
    {
        if (!m_options.selectedID) return false;
        for (const Item& item : m_flat)
            if (item.id == *m_options.selectedID && enabled(item)) return true;
        return false;
    }

    bool pickVisibleItem(qsizetype i) override
    {
        if (!m_options.onPick || i < 0 || i >= m_flat.size() || !enabled(m_flat.at(i))) return false;
        // Copies: the pick may close this list.
        const std::function<void(const Item&)> onPick = m_options.onPick;
        const Item item = m_flat.at(i);
        onPick(item);
        return true;
    }

    QWidget* makeSectionTopContent(qsizetype section) override
    {
        if (!m_options.sectionTopContent || section < 0 || section >= m_sections.size()) return nullptr;
        return m_options.sectionTopContent(m_sections.at(section));
    }

    /// Items that share an identity are all drawn as the first of them: a row
    /// is drawn highlighted when its identity is that of the active row and
    /// the active row is the first item with that identity.
    bool sharesActiveIdentity(qsizetype i) const
    {
        if (!shouldShowHighlight()) return false;
        const qsizetype active = activeIndex();
        if (active < 0 || active >= m_flat.size() || i < 0 || i >= m_flat.size()) return false;
        if (i == active) return activeIsFirstOfItsIdentity();
        return m_flat.at(i).id == m_flat.at(active).id && activeIsFirstOfItsIdentity();
    }

    bool activeIsFirstOfItsIdentity() const
    {
        const qsizetype active = activeIndex();
        if (m_firstCheckIndex != active) {
            m_firstCheckIndex = active;
            m_activeIsFirst = true;
            for (qsizetype k = 0; k < active; ++k) {
                if (m_flat.at(k).id == m_flat.at(active).id) {
                    m_activeIsFirst = false;
                    break;
                }
            }
        }
        return m_activeIsFirst;
    }

    // FilterableRowsModel::Source
    FilterableRowContent rowContent(qsizetype i, bool highlighted) const override
    {
        if (i < 0 || i >= m_flat.size() || !m_options.row) return {};
        return m_options.row(m_flat.at(i), highlighted);
    }
    bool isRowEnabled(qsizetype i) const override { return isVisibleItemEnabled(i); }
    bool isRowHighlighted(qsizetype i) const override
    {
        return isRowEnabled(i) && sharesActiveIdentity(i);
    }
    QString rowIdentifier(qsizetype i) const override
    {
        if (!m_options.rowAccessibilityIdentifier || i < 0 || i >= m_flat.size()) return {};
        return m_options.rowAccessibilityIdentifier(m_flat.at(i));
    }

    Options m_options;
    QList<Section> m_sections;
    QList<Item> m_flat;
    mutable qsizetype m_firstCheckIndex = -1;
    mutable bool m_activeIsFirst = true;
};

} // namespace tolvane
