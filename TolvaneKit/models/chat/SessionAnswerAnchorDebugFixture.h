#pragma once
// The helper-messages mode of a profile value, for fixture runs.

#include "TolvaneKit/models/chat/HelperMessagesMode.h"

namespace tolvane::SessionAnswerAnchorDebugFixture {

inline HelperMessagesMode helperMessagesMode(const std::optional<QString>& profileValue)
{
    return HelperMessagesModes::fromProfileValue(profileValue);
}

} // namespace tolvane::SessionAnswerAnchorDebugFixture
