/*
 * Decides whether a conversation event is a question the owner asked, and finds the event that
 * answers it. The first function rejects an event at its first failing test; the second starts
 * from it, then uses a recorded answer or the end of the owner's turn. Both answers pass through
 * the same root lookup, so callers get a root id rather than the id of a revision.
 */
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"
#include "TolvaneKit/models/sessionactions/SessionRevisionRoot.h"

#include <QtCore/QRegularExpression>

namespace tolvane::SessionAnswerAnchorLookup {

namespace {

const QRegularExpression& compactSummary()
{
    // Built once and reused. The match is anchored at the start but lets white space and the
    // marker tag come first, so a message quoting the sentence further down still counts as a
    // question.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:<artifact-content-authored-by-others/>\\s*)?This session is being continued from a "
                       "previous conversation"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

bool isOwnerQuestion(const SessionConversationEvent& e)
{
    if (e.type != u"user.message") return false;
    // A missing origin passes; only a recorded origin other than the owner rejects.
    if (e.origin && *e.origin != u"owner") return false;
    if (e.revisionOf && *e.revisionOf != e.eventID) return false;
    if (e.userTurn == false) return false;
    if (e.renderAs == QStringLiteral("activity")) return false;
    // The display rules show a "user.message" as an owner row unless it is
    // recorded terminal output (the same test as the presentation's role,
    // without building the whole presentation).
    if (SessionConversationDisplay::isRecordedTerminalOutput(e)) return false;
    if (AgentMessageFold::info(e)) return false;
    // Either text may carry the summary, so one match is enough to reject.
    for (const auto& text : {e.displayContent, e.content})
        if (text && compactSummary().match(*text).hasMatch()) return false;
    return true;
}

std::optional<QString> answeredBy(const SessionConversationEvent& event, const QList<SessionConversationEvent>& events,
                                  bool sessionIsIdle)
{
    if (!isOwnerQuestion(event)) return std::nullopt;
    // A recorded answer wins, even while the turn is still open.
    if (event.answeredBy) return SessionRevisionRoot::id(*event.answeredBy, events);
    const auto turn = SessionOwnerTurn::outputs(event, events, sessionIsIdle);
    if (!turn.closed || turn.events.isEmpty()) return std::nullopt;
    return SessionRevisionRoot::id(turn.events.last().eventID, events);
}

} // namespace tolvane::SessionAnswerAnchorLookup
