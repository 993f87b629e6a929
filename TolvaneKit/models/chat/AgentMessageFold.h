#pragma once
// Recognition of agent messages: messages that helpers, other agents and the
// system inject into a session, and the agent's status replies to them; page
// notices; previews. Pure; any thread.

#include "TolvaneKit/models/chat/AgentMessageInfo.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::AgentMessageFold {

/// The agent message of an event, or none.
std::optional<AgentMessageInfo> info(const SessionConversationEvent& event);
/// The text a page notice event shows, or none when it is no page notice.
std::optional<QString> pageNoticeText(const SessionConversationEvent& event);

struct PageNotice {
    QString text;
    std::optional<QUrl> url;
};
/// A text that begins with the page notice prefix, with its optional page URL.
std::optional<PageNotice> pageNotice(const QString& text, const std::optional<QString>& pageUrl);

/// White space runs made single spaces; more than 80 characters become the
/// first 79 (trailing spaces and tabs dropped) and "…".
QString preview(const QString& text);
/// "<count> messages from helpers".
QString groupLine(qsizetype count);

} // namespace tolvane::AgentMessageFold
