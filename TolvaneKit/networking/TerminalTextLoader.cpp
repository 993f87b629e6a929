/*
 * Fetches the terminal text and turns each outcome into a snapshot to show. A thrown error and an
 * answer without usable text both end in fallbackSnapshot, which keeps the screen text and
 * explains the failure in the note.
 */
#include "TolvaneKit/networking/TerminalTextLoader.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane::TerminalTextLoader {

// Only the text of `fallback` is kept; a note it already had is replaced by the failure note.
TerminalTextSnapshot fallbackSnapshot(const TerminalTextSnapshot& fallback, std::exception_ptr error)
{
    const QString text = APIError::from(error).errorDescription();
    Log::failure(QStringLiteral("terminal text load failed: ") + text);
    return TerminalTextSnapshot(fallback.text, QStringLiteral("Could not load the full terminal text (") + text +
                                                   QStringLiteral("). Showing the screen only."));
}

QCoro::Task<TerminalTextSnapshot> load(APIClient client, SessionConversationTarget target,
                                       TerminalTextSnapshot fallback)
{
    std::optional<TerminalTextReply> reply;
    std::exception_ptr failure;
    try {
        const Endpoint endpoint =
            Endpoint::sessionTerminalText(MachineID(target.machine), CLIKind(target.cli), target.id);
        QCoro::Task<TerminalTextReply> request = client.get<TerminalTextReply>(endpoint);
        TerminalTextReply answer = co_await request;
        reply = std::move(answer);
    } catch (...) {
        // Catches everything, including failures while building the endpoint, so they become a
        // note and not an exception.
        failure = std::current_exception();
    }
    if (failure) co_return fallbackSnapshot(fallback, failure);
    // Needs both `ok` and a text. An empty text that is present still counts as loaded.
    if (reply->ok && reply->text) {
        std::optional<QString> note = reply->note;
        // A missing `truncated` means not cut. For a cut text, the note "Partial." becomes
        // "Partial. Older lines are cut."; without a note, the cut note stands alone.
        if (reply->truncated.value_or(false))
            note = reply->note ? *reply->note + QLatin1Char(' ') + QString::fromUtf8(cutNote) : QString::fromUtf8(cutNote);
        co_return TerminalTextSnapshot(*reply->text, note);
    }
    // The server answered but gave no usable text. Its own error, or the standard message, is
    // wrapped as an APIError so that it is logged and worded like a failed request.
    const APIError error = APIError::transport(reply->error.value_or(QString::fromUtf8(noTextMessage)));
    co_return fallbackSnapshot(fallback, std::make_exception_ptr(error));
}

} // namespace tolvane::TerminalTextLoader
