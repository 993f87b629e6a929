/*
 * Walks a parsed HTML tree and emits markdown blocks in document order. Inline content gathers in
 * the walker's pending string, and a block element first flushes that string as a paragraph, then
 * adds its own blocks. Inline markup is written by two functions that call each other down the
 * tree, while code takes the raw text instead. Whoever walks nodes must flush afterwards, or the
 * trailing inline text is lost.
 */
#include "TolvaneKit/models/presentation/SessionHtmlBlocks.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace tolvane::SessionHtmlBlocks {

namespace {

using Kind = SessionMarkdownBlock::Kind;

// Elements that only group content. The walker starts a new paragraph at both edges; in inline
// context, such as inside a heading, they become spaces around their content.
const QSet<QString>& containerTags()
{
    static const QSet<QString> set{
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("section"), QStringLiteral("article"),
        QStringLiteral("header"),  QStringLiteral("footer"),  QStringLiteral("main"),    QStringLiteral("figure"),
        QStringLiteral("figcaption"), QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("dd"),      QStringLiteral("caption"), QStringLiteral("html"),
        QStringLiteral("body"),    QStringLiteral("center"),  QStringLiteral("address"), QStringLiteral("nav"),
        QStringLiteral("aside")};
    return set;
}

const QSet<QString>& droppedInline()
{
    static const QSet<QString> set{QStringLiteral("img"),    QStringLiteral("input"),    QStringLiteral("link"),
                                   QStringLiteral("meta"),   QStringLiteral("area"),     QStringLiteral("source"),
                                   QStringLiteral("track"),  QStringLiteral("col"),      QStringLiteral("colgroup"),
                                   QStringLiteral("wbr"),    QStringLiteral("embed")};
    return set;
}

// The separator category includes the non-breaking space but no line breaks, so trimSpaces strips
// the former and keeps the latter. trimAll strips both.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpaces(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isSpaceOrTab(s[a])) ++a;
    while (b > a && isSpaceOrTab(s[b - 1])) --b;
    return s.mid(a, b - a);
}

bool isTrimSpace(QChar c)
{
    return isSpaceOrTab(c) || c.isSpace();
}

QString trimAll(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isTrimSpace(s[a])) ++a;
    while (b > a && isTrimSpace(s[b - 1])) --b;
    return s.mid(a, b - a);
}

// The range check also keeps "hr" out, which has the same length and first letter.
std::optional<int> headingLevel(const QString& name)
{
    if (name.size() != 2 || name[0] != u'h' || name[1] < u'1' || name[1] > u'6') return std::nullopt;
    return name[1].unicode() - '0';
}

// Emphasis markers must touch the text to be read as such, so outer spaces move outside: " a "
// with "**" becomes " **a** ". Text of only spaces is returned without markers, since an empty
// pair would show up as literal characters.
QString wrap(const QString& s, const QString& marker)
{
    const QString t = trimSpaces(s);
    if (t.isEmpty()) return s;
    QString out;
    if (s.front().isSpace()) out += QLatin1Char(' ');
    out += marker + t + marker;
    if (s.back().isSpace()) out += QLatin1Char(' ');
    return out;
}

// Takes unescaped text, because a backslash inside a code span is literal. A run of line breaks
// becomes one space, so CR LF does not give two.
QString codeSpan(const QString& code)
{
    QString s;
    s.reserve(code.size());
    bool inBreak = false;
    for (const QChar c : code) {
        if (c == u'\r' || c == u'\n') {
            if (!inBreak) s += QLatin1Char(' ');
            inBreak = true;
        } else {
            s += c;
            inBreak = false;
        }
    }
    if (trimSpaces(s).isEmpty()) return s;
    // A backtick inside would end a single-backtick span, so a`b is written with double backticks
    // and padding spaces.
    if (s.contains(QLatin1Char('`'))) return QStringLiteral("`` ") + s + QStringLiteral(" ``");
    return QLatin1Char('`') + s + QLatin1Char('`');
}

// Encodes the characters that would end or split the destination in parentheses: "a (b)" becomes
// "a%20%28b%29".
QString linkDestination(const QString& href)
{
    QString out;
    out.reserve(href.size());
    for (const QChar c : href) {
        switch (c.unicode()) {
        case ' ': out += QStringLiteral("%20"); break;
        case '(': out += QStringLiteral("%28"); break;
        case ')': out += QStringLiteral("%29"); break;
        case '<': out += QStringLiteral("%3C"); break;
        case '>': out += QStringLiteral("%3E"); break;
        default: out += c;
        }
    }
    return out;
}

// Declared ahead because links hold inline nodes and inline nodes can be links.
QString inlineOf(const SessionHtmlNode& node);

// Falls back to the plain label when href is missing, has another scheme, or the label is blank,
// as with a link around an image only. The scheme test ignores case, but the target is written
// with its original case.
QString linkForm(const SessionHtmlNode& node)
{
    const QString inner = inlineText(node.children);
    const auto href = node.attributes.constFind(QStringLiteral("href"));
    if (href != node.attributes.constEnd()) {
        const QString target = trimAll(*href);
        const QString lower = target.toLower();
        const bool allowed = lower.startsWith(QStringLiteral("http://")) ||
                             lower.startsWith(QStringLiteral("https://")) || lower.startsWith(QStringLiteral("mailto:"));
        if (allowed && !trimSpaces(inner).isEmpty())
            return QLatin1Char('[') + inner + QStringLiteral("](") + linkDestination(target) + QLatin1Char(')');
    }
    return inner;
}

QString inlineOf(const SessionHtmlNode& node)
{
    // Collapse and escape run on each text node by itself, so markers added around it by the
    // parent elements stay unescaped.
    if (!node.isElement()) return escape(collapse(node.text));
    const QString& name = node.name;
    if (SessionHtmlTree::droppedTags().contains(name) || droppedInline().contains(name)) return QString();
    // A backslash before a newline is a hard line break in markdown.
    if (name == u"br") return QStringLiteral("\\\n");
    if (name == u"strong" || name == u"b") return wrap(inlineText(node.children), QStringLiteral("**"));
    if (name == u"em" || name == u"i") return wrap(inlineText(node.children), QStringLiteral("*"));
    if (name == u"del" || name == u"s" || name == u"strike")
        return wrap(inlineText(node.children), QStringLiteral("~~"));
    if (name == u"code" || name == u"kbd" || name == u"samp" || name == u"tt") return codeSpan(text(node.children));
    if (name == u"a") return linkForm(node);
    // The spaces keep words of neighbouring elements apart: two divs "a" and "b" inside a heading
    // do not read as "ab".
    if (containerTags().contains(name) || name == u"li" || name == u"tr")
        return QLatin1Char(' ') + inlineText(node.children) + QLatin1Char(' ');
    // Other elements vanish but their content stays.
    return inlineText(node.children);
}

// Descends only through the row groups, so rows come in document order and a table nested in a
// cell adds no rows to the outer one; its content becomes part of the cell's inline text.
void collectRows(const QList<SessionHtmlNode>& nodes, QList<QStringList>& rows)
{
    for (const SessionHtmlNode& node : nodes) {
        if (!node.isElement()) continue;
        if (node.name == u"tr") {
            QStringList cells;
            for (const SessionHtmlNode& cell : node.children)
                if (cell.isElement() && (cell.name == u"td" || cell.name == u"th"))
                    cells.append(trimAll(inlineText(cell.children)));
            if (!cells.isEmpty()) rows.append(cells);
        } else if (node.name == u"thead" || node.name == u"tbody" || node.name == u"tfoot") {
            collectRows(node.children, rows);
        }
    }
}

// Holds the state of one nesting context. Quotes and list items each get a walker of their own, so
// their blocks can be changed before they join the parent's.
class Walker {
public:
    QList<SessionMarkdownBlock> blocks;

    // Pending text is cleared even if it is only white space, so indentation between elements
    // makes no empty paragraph and does not leak into the next one.
    void flush(int depth)
    {
        const QString content = guardBlockStart(trimAll(m_pending));
        m_pending.clear();
        if (!content.isEmpty()) blocks.append(SessionMarkdownBlock::simple(Kind::paragraph, content, depth));
    }

    void walk(const QList<SessionHtmlNode>& nodes, int depth)
    {
        for (const SessionHtmlNode& node : nodes) walkOne(node, depth);
    }

private:
    void walkOne(const SessionHtmlNode& node, int depth)
    {
        if (!node.isElement()) {
            m_pending += escape(collapse(node.text));
            return;
        }
        const QString& name = node.name;
        if (SessionHtmlTree::droppedTags().contains(name)) return;
        if (const auto level = headingLevel(name)) {
            flush(depth);
            const QString content = trimAll(inlineText(node.children));
            if (!content.isEmpty()) blocks.append(SessionMarkdownBlock::heading(*level, content, depth));
            return;
        }
        if (name == u"ul" || name == u"ol") {
            flush(depth);
            list(name, node.attributes, node.children, depth);
            return;
        }
        if (name == u"pre") {
            flush(depth);
            // Code is neither escaped nor collapsed. One leading line break is dropped, as HTML
            // does after a pre tag, and all trailing ones: "\n$ make check\nall good\n" gives two
            // lines. An empty pre still gives an empty code block.
            QString content = text(node.children);
            if (content.startsWith(QLatin1Char('\n'))) content.remove(0, 1);
            while (content.endsWith(QLatin1Char('\n'))) content.chop(1);
            blocks.append(SessionMarkdownBlock::simple(Kind::code, content, depth));
            return;
        }
        if (name == u"blockquote") {
            flush(depth);
            Walker inner;
            inner.walk(node.children, depth);
            inner.flush(depth);
            for (SessionMarkdownBlock& b : inner.blocks) {
                // Only paragraphs turn into quotes; lists, code or tables inside keep their kind.
                // A nested quote arrives here already converted and stays at the same depth.
                if (b.kind == Kind::paragraph) b = SessionMarkdownBlock::simple(Kind::quote, b.content, depth);
                blocks.append(std::move(b));
            }
            return;
        }
        if (name == u"table") {
            flush(depth);
            if (auto t = table(node.children)) blocks.append(SessionMarkdownBlock::tableBlock(std::move(*t), depth));
            return;
        }
        if (name == u"hr") {
            flush(depth);
            blocks.append(SessionMarkdownBlock::simple(Kind::rule, QString(), depth));
            return;
        }
        if (containerTags().contains(name)) {
            // Both flushes are needed: the first closes text before the container, the second
            // closes its own. Text "a", a p with "b", then text "c" give three paragraphs.
            flush(depth);
            walk(node.children, depth);
            flush(depth);
            return;
        }
        // Everything below an inline element is flattened, so a list inside a span becomes inline
        // text and not list blocks.
        m_pending += inlineOf(node);
    }

    // Expects the pending text to be flushed already; otherwise it would end up in the first
    // paragraph made by a child that is not an li.
    void list(const QString& name, const QMap<QString, QString>& attributes, const QList<SessionHtmlNode>& children,
              int depth)
    {
        int number = 1;
        const auto start = attributes.constFind(QStringLiteral("start"));
        if (start != attributes.constEnd()) {
            const QString s = trimSpaces(*start);
            qsizetype k = (s.startsWith(u'+') || s.startsWith(u'-')) ? 1 : 0;
            // An empty value or a lone sign has no digits and leaves the number at 1, as does
            // "5a".
            bool digits = k < s.size();
            for (qsizetype j = k; j < s.size(); ++j)
                if (s[j] < u'0' || s[j] > u'9') digits = false;
            if (digits) {
                // Only the size matters past the clamp, so long digit runs are read as "large".
                const bool negative = s.startsWith(u'-');
                qint64 value = 0;
                // Stops once the value passes the clamp, so it reaches at most 10,000,009 and
                // cannot overflow. "+7" starts at 7, 2000000 at 1,000,000 and "-5" at 0.
                for (qsizetype j = k; j < s.size() && value <= 1'000'000; ++j) value = value * 10 + (s[j].unicode() - '0');
                number = negative ? 0 : int(std::min<qint64>(value, 1'000'000));
            }
        }
        const bool ordered = name == u"ol";
        for (const SessionHtmlNode& child : children) {
            if (child.isElement() && child.name == u"li") {
                Walker item;
                item.walk(child.children, depth + 1);
                item.flush(depth + 1);
                QString content;
                // A leading paragraph becomes the item's own text and the other blocks follow one
                // level deeper. An li with "Follow-ups:" and an inner ol gives a bullet with that
                // text at depth 0, then numbered items at depth 1. If the item opens with another
                // kind of block, its own text stays empty.
                if (!item.blocks.isEmpty() && item.blocks.first().kind == Kind::paragraph)
                    content = item.blocks.takeFirst().content;
                blocks.append(ordered ? SessionMarkdownBlock::numbered(number, content, depth)
                                      : SessionMarkdownBlock::simple(Kind::bullet, content, depth));
                blocks.append(item.blocks);
                ++number;
            } else {
                // White space between items is thrown away by the flush. A list placed directly
                // inside this list nests one level deeper and takes no number.
                walkOne(child, depth + 1);
                flush(depth + 1);
            }
        }
    }

    // Inline markdown collected since the last block, already escaped.
    QString m_pending;
};

} // namespace

// Must run once, on raw text: "a*b" becomes "a\*b", and a second run would escape the backslash as
// well.
QString escape(const QString& text)
{
    static const QString set = QStringLiteral("\\`*_[]<>~#|");
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (set.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A run at either end stays as one space, because it may separate words of two neighbouring nodes.
// Non-breaking spaces are not in the set and pass through.
QString collapse(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ') {
            if (!inRun) out += QLatin1Char(' ');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

// Needs trimmed text, as it looks at the first characters only. Stars and hashes from the source
// are already escaped by escape(), which leaves "-", "+" and numbers: "12) x" becomes "12\) x".
QString guardBlockStart(const QString& s)
{
    if (s.startsWith(u'-') || s.startsWith(u'+')) return QLatin1Char('\\') + s;
    qsizetype k = 0;
    while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') ++k;
    if (k > 0 && k < s.size() && (s[k] == u'.' || s[k] == u')')) return s.left(k) + QLatin1Char('\\') + s.mid(k);
    return s;
}

QString inlineText(const QList<SessionHtmlNode>& nodes)
{
    QString out;
    for (const SessionHtmlNode& node : nodes) out += inlineOf(node);
    return out;
}

// Unlike inlineText, keeps white space and markdown characters as they are.
QString text(const QList<SessionHtmlNode>& nodes)
{
    QString out;
    for (const SessionHtmlNode& node : nodes) {
        if (!node.isElement()) out += node.text;
        else if (SessionHtmlTree::droppedTags().contains(node.name)) continue;
        else if (node.name == u"br") out += QLatin1Char('\n');
        else out += text(node.children);
    }
    return out;
}

std::optional<SessionMarkdownTable> table(const QList<SessionHtmlNode>& children)
{
    QList<QStringList> rows;
    collectRows(children, rows);
    if (rows.isEmpty()) return std::nullopt;
    qsizetype width = 0;
    for (const QStringList& row : rows) width = std::max(width, row.size());
    // Every row is padded to the widest one: rows of 2 and 1 cells both end with 2.
    for (QStringList& row : rows)
        while (row.size() < width) row.append(QString());
    SessionMarkdownTable t;
    // The first row becomes the header whether its cells are th or td, so a table of one row has
    // headers and no body.
    t.headers = rows.takeFirst();
    t.rows = std::move(rows);
    t.alignments = QList<SessionMarkdownTable::Alignment>(width, SessionMarkdownTable::Alignment::none);
    return t;
}

QList<SessionMarkdownBlock> blocks(const std::optional<QString>& prefix, const QString& html)
{
    QList<SessionMarkdownBlock> out;
    if (prefix && !prefix->isEmpty()) {
        QStringList lines = prefix->split(QLatin1Char('\n'));
        // Lines are escaped before joining, or the backslashes of the hard breaks would be escaped
        // too.
        for (QString& line : lines) line = escape(line);
        out.append(SessionMarkdownBlock::simple(Kind::paragraph, lines.join(QStringLiteral("\\\n")), 0));
    }
    Walker walker;
    walker.walk(SessionHtmlTree::parse(html), 0);
    // Emits inline text that follows the last block element.
    walker.flush(0);
    out.append(walker.blocks);
    return out;
}

} // namespace tolvane::SessionHtmlBlocks
