/*
 * Maps an event's name to one of two JSON decoders and returns the resulting frame to the
 * sequence.
 */
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

SessionConversationCursorFrame sseDecoderCursorOf(const QJsonValue& value)
{
    json::ObjectReader r(value);
    SessionConversationCursorFrame frame;
    frame.next = r.optional<QString>(u"nextCursor");
    // The one field a cursor must carry; a missing resetCursor counts as false.
    frame.hasMore = r.required<bool>(u"hasMore");
    frame.reset = r.optional<bool>(u"resetCursor").value_or(false);
    frame.liveOutput = r.optional<SessionLiveOutput>(u"liveOutput");
    frame.ownerWarning = r.optional<SessionOwnerWarning>(u"ownerWarning");
    return frame;
}

} // namespace

std::optional<SessionConversationStreamFrame> SessionConversationSSEDecoder::frameOf(const SSEEvent& event)
{
    if (event.name == QLatin1String("session-event")) return SessionConversationEvent::fromBytes(event.data);
    if (event.name == QLatin1String("cursor")) return sseDecoderCursorOf(json::parse(event.data));
    // Not an error: consumeEvent skips an empty result and the stream goes on.
    return std::nullopt;
}

} // namespace tolvane
