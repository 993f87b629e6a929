/*
 * Recognizes undo notices among the owner's messages, projects an event list without them, and
 * runs the steps that take a message back. project makes one forward pass over time-ordered
 * events, carrying a resume candidate that later owner messages can clear. The coroutines await
 * cancel first and let its result decide whether stop and the notice follow.
 */
#include "TolvaneKit/models/conversation/SessionUndoSend.h"

#include "TolvaneKit/models/chat/SessionConversationChronology.h"

namespace tolvane::SessionUndoSend {

bool isOwnerMessage(const SessionConversationEvent& event)
{
    if (event.type != QLatin1String("user.message")) return false;
    return !event.origin || (*event.origin != QLatin1String("agent") && *event.origin != QLatin1String("system"));
}

bool isUndoNotice(const SessionConversationEvent& event)
{
    return isOwnerMessage(event) && event.content && *event.content == notice;
}

SessionUndoSendProjection project(const QList<SessionConversationEvent>& events, const QDateTime& now,
                                  bool alreadyOrdered)
{
    bool anyNotice = false;
    for (const SessionConversationEvent& event : events) {
        if (isUndoNotice(event)) {
            anyNotice = true;
            break;
        }
    }
    // The pass below reads "later in the list" as "later in time", so the events must be in order
    // before it starts.
    QList<SessionConversationEvent> ordered = alreadyOrdered ? events : SessionConversationChronology::ordered(events);
    if (!anyNotice) return SessionUndoSendProjection::plain(std::move(ordered));

    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    SessionUndoSendProjection out;
    out.events.reserve(ordered.size());
    std::optional<QString> candidate;
    for (const SessionConversationEvent& event : std::as_const(ordered)) {
        if (!isOwnerMessage(event)) {
            out.events.append(event);
            continue;
        }
        if (!isUndoNotice(event)) {
            // An ordinary owner message after a notice withdraws the resume offer.
            candidate.reset();
            out.events.append(event);
            continue;
        }
        // Collected before the date check, so an undated notice still marks its message as unsent.
        // That message itself stays in the projected events.
        if (event.undoOf && !event.undoOf->isEmpty()) out.unsentEventIDs.insert(*event.undoOf);
        const std::optional<double> at = event.at ? SessionConversationChronology::seconds(*event.at) : std::nullopt;
        if (!at) {
            candidate.reset();
            continue;
        }
        const double age = nowSeconds - *at;
        // The window is half open: at 599 s the notice can be resumed, at 600 s no longer. A time
        // ahead of `now` gives a negative age and also clears the candidate.
        if (age >= 0 && age < resumeWindowSeconds) candidate = event.eventID;
        else candidate.reset();
    }
    out.resumeEventID = candidate;
    return out;
}

bool hasTerminalWrite(const QString& clientEventID, const QList<SessionConversationEvent>& events)
{
    // Walking from the end lets the last matching receipt answer, even when an earlier one says
    // the opposite.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const SessionConversationEvent& event = events.at(i);
        if (event.type != QLatin1String("input.receipt") || !event.receipt) continue;
        if (event.receipt->clientEventID != clientEventID) continue;
        return event.receipt->isTerminalWritten();
    }
    return false;
}

// The steps are taken by value, so the closures live in the coroutine frame across each
// suspension.
QCoro::Task<bool> cancelOrStop(CancelStep cancel, StopStep stop)
{
    const SessionUndoCancelResult result = co_await cancel();
    switch (result) {
    case SessionUndoCancelResult::cancelled:
        co_return true;
    case SessionUndoCancelResult::alreadyTyping: {
        const bool stopped = co_await stop();
        co_return stopped;
    }
    case SessionUndoCancelResult::failed:
        break;
    }
    co_return false;
}

QCoro::Task<bool> cancelOutbox(CancelStep cancel, StopStep stop, NoticeStep sendNotice)
{
    const SessionUndoCancelResult result = co_await cancel();
    switch (result) {
    case SessionUndoCancelResult::cancelled:
        co_await sendNotice();
        co_return true;
    case SessionUndoCancelResult::alreadyTyping: {
        const bool stopped = co_await stop();
        // No notice goes out when the stop did not succeed, since the message still stands.
        if (!stopped) co_return false;
        co_await sendNotice();
        co_return true;
    }
    case SessionUndoCancelResult::failed:
        break;
    }
    co_return false;
}

} // namespace tolvane::SessionUndoSend
