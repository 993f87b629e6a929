/*
 * Decides whether a conversation event is a message from a helper or the system and, if so, works
 * out its sender, body and link. Status replies are taken first; other events must pass a filter
 * on type, origin and source, and then lose their leading bracketed marker, whose name can supply
 * the kind and the sender. Page notices go the same way, but their own text, sender and link
 * replace what the marker gave. Nothing is kept between calls beyond the fixed patterns.
 */
#include "TolvaneKit/models/chat/AgentMessageFold.h"

#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace tolvane::AgentMessageFold {

namespace {

const QString kPagePrefix = QStringLiteral("[Tolvane page notice — not from Vesk] ");

// Captures the name in front of the dash, within one line and after an optional opening tag.
// "[Builder — helper, not from Vesk] Done" gives "Builder", and the match ends just before "Done",
// so what follows it is the body.
const QRegularExpression& markerPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:<pasted_content[^>]*>\\s*)?\\[([^\\]\\n]+?)\\s+[—–-]+\\s*(?:[^\\]\\n]*?[\\s,;:—–-])?"
                       "not from Vesk\\]\\s*"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& systemMarkerPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^Tolvane (helper notice|handoff|test|page notice|diagnostics|error inbox|assignment from .+)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& pageTitlePattern()
{
    static const QRegularExpression re(QStringLiteral("Answers saved on \"([^\"\\n]{1,120})\""));
    return re;
}

std::optional<QUrl> pageURL(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const std::optional<QString> id = TolvanePageLink::pageIdFrom(*text);
    if (!id) return std::nullopt;
    // Only the canonical address (no query or fragment) opens from a notice.
    const QUrl url = TolvanePageLink{*id, std::nullopt}.url();
    // A refused address costs only the link; the notice itself is still recognised.
    if (url.toString(QUrl::FullyEncoded) != *text) return std::nullopt;
    return url;
}

} // namespace

std::optional<PageNotice> pageNotice(const QString& text, const std::optional<QString>& pageUrl)
{
    if (!text.startsWith(kPagePrefix)) return std::nullopt;
    const QString rest = text.mid(kPagePrefix.size());
    PageNotice notice;
    // A title of more than 120 characters, or one with a line break in it, fails the pattern and
    // gets the general text.
    const QRegularExpressionMatch m = pageTitlePattern().match(rest);
    if (m.hasMatch()) notice.text = QStringLiteral("Answers saved on ") + m.captured(1).simplified() + QStringLiteral(" — Open");
    else notice.text = QStringLiteral("Tolvane page update");
    notice.url = pageURL(pageUrl);
    return notice;
}

std::optional<QString> pageNoticeText(const SessionConversationEvent& event)
{
    const auto notice = pageNotice(event.content.value_or(QString()),
                                   event.helperNotice ? event.helperNotice->pageUrl : std::nullopt);
    if (!notice) return std::nullopt;
    return notice->text;
}

std::optional<AgentMessageInfo> info(const SessionConversationEvent& event)
{
    // Must come before the assistant type check, which would turn away a reply of such a type.
    if (SessionHelperTraffic::isStatusReply(event) && event.replyTo) {
        AgentMessageInfo i;
        i.isSystem = event.replyTo->origin == u"system";
        i.sender = i.isSystem ? QStringLiteral("Tolvane") : QStringLiteral("Helper");
        i.body = event.content.value_or(QString());
        i.isUpdate = true;
        return i;
    }
    if (event.type == u"assistant.output" || event.type == u"assistant.thinking") return std::nullopt;
    // A stated origin decides alone; source and type are consulted only when it is empty.
    const QString origin = event.origin.value_or(QString());
    if (!origin.isEmpty()) {
        if (origin != u"agent" && origin != u"system") return std::nullopt;
    } else if (event.source != u"helper-notice" && event.source != u"helper" && event.type != u"user.message") {
        return std::nullopt;
    }

    QString content = event.content.value_or(QString());
    // Read before the marker is cut off, because the cut removes the very prefix that pageNotice
    // looks for.
    const auto notice = pageNotice(content, event.helperNotice ? event.helperNotice->pageUrl : std::nullopt);

    std::optional<QString> markerName;
    const QString leading = content.trimmed();
    // A cheap test that spares ordinary text the pattern match. It has to admit both characters a
    // marker can start with.
    if (!leading.isEmpty() && (leading[0] == u'[' || leading[0] == u'<') &&
        content.contains(QStringLiteral("not from Vesk]"))) {
        const QRegularExpressionMatch m = markerPattern().match(content);
        if (m.hasMatch()) {
            markerName = m.captured(1);
            content = content.mid(m.capturedEnd(0));
        }
    }
    if (notice) content = notice->text;

    QString kind;
    if (!origin.isEmpty()) kind = origin;
    else if (event.source == u"helper-notice") kind = QStringLiteral("system");
    else if (event.source == u"helper") kind = QStringLiteral("agent");
    else if (event.type == u"user.message" && markerName)
        kind = systemMarkerPattern().match(*markerName).hasMatch() ? QStringLiteral("system") : QStringLiteral("agent");
    // A user message without origin, helper source or marker still has an empty kind here, so
    // ordinary typed text ends as no agent message.
    if (kind != u"agent" && kind != u"system") return std::nullopt;

    AgentMessageInfo i;
    i.isSystem = kind == u"system";
    QList<std::optional<QString>> candidates{event.fromTitle};
    // The marker name is offered as a sender for agents only: a system one reads like "Tolvane
    // handoff", which is a sort of notice.
    if (!i.isSystem) candidates.append(markerName);
    for (const auto& c : candidates) {
        if (c && !c->isEmpty()) {
            i.sender = *c;
            break;
        }
    }
    if (i.sender.isEmpty()) i.sender = i.isSystem ? QStringLiteral("Tolvane") : QStringLiteral("Helper");
    if (event.fromCLI && !event.fromCLI->isEmpty()) i.cli = event.fromCLI;
    if (notice) {
        i.sender = QStringLiteral("Tolvane");
        i.cli.reset();
        i.openURL = notice->url;
    }
    i.body = content;
    return i;
}

QString preview(const QString& text)
{
    const QString joined = text.simplified();
    // 81 characters become 79 and the ellipsis, so a cut preview also stays within 80.
    if (GraphemeText::count(joined) <= 80) return joined;
    return GraphemeText::trimmedTrailingSpaces(GraphemeText::prefix(joined, 79)) + QStringLiteral("…");
}

QString groupLine(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" messages from helpers");
}

} // namespace tolvane::AgentMessageFold
