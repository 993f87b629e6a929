#include "TolvaneKit/networking/streams/SessionConversationStream.h"

#include "TolvaneKit/core/AsyncQueue.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/SSEReader.h"

#include <QtCore/QJsonDocument>

#include <utility>

namespace tolvane {

namespace {

/// The event one block's joined data encodes, or nothing when it does not read.
std::optional<SessionConversationEvent> sessionConversationStreamDecode(const QByteArray& bytes)
{
    try {
        return SessionConversationEvent::fromBytes(bytes);
    } catch (const JsonError&) {
        // Read leniently below: this stream has always let raw control
        // characters inside texts through.
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    try {
        return SessionConversationEvent::fromJson(document.object());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

// One open stream: the shared reader (lines at LF, CR or CRLF; data lines
// only, blanks trimmed; a last block without its empty line still counts)
// feeding a queue of the blocks that read as events. It outlives the
// `Events` handle while a reader waits.
struct SessionConversationStream::Events::State {
    explicit State(const Limits& limits) : queue(limits.maxBufferedElements)
    {
        SSEReader::Options options;
        options.idleTimeoutMs = limits.requestTimeoutMs;
        options.totalTimeoutMs = limits.resourceTimeoutMs;
        options.maxLineBytes = limits.maxLineBytes;
        options.lineEnds = SSELineSplitter::LineEnds::any;
        options.maxEventDataBytes = limits.maxEventDataBytes;
        options.dataText = SSEEventAssembler::DataText::trimBlanks;
        options.deliverUnfinishedEvent = true;
        SSEReader::Handlers handlers;
        // The status decides before any byte of the body is read.
        handlers.accept = [](const HTTPResponseHead& head) -> std::exception_ptr {
            const int status = head.statusCode;
            if (status != 0 && (status < 200 || status > 299))
                return std::make_exception_ptr(APIError::httpStatus(status, QString()));
            return nullptr;
        };
        // Any block's data is tried as an event, whatever its name.
        handlers.event = [this](SSEEvent&& event) {
            std::optional<SessionConversationEvent> decoded = sessionConversationStreamDecode(event.data);
            if (!decoded) return;
            if (queue.push(std::move(*decoded)) == AsyncQueue<SessionConversationEvent>::Push::full)
                reader->end(std::make_exception_ptr(BufferFullError()));
        };
        handlers.ended = [this](std::exception_ptr failure) { queue.finish(std::move(failure)); };
        reader = std::make_unique<SSEReader>(options, std::move(handlers));
    }

    AsyncQueue<SessionConversationEvent> queue;
    std::unique_ptr<SSEReader> reader;
    bool failureTaken = false; // the failure was handed over as an element
};

SessionConversationStream::SessionConversationStream(APIClient client)
    : SessionConversationStream(std::move(client), Limits())
{
}

SessionConversationStream::SessionConversationStream(APIClient client, Limits limits)
    : m_client(std::move(client)), m_limits(limits)
{
}

SessionConversationStream::Events::~Events()
{
    cancel();
}

QCoro::Task<std::optional<SessionConversationStream::Element>> SessionConversationStream::Events::next()
{
    const std::shared_ptr<State> state = m_state; // the handle may go while we wait
    if (state->failureTaken) co_return std::nullopt;
    std::optional<SessionConversationEvent> event;
    std::exception_ptr failure;
    try {
        auto taking = state->queue.next();
        event = co_await std::move(taking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        state->failureTaken = true;
        co_return Element(failure);
    }
    if (!event) co_return std::nullopt;
    co_return Element(std::move(*event));
}

void SessionConversationStream::Events::cancel()
{
    if (m_state->queue.isFinished()) return;
    m_state->queue.clear();
    m_state->reader->end(nullptr);
}

bool SessionConversationStream::Events::isFinished() const
{
    return m_state->queue.isFinished();
}

std::unique_ptr<SessionConversationStream::Events> SessionConversationStream::events(
    const SessionConversationTarget& target, const std::optional<QString>& cursor) const
{
    auto state = std::make_shared<Events::State>(m_limits);
    std::unique_ptr<Events> events(new Events(state));
    state->reader->open(m_client,
                        Endpoint::sessionEventStream(MachineID(target.machine), CLIKind(target.cli), target.id, cursor));
    return events;
}

std::optional<SessionConversationEvent> SessionConversationStream::decode(const QStringList& data)
{
    if (data.isEmpty()) return std::nullopt;
    return sessionConversationStreamDecode(data.join(QLatin1Char('\n')).toUtf8());
}

} // namespace tolvane
