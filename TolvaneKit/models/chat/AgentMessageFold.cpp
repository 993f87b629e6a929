#include "TolvaneKit/models/chat/AgentMessageFold.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

namespace tolvane::AgentMessageFold {

QString preview(const QString& text)
{
    const QString joined = text.simplified();
    if (GraphemeText::count(joined) <= 80) return joined;
    return GraphemeText::trimmedTrailingSpaces(GraphemeText::prefix(joined, 79)) + QStringLiteral("…");
}

} // namespace tolvane::AgentMessageFold
