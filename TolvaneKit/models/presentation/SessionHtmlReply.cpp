/*
 * Decides whether a reply is HTML and separates a short plain text ahead of it. split() accepts a
 * full document at once, then a text that opens with a block tag and has balanced tags, and last a
 * few plain lines and a blank line followed by either of these. If none fits there is no result. A
 * sample message behind a command line switch takes the last path.
 */
#include "TolvaneKit/models/presentation/SessionHtmlReply.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <vector>

namespace tolvane {

namespace SessionHtmlReply {

namespace {

// After "html" a space or the closing bracket is required, so a longer tag name that merely begins
// with it does not count.
const QRegularExpression& documentStart()
{
    static const QRegularExpression re(QStringLiteral("^(?:<!doctype\\s+html|<html[\\s>])"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The name must be followed by white space or the closing bracket, so "pretty" is not taken for
// "pre".
const QRegularExpression& blockStart()
{
    static const QRegularExpression re(
        QStringLiteral("^<(?:p|div|ul|ol|table|h[1-6]|section|article|blockquote|pre|header|footer|main|dl|figure|"
                       "details)(?:\\s[^<>]*)?>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Group 1 is one to three lines, each with at most 200 characters after its indentation and no
// opening bracket anywhere. A blank line must follow. Group 2 runs from the first bracket to the
// end of the text, so the HTML tests can be applied to it directly.
const QRegularExpression& plainPrefix()
{
    static const QRegularExpression re(
        QStringLiteral("^((?:[ \\t]*[^\\s<][^\\r\\n<]{0,199}\\r?\\n){0,2}[ \\t]*[^\\s<][^\\r\\n<]{0,199})\\r?\\n[ "
                       "\\t]*\\r?\\n\\s*(<[\\s\\S]*)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool startsWith(const QRegularExpression& re, const QString& text)
{
    return re.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isTrimSpace(QChar c)
{
    return isSpaceOrTab(c) || isLineBreak(c) || c.isSpace();
}

QString trimAll(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isTrimSpace(s[a])) ++a;
    while (b > a && isTrimSpace(s[b - 1])) --b;
    return s.mid(a, b - a);
}

// Trims each line and drops empty ones, so CR LF gives one line break in the result, not two.
QString cleanPrefix(const QString& lines)
{
    QStringList kept;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !isLineBreak(lines[i])) continue;
        qsizetype a = start;
        qsizetype b = i;
        while (a < b && isSpaceOrTab(lines[a])) ++a;
        while (b > a && isSpaceOrTab(lines[b - 1])) --b;
        if (b > a) kept.append(lines.mid(a, b - a));
        start = i + 1;
    }
    return kept.join(QLatin1Char('\n'));
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isWordChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

// Elements without content or closing tag. They are not put on the stack in balanced(), where they
// would stay open to the end.
const QSet<QString>& voidTags()
{
    static const QSet<QString> set{
        QStringLiteral("area"),  QStringLiteral("br"),   QStringLiteral("col"),   QStringLiteral("embed"),
        QStringLiteral("hr"),    QStringLiteral("img"),  QStringLiteral("input"), QStringLiteral("link"),
        QStringLiteral("meta"),  QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("wbr")};
    return set;
}

// Elements whose closing tag HTML allows to be left out, so balanced() may close them silently.
const QSet<QString>& optionalClose()
{
    static const QSet<QString> set{
        QStringLiteral("p"),     QStringLiteral("li"),    QStringLiteral("dt"),    QStringLiteral("dd"),
        QStringLiteral("tr"),    QStringLiteral("td"),    QStringLiteral("th"),    QStringLiteral("thead"),
        QStringLiteral("tbody"), QStringLiteral("tfoot"), QStringLiteral("colgroup"), QStringLiteral("option")};
    return set;
}

// The tag scan reads, in order, what the expression
//   <!--[\s\S]*?-->|<(/?)([a-zA-Z][\w-]*)\b[^<>]*?(/?)>
// would match, but by hand: the lazy comment alternative would rescan to the
// end of the text for every unclosed "<!--", and the engine then gives up
// silently at its match limit. Once no "-->" follows a position, none follows
// any later one, so an unclosed comment is searched for only once.
bool balanced(const QString& f)
{
    // Lower-case names of the elements still open, innermost last.
    std::vector<QString> stack;
    const qsizetype n = f.size();
    qsizetype noCommentEndFrom = -1;
    qsizetype i = 0;
    while (i < n) {
        i = f.indexOf(QLatin1Char('<'), i);
        if (i < 0) break;
        if (i + 3 < n && f[i + 1] == u'!' && f[i + 2] == u'-' && f[i + 3] == u'-' &&
            (noCommentEndFrom < 0 || i + 4 < noCommentEndFrom)) {
            // Searches from behind the opening dashes, so these cannot also serve as part of the
            // end mark.
            const qsizetype p = f.indexOf(QStringLiteral("-->"), i + 4);
            if (p >= 0) {
                i = p + 3;
                continue;
            }
            noCommentEndFrom = i + 4;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && f[j] == u'/';
        if (closing) ++j;
        // No letter after the bracket, as in "a < b", means plain text, so the scan moves on by
        // one character.
        if (j >= n || !isAsciiLetter(f[j])) {
            ++i;
            continue;
        }
        qsizetype k = j;
        qsizetype lastWord = j;
        while (k < n && (isWordChar(f[k]) || f[k] == u'-')) {
            if (f[k] != u'-') lastWord = k;
            ++k;
        }
        // The name ends at its last word character, so trailing hyphens do not belong to it: "my-"
        // is read as "my", while "my-tag" stays whole.
        const qsizetype nameEnd = lastWord + 1;
        qsizetype q = k;
        while (q < n && f[q] != u'<' && f[q] != u'>') ++q;
        // Another opening bracket or the end of the text came first, so this is no tag. Moving by
        // one character lets the next bracket be tried as a start of its own.
        if (q >= n || f[q] != u'>') {
            ++i;
            continue;
        }
        // A slash right before the closing bracket counts for any element, so a div written this
        // way opens nothing.
        const bool selfClosing = q - 1 >= nameEnd && f[q - 1] == u'/';
        const QString name = f.mid(j, nameEnd - j).toLower();
        i = q + 1;
        if (voidTags().contains(name) || selfClosing) continue;
        if (closing) {
            while (!stack.empty() && stack.back() != name && optionalClose().contains(stack.back())) stack.pop_back();
            if (stack.empty() || stack.back() != name) return false;
            stack.pop_back();
        } else {
            stack.push_back(name);
        }
    }
    // What is left open at the end must be allowed to stay open: a lone p passes, a lone div does
    // not.
    for (const QString& open : stack)
        if (!optionalClose().contains(open)) return false;
    return true;
}

std::optional<Split> split(const QString& text)
{
    const QString t = trimAll(text);
    if (!t.contains(QLatin1Char('<'))) return std::nullopt;
    // A full document is taken without the balance check.
    if (startsWith(documentStart(), t)) return Split{std::nullopt, t};
    if (startsWith(blockStart(), t) && balanced(t)) return Split{std::nullopt, t};
    const QRegularExpressionMatch m = plainPrefix().match(t);
    if (m.hasMatch()) {
        const QString html = m.captured(2);
        // The same tests as for the whole text, so a prefix does not loosen what counts as HTML.
        if (startsWith(documentStart(), html) || (startsWith(blockStart(), html) && balanced(html)))
            return Split{cleanPrefix(m.captured(1)), html};
    }
    return std::nullopt;
}

} // namespace SessionHtmlReply

namespace SessionHtmlReplyFixture {

bool enabled()
{
    // The instance is checked first because arguments() needs an application object.
    return QCoreApplication::instance() &&
           QCoreApplication::arguments().contains(QStringLiteral("--html-reply-fixture"));
}

// The bracketed first line and the blank line make split() take the prefix path. The body holds a
// nested list, a table, a pre with a leading line break and a link, so it reaches most branches of
// the block walker.
const QString& message()
{
    static const QString text = QStringLiteral(
        "[Thu 11:07]\n"
        "\n"
        "<h3>Build report</h3>\n"
        "<p>Ran <code>make &lt;target&gt;</code>&nbsp;on <strong>main</strong> and it <em>passed</em>.</p>\n"
        "<ul>\n"
        "  <li>Unit tests green</li>\n"
        "  <li>Follow-ups:\n"
        "    <ol><li>Update the changelog</li><li>Tag the release</li></ol>\n"
        "  </li>\n"
        "</ul>\n"
        "<table>\n"
        "  <tr><th>Suite</th><th>Result</th></tr>\n"
        "  <tr><td>core</td><td>412 passed</td></tr>\n"
        "  <tr><td>ui</td><td>97 passed</td></tr>\n"
        "</table>\n"
        "<pre><code>\n$ make check\nall good\n</code></pre>\n"
        "<p>Details are on <a href=\"https://example.com/builds/42\">the build page</a>.</p>\n"
        "<script>console.log('never shown')</script>");
    return text;
}

} // namespace SessionHtmlReplyFixture

} // namespace tolvane
