/*
 * Keeps the expansion state of activity chips by group id and signals when a chip has to be
 * redrawn. A chip's own choice is stored apart from the shared setting, and `expanded` combines
 * the two on each read, so a changed setting needs no update per chip. The setting is cached, and
 * both writing and rereading go through `reloadSetting`, which signals only on a real change.
 */
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/chat/ChatActivityChipRules.h"

namespace tolvane {

ChatActivityChipStates::ChatActivityChipStates(Preferences* preferences, QObject* parent)
    : QObject(parent)
{
    if (!preferences) {
        m_ownPreferences = std::make_unique<Preferences>();
        preferences = m_ownPreferences.get();
    }
    m_preferences = preferences;
    m_showToolSteps = m_preferences->boolean(ChatActivityChipRules::showToolStepsStorageName, false);
}

// Defined here because destroying `m_ownPreferences` needs the complete Preferences type, which
// the header only declares.
ChatActivityChipStates::~ChatActivityChipStates() = default;

void ChatActivityChipStates::setShowToolSteps(bool on)
{
    m_preferences->setValue(ChatActivityChipRules::showToolStepsStorageName, on);
    reloadSetting();
}

void ChatActivityChipStates::reloadSetting()
{
    const bool on = m_preferences->boolean(ChatActivityChipRules::showToolStepsStorageName, false);
    if (on == m_showToolSteps) return;
    m_showToolSteps = on;
    Q_EMIT settingChanged();
}

// Returns nullopt for a chip without a choice, which differs from a stored false: that one stays
// the chip's own choice when the setting changes.
std::optional<bool> ChatActivityChipStates::userExpanded(const QString& groupID) const
{
    const auto it = m_userExpanded.constFind(groupID);
    if (it == m_userExpanded.constEnd()) return std::nullopt;
    return *it;
}

void ChatActivityChipStates::setUserExpanded(const QString& groupID, bool expanded)
{
    m_userExpanded.insert(groupID, expanded);
    // Collapsing a chip closes its step rows.
    if (!expanded) m_openSteps.remove(groupID);
    Q_EMIT chipChanged(groupID);
}

bool ChatActivityChipStates::expanded(const QString& groupID) const
{
    return ChatActivityChipRules::expanded(userExpanded(groupID), m_showToolSteps);
}

// One-way: nothing here removes a group again, not even collapsing its chip.
void ChatActivityChipStates::setShowAll(const QString& groupID)
{
    if (m_showAll.contains(groupID)) return;
    m_showAll.insert(groupID);
    Q_EMIT chipChanged(groupID);
}

bool ChatActivityChipStates::isStepOpen(const QString& groupID, const QString& eventID) const
{
    const auto it = m_openSteps.constFind(groupID);
    return it != m_openSteps.constEnd() && it->contains(eventID);
}

void ChatActivityChipStates::toggleStep(const QString& groupID, const QString& eventID)
{
    // Creates an empty set for a new group; `isStepOpen` treats an empty set and a missing one
    // alike.
    QSet<QString>& open = m_openSteps[groupID];
    if (open.contains(eventID)) open.remove(eventID);
    else open.insert(eventID);
    Q_EMIT chipChanged(groupID);
}

void ChatActivityChipStates::setWorking(bool working)
{
    if (working == m_working) return;
    m_working = working;
    Q_EMIT workingChanged(working);
}

} // namespace tolvane
