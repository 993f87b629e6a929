// The message block parse of the display rules: the markdown line parser, the
// cached entry that chooses between it and the HTML conversion, and the
// inline-markdown helpers.
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/chat/ConversationReadableLinks.h"
#include "TolvaneKit/models/chat/InlineMarkdown.h"
#include "TolvaneKit/models/presentation/SessionHtmlBlocks.h"
#include "TolvaneKit/models/presentation/SessionHtmlReply.h"

#include <QtCore/QRegularExpression>

#include <vector>

namespace tolvane::SessionConversationDisplay {

namespace {

using Kind = SessionMarkdownBlock::Kind;

// The Unicode option lets `\s` and `\d` match beyond ASCII, so a no-break space after a marker
// also counts.
QRegularExpression linePattern(const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

struct LinePatterns {
    QRegularExpression heading = linePattern("^(#{1,6})\\s+(.+)$");
    QRegularExpression bullet = linePattern("^[-*+]\\s+(.+)$");
    QRegularExpression numbered = linePattern("^(\\d+)[.)]\\s+(.+)$");
    QRegularExpression rule = linePattern("^[-*_]{3,}$");
};

// Compiled once, on first use, and shared by all parsers.
const LinePatterns& patterns()
{
    static const LinePatterns p;
    return p;
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Returns a view into `s`, so the string behind it must outlive the result.
QStringView trimSpaces(QStringView s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isSpaceOrTab(s[a])) ++a;
    while (b > a && isSpaceOrTab(s[b - 1])) --b;
    return s.mid(a, b - a);
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Lines at every line break; CR LF is one break.
std::vector<QString> splitLines(const QString& text)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isLineBreak(text[i])) continue;
        lines.push_back(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // The rest is added even when empty: "a\n" gives "a" and "", and empty text gives one empty
    // line.
    lines.push_back(text.mid(start));
    return lines;
}

// Digits that do not fit an int, such as 2147483648, give 1.
int itemNumber(const QString& digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 1;
}

// Turns the lines of one text segment into blocks appended to a list owned by the caller. Plain
// lines gather in `m_pending` and become one paragraph at the next flush, so each branch must
// flush before it appends its own block, or the paragraph would land after it.
class LineParser {
public:
    LineParser(int quoteDepth, QList<SessionMarkdownBlock>& out)
        : m_depth(quoteDepth)
        , m_out(out)
    {
    }

    void parseText(const QString& segment)
    {
        const std::vector<QString> lines = splitLines(segment);
        const auto& re = patterns();
        std::size_t i = 0;
        while (i < lines.size()) {
            const QString trimmed = trimSpaces(lines[i]).toString();
            if (trimmed.isEmpty()) {
                flush();
                ++i;
                continue;
            }
            // At the depth limit a ">" line is no longer opened as a quote and goes on to the
            // checks below, which bounds the recursion.
            if (trimmed.startsWith(u'>') && m_depth < maxQuoteDepth) {
                flush();
                QStringList kept;
                while (i < lines.size()) {
                    const QStringView t = trimSpaces(lines[i]);
                    if (!t.startsWith(u'>')) break;
                    QStringView rest = t.mid(1);
                    // Drops one mark and at most one space, so "> > a" becomes "> a" and opens a
                    // nested quote in the next call.
                    if (rest.startsWith(u' ')) rest = rest.mid(1);
                    kept.append(rest.toString());
                    ++i;
                }
                QList<SessionMarkdownBlock> children = parseMarkdownBlocks(kept.join(QLatin1Char('\n')), m_depth + 1);
                // A quote without children adds no block, but its lines are used up all the same.
                if (!children.isEmpty()) {
                    QStringList contents;
                    contents.reserve(children.size());
                    for (const SessionMarkdownBlock& child : children) contents.append(child.content);
                    SessionMarkdownBlock quote = SessionMarkdownBlock::simple(Kind::quote, contents.join(QLatin1Char('\n')));
                    quote.children = std::move(children);
                    m_out.append(std::move(quote));
                }
                continue;
            }
            if (trimmed.contains(u'|')) {
                // The table parser sees all lines from here on and reports how many it used. The
                // flush waits for its success, so that a "|" in ordinary prose does not break the
                // paragraph.
                if (auto parsed = SessionMarkdownTable::parse(std::span<const QString>(lines).subspan(i))) {
                    flush();
                    m_out.append(SessionMarkdownBlock::tableBlock(std::move(parsed->table)));
                    i += std::size_t(parsed->consumed);
                    continue;
                }
            }
            if (lineBlock(trimmed, re)) {
                ++i;
                continue;
            }
            m_pending.append(trimmed);
            ++i;
        }
        flush();
    }

private:
    // Picks the pattern by the first character, so most lines run no regex; returns false when the
    // line belongs to a paragraph. `trimmed` must not be empty, which `parseText` ensures.
    bool lineBlock(const QString& trimmed, const LinePatterns& re)
    {
        const QChar first = trimmed.front();
        bool ruleTest = false;
        if (first == u'*' || first == u'+' || first == u'-') {
            const auto m = re.bullet.match(trimmed);
            if (m.hasMatch()) {
                flush();
                m_out.append(SessionMarkdownBlock::simple(Kind::bullet, m.captured(1)));
                return true;
            }
            // Reached when no space follows the marker: "---" can still be a rule, while "- - -"
            // has already become a bullet. "+" makes no rules.
            ruleTest = first != u'+';
        } else if (first == u'#') {
            const auto m = re.heading.match(trimmed);
            if (!m.hasMatch()) return false;
            flush();
            // The number of marks is the level: "### Plan" gives 3 and "Plan". Seven marks do not
            // match and stay paragraph text.
            m_out.append(SessionMarkdownBlock::heading(int(m.capturedLength(1)), m.captured(2)));
            return true;
        } else if (first >= u'0' && first <= u'9') {
            const auto m = re.numbered.match(trimmed);
            if (!m.hasMatch()) return false;
            flush();
            m_out.append(SessionMarkdownBlock::numbered(itemNumber(m.captured(1)), m.captured(2)));
            return true;
        } else if (first == u'_') {
            ruleTest = true;
        }
        if (ruleTest && re.rule.match(trimmed).hasMatch()) {
            flush();
            m_out.append(SessionMarkdownBlock::simple(Kind::rule, QString()));
            return true;
        }
        return false;
    }

    // Joins the waiting lines with single spaces, so "one" and "two" become "one two". Does
    // nothing when none wait.
    void flush()
    {
        if (m_pending.isEmpty()) return;
        const QString content = m_pending.join(QLatin1Char(' ')).trimmed();
        m_pending.clear();
        if (!content.isEmpty()) m_out.append(SessionMarkdownBlock::simple(Kind::paragraph, content));
    }

    int m_depth;
    QList<SessionMarkdownBlock>& m_out;
    QStringList m_pending;
};

} // namespace

// Code segments are split off first, so markdown marks inside them are not read. Each text segment
// gets a new parser, so no paragraph runs across a code block. `parseText` calls back in here for
// quotes, one level deeper.
QList<SessionMarkdownBlock> parseMarkdownBlocks(const QString& text, int quoteDepth)
{
    QList<SessionMarkdownBlock> out;
    for (const SessionConversationContentSegment& segment : contentSegments(text)) {
        if (segment.kind == SessionConversationContentSegment::Kind::code) {
            out.append(SessionMarkdownBlock::simple(Kind::code, segment.content));
            continue;
        }
        LineParser parser(quoteDepth, out);
        parser.parseText(segment.content);
    }
    return out;
}

// The cache is asked with both the text and the `html` flag, since the same text can give
// different blocks. With `html` set, text that `SessionHtmlReply::split` finds nothing in is
// parsed as markdown.
QList<SessionMarkdownBlock> markdownBlocks(const QString& text, bool html)
{
    if (const auto cached = ChatRenderCache::cachedBlocks(text, html)) return *cached;
    QList<SessionMarkdownBlock> blocks;
    if (html) {
        if (const auto split = SessionHtmlReply::split(text)) blocks = SessionHtmlBlocks::blocks(split->prefix, split->html);
        else blocks = parseMarkdownBlocks(text, 0);
    } else {
        blocks = parseMarkdownBlocks(text, 0);
    }
    ChatRenderCache::storeBlocks(blocks, text, html);
    return blocks;
}

// Unwraps only when the whole trimmed text is a single code segment; with prose around the code,
// the trimmed text comes back as it is.
QString fencedCodeContent(const QString& text)
{
    const QString trimmed = text.trimmed();
    const auto segments = contentSegments(trimmed);
    if (segments.size() == 1 && segments.first().kind == SessionConversationContentSegment::Kind::code)
        return segments.first().content.trimmed();
    return trimmed;
}

ReadableText markdownContent(const QString& text)
{
    return ConversationReadableLinks::annotate(InlineMarkdown::parse(text), false, std::nullopt);
}

} // namespace tolvane::SessionConversationDisplay
