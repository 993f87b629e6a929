/*
 * Works out what an activity chip shows from values the caller passes in: its open state, its
 * listed steps, its texts and the angle of its turning chevron. Nothing is stored, so the caller
 * keeps the owner's choice, the show-all state and the start of a toggle.
 */
#include "TolvaneKit/models/chat/ChatActivityChipRules.h"

#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

bool ChatActivityChipRules::expanded(std::optional<bool> userExpanded, bool showToolSteps)
{
    // An explicit false also wins over the setting, so a chip closed by hand stays closed.
    return userExpanded.value_or(showToolSteps);
}

bool ChatActivityChipRules::live(const ChatActivityGroup& group, bool isWorking)
{
    return group.isTrailing && isWorking;
}

qsizetype ChatActivityChipRules::firstShownStep(qsizetype count, bool showAll)
{
    // With 14 steps the result is 4, so indexes 4 to 13 are listed.
    if (showAll || count <= shownSteps) return 0;
    return count - shownSteps;
}

bool ChatActivityChipRules::showsShowAll(qsizetype count, bool showAll)
{
    return !showAll && count > shownSteps;
}

QString ChatActivityChipRules::showAllTitle(qsizetype count)
{
    return QStringLiteral("Show all %1").arg(count);
}

QString ChatActivityChipRules::accessibilityLabelText(const ChatActivityGroup& group, bool isWorking)
{
    return live(group, isWorking) ? ChatActivityGroups::workingLabel(group) : ChatActivityGroups::label(group);
}

QString ChatActivityChipRules::stepTitle(const SessionConversationEvent& event)
{
    return event.type == QLatin1String("assistant.thinking") ? QStringLiteral("Thinking") : QStringLiteral("Tool activity");
}

QString ChatActivityChipRules::stepSymbol(const SessionConversationEvent& event)
{
    return event.type == QLatin1String("assistant.thinking") ? QStringLiteral("brain")
                                                             : QStringLiteral("wrench.and.screwdriver");
}

QString ChatActivityChipRules::stepText(const SessionConversationEvent& event)
{
    return SessionConversationDisplay::sanitizeActivityFull(event.content.value_or(QString()));
}

QString ChatActivityChipRules::receiptText(const SessionConversationEvent& receipt)
{
    const QString content = receipt.content.value_or(QString());
    return content.isEmpty() ? QStringLiteral("Input received") : content;
}

double ChatActivityChipRules::easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Both halves give 0.5 at the midpoint, so the curve has no jump there.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

double ChatActivityChipRules::chevronAngle(double fromAngle, bool expanded, qint64 elapsedMs)
{
    const double to = expanded ? 90 : 0;
    const double share = double(std::max<qint64>(0, elapsedMs)) / double(toggleEaseMs);
    // Starting from the given angle lets a toggle reversed halfway continue without a jump. From 0
    // to open, 75 ms is half the time and gives 45 degrees.
    return fromAngle + (to - fromAngle) * easeInOut(share);
}

} // namespace tolvane
