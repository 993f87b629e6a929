/*
 * Sorts results into inputs queued for upload and failure lines added to the workspace's error
 * text.
 */
#include "TolvaneMac/attachments/MacAttachmentStaging.h"

#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

namespace tolvane {

// Returns the number queued: two inputs and one failure text give 2.
int MacAttachmentStaging::stage(SessionAttachmentWorkspace& workspace, const QList<AttachmentResult>& results,
                                AttachmentUpload::Uploader uploader)
{
    int queued = 0;
    QStringList failures;
    for (const AttachmentResult& result : results) {
        if (const auto* error = std::get_if<QString>(&result)) {
            failures.append(QStringLiteral("Attachment was not added: ") + *error);
            continue;
        }
        workspace.enqueue(std::get<SessionAttachmentInput>(result), uploader);
        ++queued;
    }
    if (!failures.isEmpty()) {
        QStringList lines;
        // setError replaces the text, so an existing error goes in first. Without failures it is
        // left untouched.
        if (workspace.error() && !workspace.error()->isEmpty()) lines.append(*workspace.error());
        lines += failures;
        workspace.setError(lines.join(QLatin1Char('\n')));
    }
    return queued;
}

} // namespace tolvane
