#pragma once
// Taking back a message already sent: the fixed texts, the projection that
// hides undo notices and what they took back, the resume offer, the
// terminal-write check and the order of cancel, stop and notice. Pure except
// for the decision helpers, which await the closures they are given.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

/// The events as shown after the undo rule, the ids the owner took back and
/// the undo notice from which a resume may be offered.
struct SessionUndoSendProjection {
    QList<SessionConversationEvent> events;
    QSet<QString> unsentEventIDs;
    std::optional<QString> resumeEventID;

    /// No events, no ids, no resume.
    static SessionUndoSendProjection empty() { return {}; }
    /// The list itself, no ids, no resume.
    static SessionUndoSendProjection plain(QList<SessionConversationEvent> events)
    {
        return SessionUndoSendProjection{std::move(events), {}, std::nullopt};
    }
    bool operator==(const SessionUndoSendProjection&) const = default;
};

enum class SessionUndoCancelResult { cancelled, alreadyTyping, failed };

namespace SessionUndoSend {

inline const QString notice = QStringLiteral("[Vesk unsent his last message - ignore it.]");
inline const QString resumeMessage = QStringLiteral("Continue where you left off before my last message.");
/// A resume is offered for this long after the newest notice.
inline constexpr double resumeWindowSeconds = 600;

/// "user.message" whose origin is absent or neither "agent" nor "system".
bool isOwnerMessage(const SessionConversationEvent& event);
/// An owner message whose content is exactly `notice`.
bool isUndoNotice(const SessionConversationEvent& event);
/// Hides every notice, collects their `undoOf` ids and finds the resume point
/// (the newest notice younger than 600 s with no owner message after it).
SessionUndoSendProjection project(const QList<SessionConversationEvent>& events, const QDateTime& now,
                                  bool alreadyOrdered);
/// The newest input receipt for `clientEventID` decides; false without one.
bool hasTerminalWrite(const QString& clientEventID, const QList<SessionConversationEvent>& events);

using CancelStep = std::function<QCoro::Task<SessionUndoCancelResult>()>;
using StopStep = std::function<QCoro::Task<bool>()>;
using NoticeStep = std::function<QCoro::Task<void>()>;
/// cancelled: true; alreadyTyping: the stop's answer; failed: false.
QCoro::Task<bool> cancelOrStop(CancelStep cancel, StopStep stop);
/// cancelled: notice, true; alreadyTyping: stop, then notice and true when
/// it stopped, else false; failed: false.
QCoro::Task<bool> cancelOutbox(CancelStep cancel, StopStep stop, NoticeStep sendNotice);

} // namespace SessionUndoSend
} // namespace tolvane
