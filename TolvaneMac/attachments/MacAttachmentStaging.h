#pragma once
// Hands picked or captured results to a session's attachment workspace, as
// the composer's attach slot does: each input is queued for upload, each
// failure adds a line "Attachment was not added: <reason>" to the
// workspace's failure text.

#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneMac/attachments/AttachmentResult.h"

namespace tolvane {

class SessionAttachmentWorkspace;

namespace MacAttachmentStaging {
/// Returns how many inputs were queued.
int stage(SessionAttachmentWorkspace& workspace, const QList<AttachmentResult>& results, AttachmentUpload::Uploader uploader);
} // namespace MacAttachmentStaging

} // namespace tolvane
