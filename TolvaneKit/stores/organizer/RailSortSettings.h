#pragma once
// The rail's stored sort choices, "rail.sort" and "rail.pinned.manual",
// behind one observed object that the sort menu and the session list share.
// Main thread only; takes its preferences and notification hub from its
// owner (neither is owned).

#include "TolvaneKit/models/organizer/RailSortMode.h"

#include <QtCore/QObject>

namespace tolvane {

class NotificationHub;
class Preferences;

class RailSortSettings : public QObject {
    Q_OBJECT
public:
    /// Moves older stored sort values over first, then reads both keys.
    /// `hub` may be null (nothing is posted then).
    RailSortSettings(Preferences* preferences, NotificationHub* hub, QObject* parent = nullptr);

    RailSortMode sortMode() const { return m_sortMode; }
    bool pinnedManual() const { return m_pinnedManual; }

    /// Stores a mode chosen in the sort menu, signals a change, and posts the
    /// fleet-collapse notification with "filterChanged" even when the mode
    /// is the one already stored.
    void chooseSortMode(RailSortMode mode);
    /// Stores the manual flag; signals when it changed.
    void setPinnedManual(bool manual);
    /// Reads both keys again (another writer changed them); signals changes.
    void reload();

Q_SIGNALS:
    void sortModeChanged(tolvane::RailSortMode mode);
    void pinnedManualChanged(bool manual);

private:
    Preferences* m_preferences;
    NotificationHub* m_hub;
    RailSortMode m_sortMode = RailSortMode::date;
    bool m_pinnedManual = false;
};

} // namespace tolvane
