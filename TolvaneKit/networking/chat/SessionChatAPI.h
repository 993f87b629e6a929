#pragma once
// The conversation routes of one session, as thin calls over the API client:
// the two history reads, the send, the held-message action, the stop and the
// activity reading. Every session key travels query-escaped (the routes'
// own rule) or in a JSON body. Nothing is retried or shown here: callers turn
// the thrown `APIError` into their own text.
//
// A history page is strict: one event that does not read fails the whole page
// as `APIError::decoding` naming "conversation history" (`historyName()`; the
// route with its query and the event id are in its detail, for logs: the
// owner never sees them) (one failure per page, never one per event). The server will answer the same page the same
// way, so a store that reads again after such a failure must back off rather
// than retry at once.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionChatAbortRequest.h"
#include "TolvaneKit/models/chat/SessionChatActivity.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/chat/SessionConversationSendResponse.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionHeldActionRequest.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane::SessionChatAPI {

/// The answer of a held-message action: "ok" required, "error" and "code"
/// ("not_held": the server no longer holds the message) optional.
struct HeldActionReply {
    bool ok = false;
    std::optional<QString> error;
    std::optional<QString> code;
    static HeldActionReply fromJson(const QJsonValue& value, const QString& path = {});
};

/// The answer of a stop {ok, error, message, stopped}, every key optional.
struct StopReply {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QString> message;
    std::optional<bool> stopped;
    static StopReply fromJson(const QJsonValue& value, const QString& path = {});
};

/// What an unreadable history page names: "conversation history".
QString historyName();

/// The page after `cursor` (forward read; an absent or empty cursor is not
/// sent). Throws `APIError`; a page that says `ok` false or names another
/// session throws `APIError::decoding("session event identity", "server
/// returned another session")`.
QCoro::Task<SessionConversationPage> events(APIClient client, SessionConversationTarget target,
                                            std::optional<QString> cursor,
                                            CancellationToken token = CancellationToken::none());
/// The newest page, or the page before `before` (newest-first read). Same
/// failures as `events`.
QCoro::Task<SessionConversationPage> newestEvents(APIClient client, SessionConversationTarget target,
                                                  std::optional<QString> before,
                                                  CancellationToken token = CancellationToken::none());

/// Posts a chat send; the answer with its HTTP status. A refusal with a
/// success status comes back as a value; any other status throws.
QCoro::Task<PreservedResponse<SessionConversationSendResponse>> send(APIClient client,
                                                                     SessionConversationSendRequest body,
                                                                     CancellationToken token = CancellationToken::none());
/// Posts a held-message action; the answer with its HTTP status.
QCoro::Task<PreservedResponse<HeldActionReply>> heldAction(APIClient client, SessionHeldActionRequest body,
                                                           CancellationToken token = CancellationToken::none());
/// Posts a stop of the session's current turn and reads the answer: refused
/// (`SessionStopRefused`, never an empty text) when `ok` is false or absent,
/// else success with the notice "Stopped" unless the answer says `stopped`
/// false. Transport and status failures throw `APIError`.
QCoro::Task<SessionChatAbortRequest::Outcome> stop(APIClient client, SessionConversationTarget target,
                                                   CancellationToken token = CancellationToken::none());
/// The session's activity reading, checked to be about this session (else
/// `APIError::decoding("session activity", ...)`).
QCoro::Task<SessionChatActivity> activity(APIClient client, SessionConversationTarget target,
                                          CancellationToken token = CancellationToken::none());

} // namespace tolvane::SessionChatAPI
