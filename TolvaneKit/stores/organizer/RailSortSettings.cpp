/*
 * Keeps the two stored sort choices in memory and in the preferences together. Setters write the
 * preference first, then update the member, then signal, so a listener finds both up to date.
 */
#include "TolvaneKit/stores/organizer/RailSortSettings.h"

#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"

namespace tolvane {

RailSortSettings::RailSortSettings(Preferences* preferences, NotificationHub* hub, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_hub(hub)
{
    // Migration must run before the reads below, or an older stored value would be read in its old
    // form.
    RailSortModes::migrate(*m_preferences);
    m_sortMode = RailSortModes::fromStored(m_preferences->string(RailSortModes::storageKey()));
    m_pinnedManual = RailSortModes::readPinnedManual(*m_preferences);
}

void RailSortSettings::chooseSortMode(RailSortMode mode)
{
    m_preferences->setValue(RailSortModes::storageKey(), RailSortModes::toString(mode));
    const bool changed = mode != m_sortMode;
    m_sortMode = mode;
    if (changed) Q_EMIT sortModeChanged(mode);
    // Posted after sortModeChanged, so its receivers find the new mode in place.
    if (m_hub) RailFleetDisclosure::notifyCollapse(*m_hub, RailFleetDisclosure::CollapseTrigger::filterChanged);
}

void RailSortSettings::setPinnedManual(bool manual)
{
    // Written even when the flag equals the one in memory, since the stored key may differ until
    // reload runs.
    m_preferences->setValue(RailSortModes::pinnedManualKey(), manual);
    if (manual == m_pinnedManual) return;
    m_pinnedManual = manual;
    Q_EMIT pinnedManualChanged(manual);
}

void RailSortSettings::reload()
{
    const RailSortMode mode = RailSortModes::fromStored(m_preferences->string(RailSortModes::storageKey()));
    const bool manual = RailSortModes::readPinnedManual(*m_preferences);
    if (mode != m_sortMode) {
        m_sortMode = mode;
        Q_EMIT sortModeChanged(mode);
    }
    if (manual != m_pinnedManual) {
        m_pinnedManual = manual;
        Q_EMIT pinnedManualChanged(manual);
    }
}

} // namespace tolvane
