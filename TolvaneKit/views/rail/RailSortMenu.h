#pragma once
// The sort button beside the rail's search field. It opens a searchable
// popup menu of the four sort modes (section "Sort") and the switch
// "Pinned: keep my order"; a pick closes the menu first, then runs. A mode
// pick stores its raw value in "rail.sort" (even the current one) and posts
// "TolvaneRailFleetCollapse" with "filterChanged", through the shared sort
// settings the session list observes; the switch flips "rail.pinned.manual"
// and posts nothing. The tooltip is "Sort: <title>", the accessible name
// "Sort, <title>".

#include "TolvaneKit/components/filterable/FilterableMenuAction.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/models/organizer/RailSortMode.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"

#include <QtCore/QPointer>

namespace tolvane {

class Clock;
class RailSortSettings;

class RailSortMenu : public RailSymbolButton {
    Q_OBJECT
public:
    /// `clock` times the menu's Return de-duplication (none: the system clock).
    explicit RailSortMenu(RailSortSettings& settings, Clock* clock = nullptr, QWidget* parent = nullptr);

    /// The menu rows for the current mode and flag, with their actions
    /// writing `settings`.
    static QList<FilterableMenuAction> sortActions(RailSortMode current, bool pinnedManual, RailSortSettings* settings);

    bool isPresented() const { return bool(m_popover); }
    FilterablePopover* popover() const { return m_popover; }
    FilterablePopoverMenuList* menu() const { return m_menu; }
    /// Opens the menu (what a press does).
    void present();

private:
    void updateTexts();

    RailSortSettings& m_settings;
    Clock* m_clock;
    QPointer<FilterablePopover> m_popover;
    QPointer<FilterablePopoverMenuList> m_menu;
};

} // namespace tolvane
