#pragma once
// One pasted or picked item for the composer: an input to stage, or why it
// could not be read.

#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QList>

#include <variant>

namespace tolvane {

using AttachmentInputResult = std::variant<SessionAttachmentInput, QString>;

} // namespace tolvane
