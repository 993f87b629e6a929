/*
 * Turns markdown text into a QTextDocument with formatted text. build() has the text parsed into
 * blocks and opens one text block for each, and insertBlock() sets its paragraph format and writes
 * the content. Quotes make insertBlock() call itself for their children, with the nesting depth
 * passed along. Everything goes through one shared cursor, so text lands in the order of the calls
 * and a block's format has to be set while the cursor is still in it.
 */
#include "TolvaneKit/views/chat/MessageSelectionDocument.h"

#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace tolvane::MessageSelectionDocument {

namespace {

constexpr qreal kSelectionQuoteIndent = 12;
constexpr qreal kSelectionListIndent = 18;

QFont selectionSystemFont(qreal size, bool bold, bool italic, bool mono)
{
    // The system's fixed font is looked up once: the lookup costs more than a block.
    static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font = mono ? fixed : QFont();
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

/// Inline markdown of `content` in runs: code spans monospaced, strong text
/// bold, emphasis italic, links kept as anchors in the link colour.
void selectionInline(QTextCursor& cursor, const QString& content, qreal size, bool bold, bool italic,
                     const QColor& colour, const QColor& link)
{
    const ReadableText text = SessionConversationDisplay::markdownContent(content);
    for (const ReadableText::Run& run : text.runs()) {
        const unsigned intent = run.attributes.intent;
        QTextCharFormat format;
        // The run's own emphasis is added to what the block asks for, so plain words in a heading
        // stay bold and strong words in a paragraph become bold.
        format.setFont(selectionSystemFont(size, bold || (intent & ReadableText::StronglyEmphasized),
                                           italic || (intent & ReadableText::Emphasized),
                                           intent & ReadableText::Code));
        if (intent & ReadableText::Strikethrough) format.setFontStrikeOut(true);
        if (run.attributes.link) {
            format.setAnchor(true);
            format.setAnchorHref(run.attributes.link->toString(QUrl::FullyEncoded));
            // The link colour replaces the block's ink, also inside quotes.
            format.setForeground(link);
        } else {
            format.setForeground(colour);
        }
        cursor.insertText(text.text().mid(run.start, run.length), format);
    }
}

// The space after comes first in the parameters, then the space before. Each quote level adds 12
// to the left margin, so depth 2 gives 24.
QTextBlockFormat selectionParagraph(qreal after, qreal before, int quoteDepth)
{
    QTextBlockFormat format;
    format.setBottomMargin(after);
    format.setTopMargin(before);
    format.setLeftMargin(quoteDepth * kSelectionQuoteIndent);
    return format;
}

// Strips only line breaks, not spaces, so the indentation of a code block's first line survives.
QString selectionTrimBreaks(QString text)
{
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r'))) text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

} // namespace

// Writes into the block the cursor is already in; the caller opens a new one between blocks. The
// sign of quoteDepth carries a message: zero or positive means the format is still to be set,
// negative means a surrounding quote has set it and drawn the bar, with the absolute value as the
// depth.
void insertBlock(QTextCursor& cursor, const SessionMarkdownBlock& block, qreal bodySize, const Inks& inks,
                 int quoteDepth)
{
    using Kind = SessionMarkdownBlock::Kind;
    const QColor primary = quoteDepth > 0 ? inks.secondary : inks.primary;
    // A quote's pieces start with one bar per level entered at this block.
    auto bars = [&](int depth) {
        if (depth <= 0) return;
        QTextCharFormat format;
        format.setFont(selectionSystemFont(bodySize, false, false, false));
        format.setForeground(inks.secondary);
        cursor.insertText(QString(QStringLiteral("\u258E ")).repeated(depth), format);
    };
    switch (block.kind) {
    case Kind::quote: {
        QList<SessionMarkdownBlock> children = block.children;
        // A quote without parsed children is treated as one paragraph of its own content, so the
        // loop below has something to write.
        if (children.isEmpty()) children.append(SessionMarkdownBlock::simple(Kind::paragraph, block.content));
        for (qsizetype i = 0; i < children.size(); ++i) {
            if (i > 0) cursor.insertBlock();
            // Only the first line of a nested quote carries the outer bar.
            const int entered = i == 0 ? 1 : 0;
            if (children[i].kind == Kind::quote) {
                // The nested call adds its own bar to the same line. A quote opening directly
                // inside another therefore starts with two bars at a margin of 24, and its later
                // pieces with one.
                bars(entered);
                insertBlock(cursor, children[i], bodySize, inks, quoteDepth + 1);
            } else {
                cursor.setBlockFormat(selectionParagraph(12, 0, quoteDepth + 1));
                bars(1);
                // The minus sign keeps the call from resetting the format; for a piece of a
                // top-level quote the depth passed is -1.
                insertBlock(cursor, children[i], bodySize, inks, -(quoteDepth + 1));
            }
        }
        return;
    }
    default: break;
    }
    // A negative depth: the quote already set the block format and the bar.
    const bool formatSet = quoteDepth < 0;
    const int depth = std::abs(quoteDepth);
    // Uses the absolute depth, because pieces of a quote arrive with a negative one and still need
    // the secondary ink.
    const QColor ink = depth > 0 ? inks.secondary : primary;
    switch (block.kind) {
    case Kind::heading: {
        const int level = std::max(1, block.level());
        // With a body size of 13, level 1 gets 17, level 2 gets 15 and deeper levels stay at 13,
        // set apart by weight and the space above.
        const qreal size = level <= 1 ? bodySize + 4 : level == 2 ? bodySize + 2 : bodySize;
        if (!formatSet) cursor.setBlockFormat(selectionParagraph(12, 8, depth));
        selectionInline(cursor, block.content, size, true, false, ink, inks.link);
        break;
    }
    case Kind::paragraph:
        if (!formatSet) cursor.setBlockFormat(selectionParagraph(12, 0, depth));
        selectionInline(cursor, block.content, bodySize, false, false, ink, inks.link);
        break;
    case Kind::numbered:
    case Kind::bullet: {
        // List items set their format even when a quote already has, since they need the hanging
        // indent. The quote's margin is kept through depth: at depth 1 wrapped lines start at 12 +
        // 18 = 30 and the first line at 30 - 18 = 12. The bar already written stays in the block.
        QTextBlockFormat format = selectionParagraph(6, 0, depth);
        format.setLeftMargin(format.leftMargin() + kSelectionListIndent);
        format.setTextIndent(-kSelectionListIndent);
        format.setTabPositions({QTextOption::Tab(kSelectionListIndent, QTextOption::LeftTab)});
        cursor.setBlockFormat(format);
        QTextCharFormat marker;
        marker.setFont(selectionSystemFont(bodySize, true, false, false));
        marker.setForeground(ink);
        cursor.insertText(block.kind == Kind::numbered ? QString::number(block.number()) + QStringLiteral(".\t")
                                                       : QStringLiteral("\u2022\t"),
                          marker);
        selectionInline(cursor, block.content, bodySize, false, false, ink, inks.link);
        break;
    }
    case Kind::rule: {
        if (!formatSet) cursor.setBlockFormat(selectionParagraph(12, 0, depth));
        QTextCharFormat format;
        format.setFont(selectionSystemFont(bodySize, false, false, false));
        format.setForeground(inks.tertiary);
        // The rule is ordinary text, so it can be selected along with the rest.
        cursor.insertText(QString::fromUtf8(ruleText), format);
        break;
    }
    case Kind::code:
    case Kind::table: {
        if (!formatSet) cursor.setBlockFormat(selectionParagraph(12, 0, depth));
        QTextCharFormat format;
        format.setFont(selectionSystemFont(codePointSize, false, false, true));
        // Code and tables keep the primary ink inside quotes too, and their size does not follow
        // bodySize.
        format.setForeground(inks.primary);
        if (block.kind == Kind::code) format.setBackground(inks.codeBackground);
        const QString content = block.kind == Kind::code ? selectionTrimBreaks(block.content) : block.content;
        // Inner line breaks stay inside the block (as line separators).
        QString inner = content;
        // insertText() would start a new block at each newline, and every line of code would then
        // get the bottom margin of 12.
        inner.replace(QLatin1Char('\n'), QChar::LineSeparator);
        cursor.insertText(inner, format);
        break;
    }
    // Quotes have returned from the first switch, so this case only completes the list of kinds.
    case Kind::quote: break;
    }
}

void build(QTextDocument& document, const QString& text, qreal bodySize, bool html, const Inks& inks)
{
    document.clear();
    const QList<SessionMarkdownBlock> blocks = SessionConversationDisplay::markdownBlocks(text, html);
    QTextCursor cursor(&document);
    // Groups the insertions into one edit, so the document reports its change once at the end
    // instead of after each piece.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // A cleared document still holds one empty block, which takes the first piece. Three
        // paragraphs thus need two new blocks, and no blank line appears at the top.
        if (i > 0) cursor.insertBlock();
        insertBlock(cursor, blocks[i], bodySize, inks);
    }
    cursor.endEditBlock();
}

} // namespace tolvane::MessageSelectionDocument
