/*
 * Holds the rail's filter values in memory and signals after storing a new one, so a listener that
 * reads back sees the new value.
 */
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"

namespace tolvane {

RailFilterSettings::RailFilterSettings(QObject* parent) : QObject(parent) {}

void RailFilterSettings::setSearch(const QString& search)
{
    if (search == m_search) return;
    m_search = search;
    Q_EMIT searchChanged(m_search);
}

void RailFilterSettings::setFilter(const SessionOrganizerFilter& filter)
{
    if (filter == m_filter) return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

void RailFilterSettings::setIncludeWorkersAndAutomation(bool include)
{
    if (include == m_includeWorkersAndAutomation) return;
    m_includeWorkersAndAutomation = include;
    Q_EMIT includeWorkersAndAutomationChanged(include);
}

void RailFilterSettings::clearFilters()
{
    // Both steps go through the setters, so clearing filters that are already at their defaults
    // signals nothing.
    setFilter(SessionOrganizerFilter());
    setIncludeWorkersAndAutomation(false);
}

} // namespace tolvane
