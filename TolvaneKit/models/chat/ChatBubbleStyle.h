#pragma once
// The styled text of a message bubble: inline markdown with readable links
// and, for a message from a known machine, file paths of that machine's
// system. Results are kept in the process-wide render cache. Any thread.
// (The outlined owner bubble's colours and painting are on the view side:
// components/ChatBubbleOutline.)

#include "TolvaneKit/models/chat/ConversationReadableLinks.h"
#include "TolvaneKit/models/chat/ReadableText.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::ChatBubbleStyle {

/// The machine word of the cache keys: the system name of `fileMachine` when
/// file paths are allowed and a machine is given; else empty.
QString machineWord(bool allowFilePaths, const std::optional<QString>& fileMachine,
                    const ConversationReadableLinks::MachineOSLookup& osOf);
/// The machine registry's answer ("linux", "macos", "windows", "unknown"),
/// read from the current machine list (defined with it, in the registry
/// snapshot); callers with a `MachineDirectory` pass their own lookup.
QString registryMachineOS(const QString& machine);

/// Inline markdown with links; with `userOutline` every link run is also
/// marked `OutlineLink` (underlined in the outline's link colour).
ReadableText richText(const QString& text, bool userOutline, bool allowFilePaths,
                      const std::optional<QString>& fileMachine,
                      const ConversationReadableLinks::MachineOSLookup& osOf = registryMachineOS);
/// The text as written (no markdown), with links.
ReadableText codeText(const QString& text, bool allowFilePaths, const std::optional<QString>& fileMachine,
                      const ConversationReadableLinks::MachineOSLookup& osOf = registryMachineOS);

} // namespace tolvane::ChatBubbleStyle
