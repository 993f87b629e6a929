/*
 * Keeps the expanded flag of the fleet section and names the reasons for folding it. Two paths are
 * separate here: handle changes the flag directly from an event, while notifyCollapse posts a
 * trigger's text on a hub and leaves the flag alone. A receiver can turn that text back into a
 * trigger with triggerFromString.
 */
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"

#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

void RailFleetDisclosure::handle(const Event& event)
{
    switch (event.kind) {
    // The event's value is read in this case alone; the other kinds ignore it.
    case Event::Kind::setExpanded: isExpanded = event.value; break;
    case Event::Kind::toggle: isExpanded = !isExpanded; break;
    case Event::Kind::actionPicked:
    case Event::Kind::sessionSelected:
    case Event::Kind::settingsOpened:
    case Event::Kind::listTapped: isExpanded = false; break;
    }
}

QString RailFleetDisclosure::collapseNotificationName()
{
    return QStringLiteral("TolvaneRailFleetCollapse");
}

QString RailFleetDisclosure::toString(CollapseTrigger trigger)
{
    switch (trigger) {
    case CollapseTrigger::searchFocused: return QStringLiteral("searchFocused");
    case CollapseTrigger::searchChanged: return QStringLiteral("searchChanged");
    case CollapseTrigger::filterChanged: return QStringLiteral("filterChanged");
    case CollapseTrigger::collectionChanged: return QStringLiteral("collectionChanged");
    case CollapseTrigger::disclosureExpanded: return QStringLiteral("disclosureExpanded");
    case CollapseTrigger::actionMenuOpened: return QStringLiteral("actionMenuOpened");
    case CollapseTrigger::actionPicked: return QStringLiteral("actionPicked");
    case CollapseTrigger::sessionSelected: return QStringLiteral("sessionSelected");
    case CollapseTrigger::listBackgroundTapped: return QStringLiteral("listBackgroundTapped");
    }
    // Reached only for a value outside the enumerators, and gives a null string.
    return {};
}

std::optional<RailFleetDisclosure::CollapseTrigger> RailFleetDisclosure::triggerFromString(const QString& raw)
{
    // Searches the output of toString, so each text is spelled in one place. The match is
    // case-sensitive: "SearchFocused" gives none.
    for (CollapseTrigger trigger : allTriggers())
        if (toString(trigger) == raw) return trigger;
    return std::nullopt;
}

QList<RailFleetDisclosure::CollapseTrigger> RailFleetDisclosure::allTriggers()
{
    // This list is kept by hand. A new trigger must be added here as well as in toString, or
    // triggerFromString will not find it.
    return {CollapseTrigger::searchFocused,      CollapseTrigger::searchChanged,
            CollapseTrigger::filterChanged,      CollapseTrigger::collectionChanged,
            CollapseTrigger::disclosureExpanded, CollapseTrigger::actionMenuOpened,
            CollapseTrigger::actionPicked,       CollapseTrigger::sessionSelected,
            CollapseTrigger::listBackgroundTapped};
}

void RailFleetDisclosure::notifyCollapse(NotificationHub& hub, CollapseTrigger trigger)
{
    hub.post(collapseNotificationName(), toString(trigger));
}

} // namespace tolvane
