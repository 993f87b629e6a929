#pragma once
// What a local text input's typing becomes on a remote page: inserted text,
// a delete, and the text content type for the kind of field focused there.
// Pure. The desktop stage reads its keys itself (`ComputerStageInput`); these
// rules serve a host that forwards a local text field.

#include "TolvaneKit/models/computer/ComputerTypingAction.h"

#include <optional>

namespace tolvane::ComputerTypingPolicy {

/// Exactly "\n", "\r" or "\r\n": `key` "Enter"; anything else (the empty text too) `keys` unchanged.
ComputerTypingAction actionForInsertedText(const QString& text);
/// `key` "Backspace".
ComputerTypingAction deleteAction();
/// "password" → "password"; "number", "oneTimeCode" → "oneTimeCode"; "email" →
/// "emailAddress"; any other kind (compared exactly) or none → none.
std::optional<QString> contentTypeName(const std::optional<QString>& kind);

} // namespace tolvane::ComputerTypingPolicy
