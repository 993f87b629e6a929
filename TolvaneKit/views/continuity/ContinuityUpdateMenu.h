#pragma once
// The menu section of a session waiting to restart into a newer CLI version:
// its header is the row's update detail, then "Restart now" or "Cancel
// queued restart" (neither while the restart runs) and the switch "Update
// this session automatically". Nothing for any other continuity state. The
// switch shows the store's value; a change shows after the refreshed status.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class QMenu;

namespace tolvane {

class ContinuityStore;

namespace ContinuityUpdateMenu {

struct Item {
    enum class Kind { restartNow, cancelQueue, autoToggle };
    Kind kind;
    QString title;
    QString symbol;
    /// The switch's position; none for buttons.
    std::optional<bool> on;
    bool operator==(const Item&) const = default;
};

struct Section {
    QString header;
    QList<Item> items;
    bool operator==(const Section&) const = default;
};

/// None unless the entry is update-pending.
std::optional<Section> make(const std::optional<ContinuitySessionState>& entry);

/// Adds the section first in `menu` (with a separator after it); the items
/// call the store. Returns whether anything was added.
bool fill(QMenu& menu, const std::optional<ContinuitySessionState>& entry, QPointer<ContinuityStore> store);

} // namespace ContinuityUpdateMenu

} // namespace tolvane
