#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"

namespace tolvane {

QString SessionAttachmentDisplayName::middleTruncated(const QString& name, int limit)
{
    if (limit < 3 || name.size() <= limit) return name;
    const int tail = (limit - 1) / 3;
    const int head = limit - 1 - tail;
    return name.left(head) + QChar(0x2026) + name.right(tail);
}

} // namespace tolvane
