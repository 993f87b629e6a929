#pragma once
// What an activity group chip shows for a group: whether it is expanded (the
// owner's own choice for the chip, else the "chat.showToolSteps" setting),
// whether it is live (only the trailing group, only while the agent works),
// which steps an expanded chip lists (the newest 10 until "Show all N") and
// the texts of its header and step rows. Pure.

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

} // namespace tolvane::ChatActivityChipRules
