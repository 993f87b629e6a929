/*
 * Builds a tree of text and element nodes from HTML in one forward pass. The parser's main loop
 * tells markup from literal characters, which gather in a buffer; before a tag, comment or
 * declaration is consumed, the buffer goes as one text node into the innermost open element. Open
 * elements sit on a stack, and an element joins its parent's children when it is popped, so
 * flushing must come before any change to the stack. Character references are decoded only in
 * finished text runs and attribute values, so a decoded "<" is never taken for a tag.
 */
#include "TolvaneKit/models/presentation/SessionHtmlTree.h"

#include "TolvaneKit/models/presentation/SessionHtmlReply.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <vector>

namespace tolvane::SessionHtmlTree {

namespace {

const QSet<QString>& blockTags()
{
    static const QSet<QString> set{
        QStringLiteral("p"),          QStringLiteral("div"),     QStringLiteral("ul"),     QStringLiteral("ol"),
        QStringLiteral("table"),      QStringLiteral("h1"),      QStringLiteral("h2"),     QStringLiteral("h3"),
        QStringLiteral("h4"),         QStringLiteral("h5"),      QStringLiteral("h6"),     QStringLiteral("pre"),
        QStringLiteral("blockquote"), QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),     QStringLiteral("main"),    QStringLiteral("dl"),     QStringLiteral("figure"),
        QStringLiteral("details"),    QStringLiteral("hr")};
    return set;
}

// Elements that shield an outer paragraph: the search for an open "p" stops at them, so a block
// inside one can only close a paragraph opened within it.
const QSet<QString>& blockFences()
{
    static const QSet<QString> set{
        QStringLiteral("li"),      QStringLiteral("td"),     QStringLiteral("th"),     QStringLiteral("dd"),
        QStringLiteral("dt"),      QStringLiteral("blockquote"), QStringLiteral("div"), QStringLiteral("section"),
        QStringLiteral("article"), QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("main"),
        QStringLiteral("figure"),  QStringLiteral("details")};
    return set;
}

const QHash<QString, QString>& namedEntities()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("nbsp"), QString(QChar(0x00A0))},  {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},         {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},      {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("#39"), QStringLiteral("'")},        {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("copy"), QString(QChar(0x00A9))},  {QStringLiteral("reg"), QString(QChar(0x00AE))},
        {QStringLiteral("trade"), QString(QChar(0x2122))}, {QStringLiteral("middot"), QString(QChar(0x00B7))},
        {QStringLiteral("bull"), QString(QChar(0x2022))},  {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))}, {QStringLiteral("rarr"), QString(QChar(0x2192))},
        {QStringLiteral("larr"), QString(QChar(0x2190))},  {QStringLiteral("lsquo"), QString(QChar(0x2018))},
        {QStringLiteral("rsquo"), QString(QChar(0x2019))}, {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))}, {QStringLiteral("times"), QString(QChar(0x00D7))},
        {QStringLiteral("check"), QString(QChar(0x2713))}};
    return table;
}

// Group 1 is the name; a value lands in group 2 (double quotes), 3 (single quotes) or 4
// (unquoted). A name can't contain "/", so the slash of "<br />" yields no attribute.
const QRegularExpression& attributePattern()
{
    static const QRegularExpression re(
        QStringLiteral("([^\\s\"'<>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+)))?"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Walking outward from the innermost open element, the first one in targets is closed with all
// inside it, but meeting one in fences first ends the search. The fences pointer must refer to a
// set that outlives the rule, as the static ones do.
struct ImpliedClose {
    QSet<QString> targets;
    const QSet<QString>* fences;
};

// Nullopt means the tag closes nothing by itself. Fences keep nested structures apart: a "tr"
// looks no further than its own table or section, so a row in an inner table leaves the outer row
// open.
std::optional<ImpliedClose> impliedClose(const QString& name)
{
    static const QSet<QString> li{QStringLiteral("li")};
    static const QSet<QString> lists{QStringLiteral("ul"), QStringLiteral("ol")};
    static const QSet<QString> dtdd{QStringLiteral("dt"), QStringLiteral("dd")};
    static const QSet<QString> dl{QStringLiteral("dl")};
    static const QSet<QString> tr{QStringLiteral("tr")};
    static const QSet<QString> trFences{QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                                        QStringLiteral("tfoot")};
    static const QSet<QString> cells{QStringLiteral("td"), QStringLiteral("th")};
    static const QSet<QString> cellFences{QStringLiteral("tr"), QStringLiteral("table")};
    static const QSet<QString> sections{QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot")};
    static const QSet<QString> table{QStringLiteral("table")};
    static const QSet<QString> p{QStringLiteral("p")};
    if (name == u"li") return ImpliedClose{li, &lists};
    if (name == u"dt" || name == u"dd") return ImpliedClose{dtdd, &dl};
    if (name == u"tr") return ImpliedClose{tr, &trFences};
    if (name == u"td" || name == u"th") return ImpliedClose{cells, &cellFences};
    if (sections.contains(name)) return ImpliedClose{sections, &table};
    if (blockTags().contains(name)) return ImpliedClose{p, &blockFences()};
    return std::nullopt;
}

// The first of several attributes with the same name wins, whatever the letter case: "href=a
// HREF=b" gives "href" the value "a".
QMap<QString, QString> attributes(QStringView source)
{
    QMap<QString, QString> out;
    if (source.isEmpty()) return out;
    auto it = attributePattern().globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        if (out.contains(name)) continue;
        QString value;
        // A group that took no part in the match has start -1. An attribute without "=", such as
        // "checked", passes all three and keeps an empty value.
        for (int group = 2; group <= 4; ++group) {
            if (m.capturedStart(group) >= 0) {
                value = m.captured(group);
                break;
            }
        }
        out.insert(name, decodeEntities(value));
    }
    return out;
}

struct Builder {
    QString name;
    QMap<QString, QString> attributes;
    QList<SessionHtmlNode> children;
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QChar folded(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// Single use, as run moves the result out of the stack. The string is held by reference and must
// stay alive and unchanged; the remembered quote positions refer to it too.
class Parser {
public:
    explicit Parser(const QString& s)
        : m_s(s)
        , m_n(s.size())
    {
        // Entry 0 stands for the document and is never popped, so there is always a parent to
        // append to. No tag name can begin with "#", so none equals this one.
        m_stack.push_back(Builder{QStringLiteral("#root"), {}, {}});
    }

    // Each turn of the loop either takes one literal character or consumes a whole construct and
    // moves i behind it, so the scan always advances. A break, on an unclosed comment or raw-text
    // element, drops the rest of the input but keeps what was read before.
    QList<SessionHtmlNode> run()
    {
        qsizetype i = 0;
        while (i < m_n) {
            const QChar c = m_s[i];
            if (c != u'<' || i + 1 >= m_n) {
                m_buffer += c;
                ++i;
                continue;
            }
            const QChar next = m_s[i + 1];
            if (next == u'!' || next == u'?') {
                if (i + 3 < m_n && m_s[i + 2] == u'-' && m_s[i + 3] == u'-') {
                    const qsizetype p = find(u"-->", i + 4);
                    flushText();
                    if (p < 0) break;
                    i = p + 3;
                    continue;
                }
                const qsizetype e = tagEnd(i + 2);
                if (e >= 0) {
                    flushText();
                    i = e + 1;
                } else {
                    m_buffer += c;
                    ++i;
                }
                continue;
            }
            const bool closing = next == u'/';
            const qsizetype s = closing ? i + 2 : i + 1;
            const qsizetype e = (s < m_n && isAsciiLetter(m_s[s])) ? tagEnd(s) : -1;
            // Not a tag after all. Only the "<" becomes text and the scan resumes right behind it,
            // so in "<a <b>" the first part stays text and "<b>" is still read as a tag.
            if (e < 0) {
                m_buffer += c;
                ++i;
                continue;
            }
            qsizetype f = s;
            while (f < e && !m_s[f].isSpace() && m_s[f] != u'/') ++f;
            const QString name = m_s.mid(s, f - s).toLower();
            const QStringView source = QStringView(m_s).mid(f, e - f);
            // Must run before the stack changes: the text read so far belongs to the element that
            // was innermost while it was read.
            flushText();
            i = e + 1;
            if (closing) {
                close(name);
                continue;
            }
            // Neither the element nor its content leaves a node, and whatever looks like a tag
            // inside is not read as one.
            if (rawTextTags().contains(name)) {
                const qsizetype end = find(QString(QStringLiteral("</") + name), e + 1);
                if (end < 0) break;
                const qsizetype gt = m_s.indexOf(QLatin1Char('>'), end);
                if (gt < 0) break;
                i = gt + 1;
                continue;
            }
            closeImplied(name);
            // The root takes one entry, hence the plus one. With 64 elements open a further one,
            // void or not, is left out, and text that follows goes to the innermost element
            // already open.
            if (m_stack.size() < std::size_t(maxOpenElements) + 1) {
                QMap<QString, QString> attrs = attributes(source);
                if (SessionHtmlReply::voidTags().contains(name) || source.endsWith(u'/'))
                    m_stack.back().children.append(SessionHtmlNode::element(name, std::move(attrs)));
                else m_stack.push_back(Builder{name, std::move(attrs), {}});
            }
        }
        // Trailing text goes in first, then elements still open are closed from the inside out, so
        // a missing closing tag loses no content.
        flushText();
        while (m_stack.size() > 1) popTop();
        return std::move(m_stack.front().children);
    }

private:
    // An empty buffer makes no node. Decoding waits until here, when the run is complete, so that
    // "&lt;b&gt;" ends up as the text "<b>".
    void flushText()
    {
        if (m_buffer.isEmpty()) return;
        m_stack.back().children.append(SessionHtmlNode::textNode(decodeEntities(m_buffer)));
        m_buffer.clear();
    }

    void popTop()
    {
        Builder top = std::move(m_stack.back());
        m_stack.pop_back();
        m_stack.back().children.append(
            SessionHtmlNode::element(std::move(top.name), std::move(top.attributes), std::move(top.children)));
    }

    // Closes the nearest open element of that name and everything opened inside it: "</b>" after
    // "<b><i>x" ends both. A closing tag without an open partner is ignored.
    void close(const QString& name)
    {
        for (std::size_t k = m_stack.size(); k-- > 1;) {
            if (m_stack[k].name != name) continue;
            while (m_stack.size() > k) popTop();
            return;
        }
    }

    // In "<ul><li>a<li>b" the second "li" finds the open "li" at index 2 and pops it, so both
    // become children of the "ul". In "<li>a<ul><li>b" the inner "ul" is met first, and the outer
    // item stays open.
    void closeImplied(const QString& name)
    {
        const auto rule = impliedClose(name);
        if (!rule) return;
        for (std::size_t k = m_stack.size(); k-- > 1;) {
            const QString& open = m_stack[k].name;
            if (rule->fences->contains(open)) return;
            if (rule->targets.contains(open)) {
                while (m_stack.size() > k) popTop();
                return;
            }
        }
    }

    // Case-folding search for a lower-case needle.
    qsizetype find(QStringView needle, qsizetype from) const
    {
        if (needle.isEmpty() || from < 0) return -1;
        const qsizetype last = m_n - needle.size();
        for (qsizetype q = from; q <= last; ++q) {
            if (folded(m_s[q]) != needle[0]) continue;
            qsizetype k = 1;
            while (k < needle.size() && folded(m_s[q + k]) == needle[k]) ++k;
            if (k == needle.size()) return q;
        }
        return -1;
    }

    // The next occurrence of a quote scalar after `from`. Remembers the last
    // answer per quote, so that a run of tags sharing one distant closing
    // quote does not rescan the same stretch once per tag; an unclosed quote
    // is searched for only once.
    qsizetype nextQuote(QChar quote, qsizetype from)
    {
        // A remembered answer holds for any start between the earlier start and the hit: after a
        // search from 10 that found 900, a start at 500 gives 900 at once, while 901 searches
        // again.
        Memo& memo = quote == u'"' ? m_double : m_single;
        if (memo.searchedFrom >= 0 && from >= memo.searchedFrom && (memo.found < 0 || from < memo.found))
            return memo.found;
        const qsizetype found = m_s.indexOf(quote, from);
        memo.searchedFrom = from;
        memo.found = found;
        return found;
    }

    // Gives the index of the ">" that ends the tag, or -1 if another "<", an unclosed quote or the
    // end of the text comes first. Quotes count only after "=", with white space allowed between,
    // so in title="a > b" the inner ">" is passed over.
    qsizetype tagEnd(qsizetype from)
    {
        bool afterEquals = false;
        for (qsizetype p = from; p < m_n; ++p) {
            const QChar c = m_s[p];
            if (c == u'<') return -1;
            if (c == u'>') return p;
            if (afterEquals && (c == u'"' || c == u'\'')) {
                const qsizetype q = nextQuote(c, p + 1);
                if (q < 0) return -1;
                p = q;
                afterEquals = false;
                continue;
            }
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
            afterEquals = c == u'=';
        }
        return -1;
    }

    struct Memo {
        qsizetype searchedFrom = -1;
        qsizetype found = -1;
    };

    const QString& m_s;
    const qsizetype m_n;
    std::vector<Builder> m_stack;
    QString m_buffer;
    Memo m_double;
    Memo m_single;
};

// One leading "+" is allowed; no digits or a foreign character gives nullopt. For "42" in radix 16
// the value goes 4, then 4 * 16 + 2 = 66.
std::optional<quint32> parseNumber(QStringView digits, int radix)
{
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        int d = -1;
        if (c >= u'0' && c <= u'9') d = c.unicode() - '0';
        else if (radix == 16 && c >= u'a' && c <= u'f') d = c.unicode() - 'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F') d = c.unicode() - 'A' + 10;
        if (d < 0 || d >= radix) return std::nullopt;
        value = value * quint64(radix) + quint64(d);
        // Checked after each digit: the value so far fits 32 bits, so the next step can't overflow
        // 64 bits, however many digits follow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return quint32(value);
}

} // namespace

// The parser does not consult this set, so an "svg" or "form" still stands in the tree; whoever
// walks the tree has to apply it.
const QSet<QString>& droppedTags()
{
    static const QSet<QString> set{
        QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("iframe"),   QStringLiteral("object"),
        QStringLiteral("embed"),    QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("svg"),
        QStringLiteral("math"),     QStringLiteral("head"),    QStringLiteral("title"),    QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("form"),    QStringLiteral("button"),   QStringLiteral("select"),
        QStringLiteral("textarea"), QStringLiteral("canvas"),  QStringLiteral("audio"),    QStringLiteral("video"),
        QStringLiteral("picture")};
    return set;
}

const QSet<QString>& rawTextTags()
{
    static const QSet<QString> set{QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("textarea"),
                                   QStringLiteral("title"),    QStringLiteral("noscript"), QStringLiteral("template"),
                                   QStringLiteral("iframe")};
    return set;
}

std::optional<QString> entityValue(QStringView name)
{
    const auto& named = namedEntities();
    const auto it = named.constFind(name.toString());
    if (it != named.constEnd()) return *it;
    if (!name.startsWith(u'#')) return std::nullopt;
    QStringView rest = name.mid(1);
    int radix = 10;
    if (rest.startsWith(u'x') || rest.startsWith(u'X')) {
        radix = 16;
        rest = rest.mid(1);
    }
    const auto value = parseNumber(rest, radix);
    // Zero, surrogates and values beyond the Unicode range stand for no character here; nullopt
    // makes decodeEntities leave such a reference as written.
    if (!value || *value < 1 || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
    const char32_t scalar = char32_t(*value);
    return QString::fromUcs4(&scalar, 1);
}

// The variable copied marks the first source position not yet written. Replacements are not
// scanned again, so "&amp;lt;" gives "&lt;" and not "<".
QString decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype copied = 0;
    qsizetype i = text.indexOf(QLatin1Char('&'));
    while (i >= 0) {
        out += QStringView(text).mid(copied, i - copied);
        // The semicolon may stand at most 12 places after the "&", which leaves 11 characters for
        // the name and bounds the look-ahead per ampersand.
        const qsizetype windowEnd = std::min(n, i + 1 + maxReferenceName + 1);
        qsizetype semi = -1;
        for (qsizetype k = i + 1; k < windowEnd; ++k) {
            if (text[k] == u';') {
                semi = k;
                break;
            }
        }
        std::optional<QString> value;
        if (semi > i + 1) value = entityValue(QStringView(text).mid(i + 1, semi - i - 1));
        if (value) {
            out += *value;
            copied = semi + 1;
        } else {
            // Only the "&" is passed on and the search resumes right behind it: in "&&amp;" the
            // first stays and the second is still resolved, giving "&&".
            out += QLatin1Char('&');
            copied = i + 1;
        }
        i = text.indexOf(QLatin1Char('&'), copied);
    }
    out += QStringView(text).mid(copied);
    return out;
}

QList<SessionHtmlNode> parse(const QString& html)
{
    Parser parser(html);
    return parser.run();
}

} // namespace tolvane::SessionHtmlTree
