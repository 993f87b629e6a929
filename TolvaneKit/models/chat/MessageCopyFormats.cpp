/*
 * Renders a message's markdown blocks as HTML or as plain text for copying. `html` and `plain`
 * split the text into blocks themselves, while `htmlOf` and `plainOf` take blocks already made;
 * both routes end in `blocksHTML` or `blocksPlain`, which pass most block text through the inline
 * converters. Those rewrite code, bold, italic and links by regular expressions in a fixed order.
 * The `fromHtml` flag travels all the way down and turns on the handling of backslash escapes, so
 * it must describe the same text the blocks came from.
 */
#include "TolvaneKit/models/chat/MessageCopyFormats.h"

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionHtmlReply.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

MessageCopyPayload MessageCopyPayload::fromEvent(const SessionConversationEvent& event)
{
    // An event without content gives an empty text.
    return MessageCopyPayload(event.content.value_or(QString()));
}

namespace MessageCopyFormats {

namespace {

using Kind = SessionMarkdownBlock::Kind;

const QRegularExpression& codeSpanPattern()
{
    static const QRegularExpression re(QStringLiteral("`([^`]+)`"));
    return re;
}

const QRegularExpression& boldPattern()
{
    static const QRegularExpression re(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    return re;
}

const QRegularExpression& italicPattern(bool fromHtml)
{
    // The look-arounds keep stars next to a word character or another star from opening or closing
    // italics, so "2*3*4" stays as it is. The second pattern also refuses an opening star after a
    // backslash, since `unescape` has yet to turn that into a literal star.
    static const QRegularExpression plain(QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?![*\\w])"));
    static const QRegularExpression escaped(QStringLiteral("(?<![*\\w\\\\])\\*([^*\\n]+)\\*(?![*\\w])"));
    return fromHtml ? escaped : plain;
}

const QRegularExpression& webLinkPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]+)\\]\\((https?://[^)\\s]+)\\)"));
    return re;
}

const QRegularExpression& anyLinkPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]+)\\]\\(([^)\\s]+)\\)"));
    return re;
}

const QRegularExpression& hardBreakPattern()
{
    static const QRegularExpression re(QStringLiteral("\\\\\\n"));
    return re;
}

const QRegularExpression& escapePattern()
{
    // Besides punctuation this accepts &lt; and &gt;, because `inlineHTML` escapes the text first:
    // \< has become \&lt; by the time the backslash is removed.
    static const QRegularExpression re(QStringLiteral("\\\\([\\\\`*_\\[\\]~#|.+)-]|&lt;|&gt;|<|>)"));
    return re;
}

// Set-aside code spans are held by placeholders: an opening mark, the span's
// number, a closing mark. The marks are a pair of private-use characters that
// the text does not already hold, so a message that carries those characters
// itself is not mistaken for placeholders.
struct Marks {
    QChar open;
    QChar close;
};

Marks marksFor(const QString& text)
{
    for (char16_t c = 0xE000; c + 1 <= 0xF8FF; c += 2) {
        const QChar open(c);
        const QChar close(char16_t(c + 1));
        // Both characters must be absent, since either one in the text could form part of a false
        // placeholder.
        if (!text.contains(open) && !text.contains(close)) return {open, close};
    }
    return {QChar(0xE000), QChar(0xE001)};
}

// Code spans taken out of one text. A span's index in `codes` is the number in its placeholder, so
// the list may only be appended to until `restoreCode` has run.
struct CodeShelf {
    Marks marks;
    QStringList codes;

    QString placeholder(qsizetype n) const { return marks.open + QString::number(n) + marks.close; }
};

QString setAsideCode(const QString& text, CodeShelf& shelf)
{
    if (!text.contains(QLatin1Char('`'))) return text;
    QString out;
    qsizetype last = 0;
    auto it = codeSpanPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        // The size before the append is the index the span is about to get. "a `x` b `y`" leaves
        // placeholders 0 and 1, with x and y on the shelf.
        out += shelf.placeholder(shelf.codes.size());
        shelf.codes.append(m.captured(1));
        last = m.capturedEnd(0);
    }
    out += QStringView(text).mid(last);
    return out;
}

QString unescape(QString text, const QString& lineBreak)
{
    if (!text.contains(QLatin1Char('\\'))) return text;
    // The line feed is not among the characters of the escape pattern, so hard breaks need this
    // separate step, and the caller chooses what they become.
    text.replace(hardBreakPattern(), lineBreak);
    text.replace(escapePattern(), QStringLiteral("\\1"));
    return text;
}

QString restoreCode(QString text, const CodeShelf& shelf, bool asHtml)
{
    // The closing mark keeps placeholder 1 from matching the beginning of placeholder 12.
    for (qsizetype n = 0; n < shelf.codes.size(); ++n)
        text.replace(shelf.placeholder(n), asHtml ? QStringLiteral("<code>") + shelf.codes[n] + QStringLiteral("</code>")
                                                  : shelf.codes[n]);
    return text;
}

QString escapeHtml(QString text)
{
    // The ampersand goes first; later it would also change the entities made below, turning &lt;
    // into &amp;lt;.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

QString inlineHTML(const QString& source, bool fromHtml)
{
    // Escaping comes before any tag is inserted, or the tags themselves would be escaped. It also
    // means that a quote in a link target reaches the href as &quot; and does not end the
    // attribute.
    QString text = escapeHtml(source);
    CodeShelf shelf{marksFor(text), {}};
    // Code leaves the text before the other patterns run, so stars, brackets and backslashes in it
    // are not taken for markup.
    if (fromHtml) text = setAsideCode(text, shelf);
    text.replace(codeSpanPattern(), QStringLiteral("<code>\\1</code>"));
    // Bold before italic: the double stars are gone when single ones are looked for.
    text.replace(boldPattern(), QStringLiteral("<strong>\\1</strong>"));
    text.replace(italicPattern(fromHtml), QStringLiteral("<em>\\1</em>"));
    text.replace(webLinkPattern(), QStringLiteral("<a href=\"\\2\">\\1</a>"));
    // Escapes are resolved while code is still on the shelf, so a backslash inside a code span
    // survives. Restoring must therefore come last.
    if (fromHtml) text = restoreCode(unescape(text, QStringLiteral("<br>")), shelf, true);
    return text;
}

QString inlinePlain(const QString& source, bool fromHtml)
{
    QString text = source;
    CodeShelf shelf{marksFor(text), {}};
    if (fromHtml) text = setAsideCode(text, shelf);
    text.replace(codeSpanPattern(), QStringLiteral("\\1"));
    text.replace(boldPattern(), QStringLiteral("\\1"));
    text.replace(italicPattern(fromHtml), QStringLiteral("\\1"));
    // Plain text spells out any target, so [docs](/a) becomes "docs (/a)", whereas the HTML form
    // links only http and https targets.
    text.replace(anyLinkPattern(), QStringLiteral("\\1 (\\2)"));
    if (fromHtml) text = restoreCode(unescape(text, QStringLiteral("\n")), shelf, false);
    return text;
}

QString rowHTML(const QStringList& cells, const QString& tag, bool fromHtml)
{
    QString out = QStringLiteral("<tr>");
    for (const QString& cell : cells)
        out += QLatin1Char('<') + tag + QLatin1Char('>') + inlineHTML(cell, fromHtml) + QStringLiteral("</") + tag +
               QLatin1Char('>');
    return out + QStringLiteral("</tr>");
}

// List items arrive as separate blocks, so neighbouring ones are gathered in `pending` and written
// as one list. A block of another kind, or the end of the input, must call `closeList` before
// anything else is added, or the list would come out after it.
QString blocksHTML(const QList<SessionMarkdownBlock>& blocks, bool fromHtml)
{
    QStringList parts;
    struct PendingList {
        QString tag;
        QStringList items;
    };
    std::optional<PendingList> pending;
    auto closeList = [&] {
        if (!pending) return;
        QString list = QLatin1Char('<') + pending->tag + QLatin1Char('>');
        for (const QString& item : pending->items) list += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        parts.append(list + QStringLiteral("</") + pending->tag + QLatin1Char('>'));
        pending.reset();
    };
    auto listItem = [&](const QString& tag, const QString& content) {
        // A change between numbered and bulleted items ends one list and starts the next.
        if (pending && pending->tag != tag) closeList();
        if (!pending) pending = PendingList{tag, {}};
        pending->items.append(inlineHTML(content, fromHtml));
    };

    for (const SessionMarkdownBlock& block : blocks) {
        switch (block.kind) {
        case Kind::numbered: listItem(QStringLiteral("ol"), block.content); break;
        case Kind::bullet: listItem(QStringLiteral("ul"), block.content); break;
        case Kind::heading: {
            closeList();
            // HTML has headings 1 to 6 only: a value of 0 gives h1 and 9 gives h6.
            const QString n = QString::number(std::clamp(block.value, 1, 6));
            parts.append(QStringLiteral("<h") + n + QLatin1Char('>') + inlineHTML(block.content, fromHtml) +
                         QStringLiteral("</h") + n + QLatin1Char('>'));
            break;
        }
        case Kind::paragraph:
            closeList();
            parts.append(QStringLiteral("<p>") + inlineHTML(block.content, fromHtml) + QStringLiteral("</p>"));
            break;
        case Kind::quote: {
            closeList();
            // A quote with child blocks is rendered by recursion, where the inner call has its own
            // pending list; otherwise its content is treated as inline text.
            const QString inner =
                block.children.isEmpty() ? inlineHTML(block.content, fromHtml) : blocksHTML(block.children, fromHtml);
            parts.append(QStringLiteral("<blockquote>") + inner + QStringLiteral("</blockquote>"));
            break;
        }
        case Kind::rule:
            closeList();
            parts.append(QStringLiteral("<hr>"));
            break;
        case Kind::code:
            closeList();
            // Code is escaped but not passed through the inline patterns, so markup characters in
            // it stay literal.
            parts.append(QStringLiteral("<pre><code>") + escapeHtml(block.content) + QStringLiteral("</code></pre>"));
            break;
        case Kind::table: {
            closeList();
            QString table = QStringLiteral("<table>");
            if (block.table) {
                table += rowHTML(block.table->headers, QStringLiteral("th"), fromHtml);
                for (const QStringList& row : block.table->rows) table += rowHTML(row, QStringLiteral("td"), fromHtml);
            }
            parts.append(table + QStringLiteral("</table>"));
            break;
        }
        }
    }
    closeList();
    return parts.join(QLatin1Char('\n'));
}

QString blocksPlain(const QList<SessionMarkdownBlock>& blocks, bool fromHtml)
{
    QStringList parts;
    for (const SessionMarkdownBlock& block : blocks) {
        switch (block.kind) {
        case Kind::heading:
        case Kind::paragraph: parts.append(inlinePlain(block.content, fromHtml)); break;
        case Kind::numbered:
            // The block's own number is written here, while the HTML form leaves numbering to the
            // ol element.
            parts.append(QString::number(block.value) + QStringLiteral(". ") + inlinePlain(block.content, fromHtml));
            break;
        case Kind::bullet: parts.append(QStringLiteral("\u2022 ") + inlinePlain(block.content, fromHtml)); break;
        case Kind::quote:
            parts.append(block.children.isEmpty() ? inlinePlain(block.content, fromHtml)
                                                  : blocksPlain(block.children, fromHtml));
            break;
        // The empty part becomes a blank line once the parts are joined.
        case Kind::rule: parts.append(QString()); break;
        case Kind::code: parts.append(block.content); break;
        // Without parsed table data the block's raw content stands in.
        case Kind::table: parts.append(block.table ? block.table->plainText() : block.content); break;
        }
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace

QString htmlOf(const QList<SessionMarkdownBlock>& blocks, bool fromHtml)
{
    return blocksHTML(blocks, fromHtml);
}

QString plainOf(const QList<SessionMarkdownBlock>& blocks, bool fromHtml)
{
    // Trimming is done here and not in `blocksPlain`, which also renders quotes. It removes the
    // blank line that a rule at either end leaves.
    return blocksPlain(blocks, fromHtml).trimmed();
}

QString html(const QString& text)
{
    const auto blocks = SessionConversationDisplay::markdownBlocks(text, true);
    // The flag is taken from the whole text, not block by block, so one message is unescaped
    // throughout or not at all.
    const bool fromHtml = SessionHtmlReply::split(text).has_value();
    return blocksHTML(blocks, fromHtml);
}

QString plain(const QString& text)
{
    const auto blocks = SessionConversationDisplay::markdownBlocks(text, true);
    const bool fromHtml = SessionHtmlReply::split(text).has_value();
    return blocksPlain(blocks, fromHtml).trimmed();
}

} // namespace MessageCopyFormats

} // namespace tolvane
