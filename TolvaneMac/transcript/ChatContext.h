#pragma once
// What the rows of one conversation surface share, handed down by the
// surface instead of read from process-wide state: the server client, the
// clock, the link router, the send progress sources and the chat values the
// surface keeps (tab shown, model label).

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <optional>

namespace tolvane {

class AttachmentProgressCenter;
class ChatActivityChipStates;
class WorkingAnimationGate;
class Clipboard;
class Clock;
class OutgoingSendProgress;
class TolvaneLinkRouter;
class URLOpener;

struct ChatContext {
    std::optional<APIClient> client;
    Clock* clock = nullptr;
    TolvaneLinkRouter* linkRouter = nullptr;
    OutgoingSendProgress* sends = nullptr;
    AttachmentProgressCenter* center = nullptr;
    /// Sign-in links open and copy through these (null: refused / not copied).
    URLOpener* urlOpener = nullptr;
    Clipboard* clipboard = nullptr;
    /// The surface's tab is the shown one and its window active.
    bool conversationTabActive = true;
    std::optional<QString> chatModelLabel;
    /// The activity chips' remembered state; null: chips follow no setting.
    ChatActivityChipStates* chips = nullptr;
    WorkingAnimationGate* gate = nullptr;
};

} // namespace tolvane
