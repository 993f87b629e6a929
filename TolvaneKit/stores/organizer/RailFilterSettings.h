#pragma once
// The rail's filter state, shared by its controls and its list: the search
// text, the organizer filter, and the host's own flag that includes Worker
// and Automation sessions (apart from the filter's field of the same name).
// The search panel, the filter tiles and the Filters dialog write it; the
// session list observes it. Kept for the run only. Main thread only.

#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"

#include <QtCore/QObject>

namespace tolvane {

class RailFilterSettings : public QObject {
    Q_OBJECT
public:
    explicit RailFilterSettings(QObject* parent = nullptr);

    const QString& search() const { return m_search; }
    const SessionOrganizerFilter& filter() const { return m_filter; }
    bool includeWorkersAndAutomation() const { return m_includeWorkersAndAutomation; }

    /// Each setter signals only a real change.
    void setSearch(const QString& search);
    void setFilter(const SessionOrganizerFilter& filter);
    void setIncludeWorkersAndAutomation(bool include);
    /// "Clear filters": a fresh default filter and the flag off; the search
    /// text stays.
    void clearFilters();

Q_SIGNALS:
    void searchChanged(const QString& search);
    void filterChanged();
    void includeWorkersAndAutomationChanged(bool include);

private:
    QString m_search;
    SessionOrganizerFilter m_filter;
    bool m_includeWorkersAndAutomation = false;
};

} // namespace tolvane
