/*
 * Turns an earlier message into a one-line Markdown quote and puts it in front of the reply being
 * sent. A target made from raw text has it shortened to 300 characters on creation, while one made
 * from a snippet keeps it as given. Composing then only joins the heading, the stored snippet and
 * the message.
 */
#include "TolvaneKit/models/chat/ChatReplyQuote.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

namespace ChatReplyQuote {

QString snippet(const QString& text, qsizetype max)
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)"));
    static const QRegularExpression mark(QStringLiteral("\\[(?:Attachment|Image|File)[^\\]]*\\]"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The Unicode option makes \s match no-break and other non-ASCII spaces too.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    // A space instead of nothing keeps the neighbours apart: "a![x](y)b" becomes "a b". The white
    // space pass must come after both removals to merge the gaps they leave.
    out.replace(image, QStringLiteral(" "));
    out.replace(mark, QStringLiteral(" "));
    out.replace(space, QStringLiteral(" "));
    out = out.trimmed();
    if (GraphemeText::count(out) <= max) return out;
    // The ellipsis comes on top of the limit, so a text cut at 300 ends up with 301 characters.
    return GraphemeText::prefix(out, max) + QStringLiteral("…");
}

QString label(const QString& role, const QString& cliLabel)
{
    if (role == u"image") return QStringLiteral("image");
    if (role == u"user") return QStringLiteral("my earlier message");
    const QString trimmed = cliLabel.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("the assistant") : trimmed;
}

QString prefix(const QString& role, const QString& cliLabel, const QString& snippet)
{
    // The blank line ends the block quote; without it Markdown would take the message as a
    // continuation of the quoted paragraph.
    return QStringLiteral("> **Reply to ") + label(role, cliLabel) + QStringLiteral(":** ") + snippet +
           QStringLiteral("\n\n");
}

QString compose(const QString& message, const std::optional<ReplyTarget>& reply)
{
    if (!reply) return message;
    return prefix(reply->role, reply->cliLabel, reply->snippet) + message;
}

} // namespace ChatReplyQuote

ReplyTarget ReplyTarget::withSnippet(const QString& role, const QString& cliLabel, const QString& snippet)
{
    return ReplyTarget{role, cliLabel, snippet};
}

ReplyTarget ReplyTarget::withText(const QString& role, const QString& cliLabel, const QString& text)
{
    return ReplyTarget{role, cliLabel, ChatReplyQuote::snippet(text, 300)};
}

QString ReplyTarget::label() const
{
    return ChatReplyQuote::label(role, cliLabel);
}

} // namespace tolvane
