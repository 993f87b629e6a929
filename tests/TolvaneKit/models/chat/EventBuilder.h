/*
 * Gives tests short ways to obtain conversation events, either by parsing JSON text as the library
 * does or by filling the fields directly, which skips the checks made on reading. The builders for
 * single kinds of event share one general function and fix the type and source, so a test spells
 * out only what matters to it. QString printing sits in the global namespace because Google Test
 * looks it up through the argument's type.
 */
#pragma once
// Compact construction of conversation events for tests.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tolvane::test {

// Text that lacks eventId, type or source throws a JsonError, which surfaces as a failure of the
// calling test.
inline SessionConversationEvent ev(const char* json)
{
    return SessionConversationEvent::fromJson(json::parseObject(QByteArray(json)));
}

// Content and time left out stay absent, which is not the same as an empty text.
inline SessionConversationEvent make(const QString& id, const QString& type, const QString& source = QStringLiteral("native"),
                                     std::optional<QString> content = std::nullopt, std::optional<QString> at = std::nullopt)
{
    SessionConversationEvent e;
    e.eventID = id;
    e.type = type;
    e.source = source;
    e.content = std::move(content);
    e.at = std::move(at);
    return e;
}

inline SessionConversationEvent owner(const QString& id, const QString& text, std::optional<QString> at = std::nullopt)
{
    auto e = make(id, QStringLiteral("user.message"), QStringLiteral("protocol"), text, std::move(at));
    return e;
}

inline SessionConversationEvent output(const QString& id, const QString& text = QStringLiteral("answer"),
                                       std::optional<QString> at = std::nullopt)
{
    return make(id, QStringLiteral("assistant.output"), QStringLiteral("native"), text, std::move(at));
}

inline SessionConversationEvent tool(const QString& id, const QString& text = QStringLiteral("$ ls"),
                                     std::optional<QString> at = std::nullopt)
{
    return make(id, QStringLiteral("tool.activity"), QStringLiteral("native"), text, std::move(at));
}

inline SessionConversationEvent thinking(const QString& id, const QString& text = QStringLiteral("hmm"))
{
    return make(id, QStringLiteral("assistant.thinking"), QStringLiteral("native"), text);
}

// The two ids land in different places: clientEventID goes into the receipt and userEventID onto
// the event itself, whose own clientEventID stays unset.
inline SessionConversationEvent receiptEvent(const QString& id, const QString& status,
                                             std::optional<QString> userEventID = std::nullopt,
                                             std::optional<QString> clientEventID = std::nullopt)
{
    auto e = make(id, QStringLiteral("input.receipt"), QStringLiteral("protocol"));
    SessionConversationReceipt r;
    r.status = status;
    r.clientEventID = clientEventID;
    e.receipt = r;
    e.userEventID = std::move(userEventID);
    return e;
}

// Keeps order and duplicates, so a comparison also catches misplaced or repeated events.
inline QStringList ids(const QList<SessionConversationEvent>& events)
{
    QStringList out;
    for (const auto& e : events) out << e.eventID;
    return out;
}

} // namespace tolvane::test
