/*
 * Turns the stored sort choice into a button label and a popover of pickable rows. A click runs
 * present(), which takes a snapshot of the mode and the pinned flag, builds rows from it with
 * sortActions() and hands them to a new list. A pick writes only to the settings object; the label
 * changes when sortModeChanged comes back to updateTexts(), so a mode set elsewhere shows here
 * too. The settings are held by reference and must outlive the button.
 */
#include "TolvaneKit/views/rail/RailSortMenu.h"

#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"

namespace tolvane {

RailSortMenu::RailSortMenu(RailSortSettings& settings, Clock* clock, QWidget* parent)
    : RailSymbolButton(TolvaneIconMap::symbol(QStringLiteral("sort-manual")), QSize(40, 44), 17, parent),
      m_settings(settings), m_clock(clock)
{
    setObjectName(QStringLiteral("rail-sort-menu"));
    updateTexts();
    connect(&m_settings, &RailSortSettings::sortModeChanged, this, [this] { updateTexts(); });
    connect(this, &QAbstractButton::clicked, this, [this] { present(); });
}

QList<FilterableMenuAction> RailSortMenu::sortActions(RailSortMode current, bool pinnedManual, RailSortSettings* settings)
{
    QList<FilterableMenuAction> actions;
    for (RailSortMode mode : RailSortModes::allCases()) {
        FilterableMenuAction a;
        a.id = RailSortModes::toString(mode);
        a.title = RailSortModes::title(mode);
        a.isSelected = mode == current;
        a.accessibilityIdentifier = QStringLiteral("rail-sort-") + a.id;
        a.section = QStringLiteral("Sort");
        a.group = QStringLiteral("sort");
        // The mode is captured by value because the row runs long after this loop has ended. Rows
        // built with null settings can be listed but do nothing when picked.
        a.action = [settings, mode] {
            if (settings) settings->chooseSortMode(mode);
        };
        actions.append(a);
    }
    FilterableMenuAction pinned;
    pinned.id = QStringLiteral("pinned-manual");
    pinned.title = QStringLiteral("Pinned: keep my order");
    pinned.subtitle = QStringLiteral("Drag pinned cards, or use Move up / Move down");
    pinned.isSelected = pinnedManual;
    pinned.accessibilityIdentifier = QStringLiteral("rail-sort-pinned-manual");
    pinned.group = QStringLiteral("pinned");
    pinned.action = [settings] {
        // Flips the flag as it stands at the pick, not the `pinnedManual` the row was drawn with.
        if (settings) settings->setPinnedManual(!settings->pinnedManual());
    };
    actions.append(pinned);
    return actions;
}

void RailSortMenu::present()
{
    // The QPointer turns null when the popover is destroyed, so a press adds no second popover
    // while one still exists.
    if (m_popover) return;
    FilterablePopoverMenuList::Options o;
    o.actions = sortActions(m_settings.sortMode(), m_settings.pinnedManual(), &m_settings);
    o.prompt = QStringLiteral("Filter sort options");
    o.searchAccessibilityIdentifier = QStringLiteral("rail-sort-search");
    o.idealWidth = 280;
    o.maxHeight = 340;
    o.dismissOnPick = true;
    o.clock = m_clock;
    m_popover = new FilterablePopover(this);
    m_popover->setObjectName(QStringLiteral("rail-sort-popover"));
    QPointer<FilterablePopover> popover = m_popover;
    // The callback holds a weak pointer, so a dismissal after the popover is gone does nothing.
    o.onDismiss = [popover] {
        if (popover) popover->close();
    };
    m_menu = new FilterablePopoverMenuList(std::move(o));
    m_popover->setContent(m_menu);
    setDown(false);
    m_popover->present();
}

void RailSortMenu::updateTexts()
{
    const QString title = RailSortModes::title(m_settings.sortMode());
    setToolTip(QStringLiteral("Sort: ") + title);
    setAccessibleName(QStringLiteral("Sort, ") + title);
}

} // namespace tolvane
