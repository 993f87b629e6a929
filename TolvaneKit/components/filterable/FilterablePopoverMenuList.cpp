/*
 * A flat list of actions becomes a searchable menu in sections. For a query the list calls back
 * into sectionsBuilder, which filters the actions first and groups the rest, so sections without a
 * match disappear and the dividers are worked out anew. Rows are drawn from the action alone
 * through rowContent(), and a pick returns to pick(), which can close the menu before it runs the
 * action.
 */
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"

#include <QtWidgets/QLineEdit>

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QList<FilterableSection<FilterableMenuAction>> FilterablePopoverMenuList::groupedSections(const QList<FilterableMenuAction>& actions)
{
    QList<FilterableSection<FilterableMenuAction>> sections;
    QHash<QString, qsizetype> positionByKey;
    for (const FilterableMenuAction& action : actions) {
        // Section "Edit" with group "a" gives the key "Edit|a"; without a section the key is just
        // "a". Two groups in one section therefore form two entries with the same title, and
        // actions sharing a key are joined even when they are not adjacent.
        const QString key = action.section ? *action.section + u'|' + action.group : action.group;
        auto it = positionByKey.constFind(key);
        if (it == positionByKey.constEnd()) {
            FilterableSection<FilterableMenuAction> section;
            section.id = key;
            section.title = action.section;
            // Read before the append, so the first section gets no divider above it.
            section.showsLeadingDivider = !sections.isEmpty();
            sections.append(section);
            // A position stays valid while the list grows, where a pointer to the section might
            // not.
            it = positionByKey.insert(key, sections.size() - 1);
        }
        sections[*it].items.append(action);
    }
    return sections;
}

FilterableRowContent FilterablePopoverMenuList::rowContent(const FilterableMenuAction& action)
{
    FilterableRowContent c;
    c.title = action.title;
    c.titleWraps = false;
    if (action.subtitle && !action.subtitle->isEmpty()) c.subtitle = *action.subtitle;
    c.subtitleMaxLines = 0;
    if (action.systemImage && !action.systemImage->isEmpty()) c.symbol = *action.systemImage;
    c.showsCheckmark = action.isSelected;
    // Destructive outranks disabled: an action that is both keeps the destructive tone, and its
    // opacity of 0.5 sets it apart.
    if (action.isDestructive) {
        c.titleTone = FilterableRowContent::Tone::destructive;
    } else if (action.isDisabled) {
        c.titleTone = FilterableRowContent::Tone::secondary;
    }
    c.opacity = action.isDisabled ? 0.5 : 1.0;
    c.spacing = 10;
    c.horizontalPadding = 14;
    c.verticalPadding = 8;
    c.minHeight = 40;
    c.iconFrameWidth = 20;
    c.accessibleSelected = action.isSelected;
    return c;
}

FilterablePopoverMenuList::FilterablePopoverMenuList(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    Container::Options o;
    o.items = m_options.actions;
    o.fields = [](const FilterableMenuAction& a) { return a.searchFields(); };
    o.sectionsBuilder = [this](const QString& query) {
        return groupedSections(FilterableSearch::filter(m_options.actions, query,
            [](const FilterableMenuAction& a) { return a.searchFields(); }));
    };
    o.filterLocally = true;
    // The list takes one selected id, so the first selected action wins; other selected actions
    // still show their check marks through rowContent().
    for (const FilterableMenuAction& a : m_options.actions) {
        if (a.isSelected) {
            o.selectedID = a.id;
            break;
        }
    }
    o.isItemEnabled = [](const FilterableMenuAction& a) { return !a.isDisabled; };
    o.prompt = m_options.prompt;
    o.searchAccessibilityIdentifier = m_options.searchAccessibilityIdentifier;
    o.autoFocusOnDesktop = true;
    o.showsSearchBar = true;
    o.compactSearch = true;
    o.searchBarStyle = FilterableSearchBarStyle::standard;
    o.loadingMessage = QStringLiteral("Loading") + QChar(0x2026);
    o.emptyMessage = QStringLiteral("No matches");
    o.wrapRowInButton = true;
    o.usePlainRowButtonStyle = true;
    o.showsHoverHighlight = false;
    o.usesScrollView = true;
    o.listStyle = FilterableListStyle::scroll;
    o.showsDivider = true;
    o.showsSectionDividers = true;
    o.sectionHeaderFont = FilterableLook::withWeight(FilterableLook::caption(), QFont::DemiBold);
    o.sectionHeaderTopPadding = 8;
    o.rowAccessibilityIdentifier = [](const FilterableMenuAction& a) { return a.accessibilityIdentifier.value_or(a.id); };
    o.onPick = [this](const FilterableMenuAction& a) { pick(a); };
    o.recorder = m_options.recorder;
    o.clock = m_options.clock;
    o.row = [](const FilterableMenuAction& a, bool) { return rowContent(a); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new Container(std::move(o), this);
    layout->addWidget(m_list);
    // Focus given to the menu lands in the search field, so typing filters at once. The list must
    // exist by this point.
    setFocusProxy(m_list->searchBar()->field());

    // The minimum never exceeds the ideal width: an ideal of 300 gives 240, an ideal of 200 gives
    // 200.
    setMinimumWidth(qMin(m_options.idealWidth, 240));
    setMaximumHeight(m_options.maxHeight);
}

QSize FilterablePopoverMenuList::sizeHint() const
{
    // With a maximum of 400, content asking for 520 gets 400 and content asking for 180 keeps 180.
    return QSize(m_options.idealWidth, qMin(m_options.maxHeight, QWidget::sizeHint().height()));
}

void FilterablePopoverMenuList::pick(const FilterableMenuAction& chosen)
{
    if (chosen.isDisabled) return;
    // Copies first: dismissing closes the popover that holds this menu.
    const std::function<void()> action = chosen.action;
    const std::function<void()> dismiss = m_options.onDismiss;
    // After this call `chosen` and m_options may be gone, so only the local copies are used. An
    // action that opens a window does so once the menu was told to close.
    if (m_options.dismissOnPick && dismiss) dismiss();
    if (action) action();
}

} // namespace tolvane
