#include "TolvaneKit/models/chat/SessionConversationPage.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

bool SessionConversationPage::belongsTo(const SessionConversationTarget& target) const
{
    return ok && machine == target.machine && cli == target.cli && id == target.id;
}

bool SessionConversationPage::announcesMoreAfter(const std::optional<QString>& storeCursor) const
{
    return hasMore && nextCursor && nextCursor != storeCursor;
}

std::optional<QString> SessionConversationPage::cursorAfterReplacement(const std::optional<QString>& storeCursor) const
{
    if (latestEventId) return latestEventId;
    if (nextCursor) return nextCursor;
    return storeCursor;
}

SessionConversationPage SessionConversationPage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionConversationPage p;
    p.ok = r.required<bool>(u"ok");
    if (!r.has(u"machine")) json::fail(r.pathOf(u"machine"), QString::fromLatin1(r.contains(u"machine") ? "is null" : "missing"));
    p.machine = SessionConversationTarget::decodeMachine(r.raw(u"machine"));
    if (!r.has(u"cli")) json::fail(r.pathOf(u"cli"), QString::fromLatin1(r.contains(u"cli") ? "is null" : "missing"));
    p.cli = SessionConversationTarget::decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    p.id = r.required<QString>(u"id");

    const QJsonArray events = r.required<QJsonArray>(u"events");
    const QString eventsPath = r.pathOf(u"events");
    p.events.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonValue item = events.at(i);
        try {
            // Read without a path; the element's path is only built on failure.
            p.events.append(SessionConversationEvent::fromJson(item));
        } catch (const JsonError& error) {
            const QString at = json::indexPath(eventsPath, i);
            const QString where = error.path().isEmpty() ? at : at + QLatin1Char('.') + error.path();
            // Name the event, when it has a readable id, so the failure can be traced.
            const QJsonValue id = item.toObject().value(QLatin1String("eventId"));
            if (!id.isString()) throw JsonError(where, error.message());
            throw JsonError(where, error.message() + QStringLiteral(" (event ") + id.toString() + QLatin1Char(')'));
        }
    }
    p.nextCursor = r.optional<QString>(u"nextCursor");
    p.hasMore = r.required<bool>(u"hasMore");
    p.liveOutput = r.optional<SessionLiveOutput>(u"liveOutput");
    p.ownerWarning = r.optional<SessionOwnerWarning>(u"ownerWarning");
    p.resetCursor = r.optional<bool>(u"resetCursor");
    p.nextBefore = r.optional<QString>(u"nextBefore");
    p.latestEventId = r.optional<QString>(u"latestEventId");
    p.resetBefore = r.optional<bool>(u"resetBefore");
    p.protocolVersion = r.optional<QString>(u"protocol");
    return p;
}

SessionConversationPage SessionConversationPage::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

} // namespace tolvane
