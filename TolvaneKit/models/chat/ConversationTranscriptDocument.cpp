/*
 * Flattens a conversation into transcript turns, from either session events or stored chat
 * bubbles, so that both sources end in the same turn type. Events go through a chain of checks in
 * which the first match decides kind, role and title, and events with nothing to show are dropped;
 * bubbles map one to one by role. The subtitle and summary helpers work on the finished turns and
 * their text. Input order is kept and nothing is sorted here.
 */
#include "TolvaneKit/models/chat/ConversationTranscriptDocument.h"

#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace tolvane {

QString ConversationTranscriptTurn::summary() const
{
    return ConversationTranscriptDocument::summary(content);
}

namespace ConversationTranscriptDocument {

namespace {

QString userTitle(const std::optional<QString>& userName)
{
    // Only a missing name becomes "You"; an empty name is used as it is.
    return userName ? *userName : QStringLiteral("You");
}

} // namespace

std::optional<QDateTime> date(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const auto seconds = SessionConversationChronology::seconds(*text);
    // The limit keeps the conversion to milliseconds in range: 1e14 seconds are 1e17 ms, well
    // below the qint64 maximum of about 9.2e18.
    if (!seconds || std::abs(*seconds) > 1e14) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
}

QList<ConversationTranscriptTurn> turns(const QList<SessionConversationEvent>& events, const QString& assistantName,
                                        const std::optional<QString>& userName)
{
    using Kind = ConversationTranscriptTurn::Kind;
    using Role = SessionConversationEventRole;
    QList<ConversationTranscriptTurn> out;
    for (const SessionConversationEvent& e : events) {
        ConversationTranscriptTurn t;
        t.id = e.eventID;
        t.time = date(e.at);
        // Thinking and tool events are handled before the general presentation, with their own
        // cleaning of the text; if that leaves nothing, the event gives no turn.
        if (e.type == u"assistant.thinking" || e.type == u"tool.activity") {
            t.content = SessionConversationDisplay::sanitizeActivityFull(e.content.value_or(QString()));
            if (t.content.isEmpty()) continue;
            t.role = Role::assistant;
            const bool thinking = e.type == u"assistant.thinking";
            t.kind = thinking ? Kind::thinking : Kind::tool;
            t.title = thinking ? QStringLiteral("Thinking") : QStringLiteral("Tool activity");
            t.symbol = thinking ? QStringLiteral("brain") : QStringLiteral("wrench.and.screwdriver");
            out.append(t);
            continue;
        }
        // Receipts that were not sent or only confirm routinely give no turn. A receipt event
        // without a receipt record passes on to the presentation below.
        if (e.type == u"input.receipt" && e.receipt &&
            (e.receipt->loweredStatus() == u"not_sent" ||
             SessionReceiptPresentation::isRoutineConfirmation(*e.receipt)))
            continue;
        const SessionConversationEventPresentation p = SessionConversationDisplay::presentation(e);
        if (p.content.isEmpty()) continue;
        const QString symbol = SessionConversationEventProvenances::symbol(p.provenance);
        // This test must come before the role tests, or a fallback presented with the user or
        // assistant role would become an ordinary message and be counted in the subtitle.
        if (SessionConversationDisplay::isObservedFallback(p)) {
            t.kind = Kind::terminal;
            t.role = Role::system;
            t.title = p.title;
            t.content = p.content;
            t.symbol = symbol;
        } else if (p.role == Role::user) {
            t.kind = Kind::message;
            t.role = Role::user;
            t.title = userTitle(userName);
            t.content = p.content;
            t.symbol = QStringLiteral("person");
        } else if (p.role == Role::assistant) {
            t.kind = Kind::message;
            t.role = Role::assistant;
            t.title = assistantName;
            // The event's own content is preferred here, unlike in the other branches; the
            // presented text only stands in when the event has none.
            t.content = e.content ? *e.content : p.content;
            t.symbol = symbol;
        } else {
            t.kind = Kind::status;
            t.role = Role::system;
            t.title = p.title;
            t.content = p.content;
            t.symbol = symbol;
        }
        out.append(t);
    }
    return out;
}

QList<ConversationTranscriptTurn> turns(const QList<ChatStoreBubble>& bubbles, const QString& assistantName,
                                        const std::optional<QString>& userName)
{
    using Kind = ConversationTranscriptTurn::Kind;
    using Role = SessionConversationEventRole;
    QList<ConversationTranscriptTurn> out;
    for (const ChatStoreBubble& b : bubbles) {
        ConversationTranscriptTurn t;
        t.id = b.id.toString(QUuid::WithoutBraces);
        t.content = b.text;
        switch (b.role) {
        case ChatStoreBubble::Role::user:
            // The values are given by position, so they depend on the order of the struct's
            // members. The right side is built in full before the assignment, which makes reading
            // t.id in it valid. The time stays empty for bubbles.
            t = {t.id, Kind::message, Role::user, userTitle(userName), std::nullopt, b.text, QStringLiteral("person")};
            break;
        case ChatStoreBubble::Role::assistant:
            t = {t.id, Kind::message, Role::assistant, assistantName, std::nullopt, b.text, QStringLiteral("sparkles")};
            break;
        case ChatStoreBubble::Role::failure:
            // A failure becomes a status turn, so it does not count as a message in the subtitle.
            t = {t.id, Kind::status, Role::system, QStringLiteral("Tolvane error"), std::nullopt, b.text,
                 QStringLiteral("exclamationmark.triangle.fill")};
            break;
        }
        out.append(t);
    }
    return out;
}

QString subtitle(const QString& title, const QString& provider, const QList<ConversationTranscriptTurn>& turns)
{
    // Only messages count: two messages with one tool turn between them give "2 turns".
    const qsizetype n = std::count_if(turns.cbegin(), turns.cend(), [](const ConversationTranscriptTurn& t) {
        return t.kind == ConversationTranscriptTurn::Kind::message;
    });
    return title + QStringLiteral(" · ") + provider + QStringLiteral(" · ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" turn") : QStringLiteral(" turns"));
}

QString summary(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    // Runs of whitespace, line breaks included, shrink to one space before the cut, so they do not
    // use up the limit of 140.
    out.replace(space, QStringLiteral(" "));
    return GraphemeText::prefix(out.trimmed(), 140);
}

} // namespace ConversationTranscriptDocument

} // namespace tolvane
