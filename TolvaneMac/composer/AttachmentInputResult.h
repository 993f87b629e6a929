#pragma once
// One pasted or picked item for the composer: an input to stage, or why it
// could not be read (the attach menu's result under the composer's name).

#include "TolvaneMac/attachments/AttachmentResult.h"

namespace tolvane {

using AttachmentInputResult = AttachmentResult;

} // namespace tolvane
