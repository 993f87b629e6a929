/*
 * Classifies conversation events by type, source, reply origin and, for audit events, by their
 * text. It also builds the summary line for a group of status updates: updateLine takes the icon
 * from updateIcon and, for a single event, the cleaned text from statusReplyPreview. The patterns
 * are function-local statics, built once on first use.
 */
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"

#include <QtCore/QRegularExpression>

namespace tolvane::SessionHelperTraffic {

namespace {

const QRegularExpression& usagePattern()
{
    // The closing \b demands a whole word end: "token" matches, "tokens" does not.
    static const QRegularExpression re(
        QStringLiteral("(?:supervisor\\s*[·:—-]\\s*)?(?:usage|token|cost|model usage)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& statusWordPattern()
{
    // Case matters here: "DONE" matches, "done" does not. An underscore is a word character, so
    // "STATUS_OK" does not match either.
    static const QRegularExpression re(QStringLiteral("\\b(?:STATUS|BLOCKER|READY_FOR_REVIEW|DONE)\\b"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& weekdayStampPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday),?[^\\]]*\\]\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

bool isStatusReply(const SessionConversationEvent& event)
{
    if (event.type != u"assistant.output") return false;
    // An absent flag counts as false, so only events marked as narration are dropped.
    if (event.turnNarration.value_or(false)) return false;
    if (!event.replyTo) return false;
    return event.replyTo->origin == u"agent" || event.replyTo->origin == u"system";
}

bool isHelperTraffic(const SessionConversationEvent& event)
{
    if (event.source == u"helper" || event.source == u"helper-notice") return true;
    if (event.helperReport || event.helperNotice) return true;
    // Text is searched in audit events only, so an ordinary message that mentions cost is not
    // taken for helper traffic.
    if (event.type != u"audit") return false;
    const QString content = event.content.value_or(QString());
    if (usagePattern().match(content).hasMatch()) return true;
    // Status words count only from the "protocol" source, whereas usage words count in any audit
    // event.
    return event.source == u"protocol" && statusWordPattern().match(content).hasMatch();
}

QString statusReplyPreview(const QString& text)
{
    // Text that begins with a line break gives an empty preview.
    qsizetype end = 0;
    while (end < text.size() && !isNewline(text[end])) ++end;
    QString line = text.left(end);
    // "[Monday, 09:30] **Done**: `x_y`" loses its stamp here and its marks below, leaving "Done:
    // xy".
    const QRegularExpressionMatch stamp = weekdayStampPattern().match(line);
    if (stamp.hasMatch()) line.remove(stamp.capturedStart(), stamp.capturedLength());
    QString kept;
    kept.reserve(line.size());
    for (QChar c : line)
        if (c != u'*' && c != u'_' && c != u'`' && c != u'>' && c != u'#') kept.append(c);
    return kept.simplified();
}

QString updateIcon(const QList<SessionConversationEvent>& events)
{
    if (events.isEmpty()) return QStringLiteral("🤖");
    // One event that replies to nothing, or to another origin, is enough to give the whole group
    // the robot.
    for (const SessionConversationEvent& e : events)
        if (!e.replyTo || e.replyTo->origin != u"system") return QStringLiteral("🤖");
    return QStringLiteral("⚙️");
}

QString updateLine(const QList<SessionConversationEvent>& events)
{
    if (events.isEmpty()) return QString();
    const QString icon = updateIcon(events);
    // A single event shows its preview; three give only the icon and "3 updates".
    if (events.size() == 1)
        return icon + QStringLiteral(" Update: ") +
               AgentMessageFold::preview(statusReplyPreview(events.first().content.value_or(QString())));
    return icon + QLatin1Char(' ') + QString::number(events.size()) + QStringLiteral(" updates");
}

} // namespace tolvane::SessionHelperTraffic
