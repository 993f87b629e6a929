#pragma once
// One picked, captured or pasted item: the input to stage, or the text of why
// it could not be read. Lists of results keep the order the items were picked.

#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <variant>

namespace tolvane {

using AttachmentResult = std::variant<SessionAttachmentInput, QString>;

/// Results as one signal argument.
struct AttachmentResults {
    QList<AttachmentResult> items;
};

} // namespace tolvane
