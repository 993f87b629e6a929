#pragma once
// A small reader of one session's conversation event stream for kit clients
// that want the session's events as they happen and nothing else: no cursor
// frames, no live output, no owner warnings, no reconnection.
//
// Each call of `events` opens the stream once, on a URL session of its own
// (request time-out 70 s, whole-transfer time-out 75 s by default). Only
// "data:" lines are read ("event:", "id:", "retry:" and comments are
// ignored); a block of data lines that does not read as a conversation event
// (a cursor frame, say) is skipped silently. A failure is delivered as one
// element of the sequence, followed by the end: an error while building the
// request, a transport error (as the URL session reports it, unchanged), a
// status outside 200-299 (`APIError::httpStatus` with an empty body text; the
// body is not read), or an error while reading the body. Cancelling, or
// dropping the sequence, ends it without a failure element. In every way out
// the stream's URL session is invalidated and its request cancelled, once.
//
// Lines end at LF, CR or CRLF. Buffers are bounded: an overlong line, an
// event's data past its bound, or a reader that falls too far behind, ends
// the stream with a failure element. It reads through the same `SSEReader`
// as the conversation frame stream, into an `AsyncQueue` of events; this
// class only filters. Main thread only.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tolvane {

class SessionConversationStream {
public:
    struct Limits {
        qint64 requestTimeoutMs = 70'000;  // the request's idle limit
        qint64 resourceTimeoutMs = 75'000; // the whole transfer
        qsizetype maxBufferedElements = 65'536;
        qsizetype maxLineBytes = SSELineSplitter::kMaxLineBytes;
        qsizetype maxEventDataBytes = 16 * 1024 * 1024; // one event's data lines, UTF-8
    };

    /// One element: an event, or the failure that ends the sequence.
    using Element = std::variant<SessionConversationEvent, std::exception_ptr>;

    /// The reader fell more than `maxBufferedElements` behind the stream.
    class BufferFullError : public std::runtime_error {
    public:
        BufferFullError() : std::runtime_error("The conversation event buffer overflowed.") {}
    };

    /// The elements of one opened stream, pulled one at a time.
    class Events {
    public:
        ~Events();
        Events(const Events&) = delete;
        Events& operator=(const Events&) = delete;

        /// The next element; nothing once the sequence ended (after a failure
        /// element, at the end of the body, or after `cancel()`). One reader.
        QCoro::Task<std::optional<Element>> next();
        /// Stops the stream: the request is cancelled and the sequence ends
        /// without a failure element (elements already buffered are dropped).
        void cancel();
        /// Whether the stream has ended (elements may still be buffered).
        bool isFinished() const;

        struct State;

    private:
        friend class SessionConversationStream;
        explicit Events(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    /// The default limits: 70 s request and 75 s whole-transfer time-outs.
    explicit SessionConversationStream(APIClient client);
    SessionConversationStream(APIClient client, Limits limits);

    const APIClient& client() const { return m_client; }
    const Limits& limits() const { return m_limits; }

    /// Opens the stream of `target` at once; "cursor" is sent only when the
    /// cursor is present and not empty.
    std::unique_ptr<Events> events(const SessionConversationTarget& target, const std::optional<QString>& cursor) const;

    /// The event that the data texts of one frame encode (joined with line
    /// feeds), or nothing for an empty list or anything that does not read.
    static std::optional<SessionConversationEvent> decode(const QStringList& data);

private:
    APIClient m_client;
    Limits m_limits;
};

} // namespace tolvane
