/*
 * Gives a recognised message its icon and its one-line summary; an update is introduced as such
 * instead of by its sender, and its body is reduced to the status reply's preview before the
 * common shortening.
 */
#include "TolvaneKit/models/chat/AgentMessageInfo.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

namespace tolvane {

QString AgentMessageInfo::icon() const
{
    return isSystem ? QStringLiteral("⚙️") : QStringLiteral("🤖");
}

QString AgentMessageInfo::line() const
{
    if (isUpdate)
        return QStringLiteral("Update: ") + AgentMessageFold::preview(SessionHelperTraffic::statusReplyPreview(body));
    return sender + QStringLiteral(": ") + AgentMessageFold::preview(body);
}

} // namespace tolvane
