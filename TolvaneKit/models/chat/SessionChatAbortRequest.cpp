/*
 * Builds the request that stops a session's chat and turns the fields of its answer into a
 * refusal, a notice or neither. The three identifying fields come straight from the conversation
 * target.
 */
#include "TolvaneKit/models/chat/SessionChatAbortRequest.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionChatAbortRequest SessionChatAbortRequest::make(const SessionConversationTarget& target)
{
    return SessionChatAbortRequest{target.machine, target.cli, target.id};
}

bool SessionChatAbortRequest::supports(const QString& cli)
{
    // The lookup is case-sensitive, so "Claude" is not accepted.
    static const QStringList kinds{QStringLiteral("claude"),   QStringLiteral("codex"),  QStringLiteral("tolvane"),
                                   QStringLiteral("antigravity"), QStringLiteral("gemini"), QStringLiteral("qwen"),
                                   QStringLiteral("opencode"), QStringLiteral("grok"),   QStringLiteral("kimi"),
                                   QStringLiteral("dsh"),      QStringLiteral("cursor")};
    return kinds.contains(cli);
}

QJsonObject SessionChatAbortRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

// A QJsonObject sorts its keys and would write cli, id, machine; the ordered writer keeps the
// sequence in which the fields are set.
QByteArray SessionChatAbortRequest::toBytes() const
{
    return json::ObjectWriter()
        .set(QStringLiteral("machine"), machine)
        .set(QStringLiteral("cli"), cli)
        .set(QStringLiteral("id"), id)
        .toOrderedBytes();
}

// A missing `ok` counts as a refusal, while a missing `stopped` counts as stopped. With `ok` true
// and `stopped` false both fields stay empty: a success with nothing to announce.
SessionChatAbortRequest::Outcome SessionChatAbortRequest::evaluate(std::optional<bool> ok, std::optional<bool> stopped,
                                                                   const std::optional<QString>& error,
                                                                   const std::optional<QString>& message)
{
    Outcome out;
    if (!ok.value_or(false)) {
        out.refused = SessionStopRefused::from(error, message);
        return out;
    }
    if (stopped.value_or(true)) out.notice = QStringLiteral("Stopped");
    return out;
}

QString SessionChatAbortRequest::failureText(const QString& description)
{
    return QStringLiteral("Could not stop this session: ") + description;
}

} // namespace tolvane
