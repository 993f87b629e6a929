#pragma once
// What an activity group chip shows for a group: whether it is expanded (the
// owner's own choice for the chip, else the "chat.showToolSteps" setting),
// whether it is live (only the trailing group, only while the agent works),
// which steps an expanded chip lists (the newest 10 until "Show all N") and
// the texts of its header and step rows, and the 0.15 s ease-in-out of a
// chevron turning when a chip or a step opens or closes. Pure.

#include "TolvaneKit/models/chat/ChatActivityGroup.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::ChatActivityChipRules {

inline constexpr qsizetype shownSteps = 10;
inline const QString showToolStepsStorageName = QStringLiteral("chat.showToolSteps");

bool expanded(std::optional<bool> userExpanded, bool showToolSteps);
bool live(const ChatActivityGroup& group, bool isWorking);
/// Index of the first listed step: 0, or count − 10 while shortened.
qsizetype firstShownStep(qsizetype count, bool showAll);
/// The show-all button shows while shortened and the group has 11 or more steps.
bool showsShowAll(qsizetype count, bool showAll);
/// "Show all 11".
QString showAllTitle(qsizetype count);
/// The working line for the live chip, else the summary line.
QString accessibilityLabelText(const ChatActivityGroup& group, bool isWorking);
/// "Thinking" for "assistant.thinking", else "Tool activity".
QString stepTitle(const SessionConversationEvent& event);
/// "brain" or "wrench.and.screwdriver".
QString stepSymbol(const SessionConversationEvent& event);
/// The step's whole text, cleaned of terminal escapes.
QString stepText(const SessionConversationEvent& event);
/// A receipt's content, or "Input received".
QString receiptText(const SessionConversationEvent& receipt);

/// How long an opening or closing eases.
inline constexpr qint64 toggleEaseMs = 150;
/// Ease-in-out of the share `t` of the time (clamped to 0…1).
double easeInOut(double t);
/// The chevron's turn in degrees `elapsedMs` after a toggle from `fromAngle`
/// to `expanded` (90 open, 0 closed), eased over 0.15 s; a negative elapsed
/// time counts as none.
double chevronAngle(double fromAngle, bool expanded, qint64 elapsedMs);

} // namespace tolvane::ChatActivityChipRules
