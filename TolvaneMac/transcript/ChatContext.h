#pragma once
// What the rows of one conversation surface share, handed down by the
// surface instead of read from process-wide state: the server client, the
// clock, the link router, the send progress sources and the chat values the
// surface keeps (tab shown, model label).

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/ReplyTarget.h"

#include <functional>

#include <optional>

namespace tolvane {

class AgentMessageRunStates;
class AttachmentProgressCenter;
class ChatActivityChipStates;
class WorkingAnimationGate;
class Clipboard;
class Clock;
class ErrorOutbox;
class FilePicker;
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
    /// The open state of the agent runs, by run; null: each run view keeps its own.
    AgentMessageRunStates* agentRuns = nullptr;

    // Message actions.
    /// Where a failed whole-message copy is reported; none: no report.
    ErrorOutbox* reports = nullptr;
    /// Starts a reply in the composer; none: no reply items.
    std::function<void(const ReplyTarget&)> replyHandler;
    /// Turns on the transcript's selection mode; none: no "Select more…".
    std::function<void()> selectMoreHandler;
    /// Told after a message's menu action and when its selection sheet opens or closes.
    std::function<void()> menuActionChosen;
    std::function<void(bool open)> selectionSheetChanged;
    /// A writer that replaces the whole-message copy (none: the rich copy).
    std::function<bool(const QString&)> copyText;
    /// Where a bubble's picture is saved (none: a file dialog asks).
    std::function<std::optional<QString>(const QString&)> savePath;
    /// Asks where an attachment's file is saved ("Save file"); null: `savePath`, else a file dialog.
    FilePicker* filePicker = nullptr;
};

} // namespace tolvane
