#pragma once
// Whether the rail's fleet section is expanded, the events that change it,
// and the notification rail views post when the section should fold away.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class NotificationHub;

struct RailFleetDisclosure {
    struct Event {
        enum class Kind { setExpanded, toggle, actionPicked, sessionSelected, settingsOpened, listTapped };
        Kind kind = Kind::toggle;
        /// The value of `setExpanded`.
        bool value = false;

        static Event setExpanded(bool expanded) { return Event{Kind::setExpanded, expanded}; }
        static Event toggle() { return Event{Kind::toggle, false}; }
        static Event actionPicked() { return Event{Kind::actionPicked, false}; }
        static Event sessionSelected() { return Event{Kind::sessionSelected, false}; }
        static Event settingsOpened() { return Event{Kind::settingsOpened, false}; }
        static Event listTapped() { return Event{Kind::listTapped, false}; }
    };

    enum class CollapseTrigger {
        searchFocused,
        searchChanged,
        filterChanged,
        collectionChanged,
        disclosureExpanded,
        actionMenuOpened,
        actionPicked,
        sessionSelected,
        listBackgroundTapped,
    };

    /// Starts collapsed.
    bool isExpanded = false;

    /// setExpanded sets, toggle flips, every other event collapses.
    void handle(const Event& event);

    /// "TolvaneRailFleetCollapse".
    static QString collapseNotificationName();
    /// The trigger's raw value ("searchFocused", ...).
    static QString toString(CollapseTrigger trigger);
    /// Exactly the nine raw values; none for any other text.
    static std::optional<CollapseTrigger> triggerFromString(const QString& raw);
    static QList<CollapseTrigger> allTriggers();
    /// Posts the collapse notification on `hub` with the trigger's raw value
    /// as its object. Touches no disclosure value.
    static void notifyCollapse(NotificationHub& hub, CollapseTrigger trigger);

    bool operator==(const RailFleetDisclosure&) const = default;
};

} // namespace tolvane
