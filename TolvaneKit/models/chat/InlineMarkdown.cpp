/*
 * Turns markdown into text with styled runs by walking a cmark tree. `parse` hands a text of up to
 * 4096 UTF-16 units straight to `parseWhole`; a longer one is split by `blockGroups` and then
 * `pieces`, each piece is parsed alone, and `appendTo` joins the results with shifted run offsets.
 * `parseWhole` builds the tree under a process-wide lock, then feeds the enter and exit events of
 * its nodes to a `Reader`. The reader keeps the open styles, links and lists as state, and stamps
 * the styles and links on the text it adds.
 */
#include "TolvaneKit/models/chat/InlineMarkdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QtCore/QUrl>

#include <limits>
#include <memory>
#include <mutex>

namespace tolvane::InlineMarkdown {

namespace {

cmark_syntax_extension* strikethrough()
{
    // Registration and lookup happen once, on the first parse. The pointer is null if the name is
    // not found, and parsing then goes on without strike-through.
    static cmark_syntax_extension* const extension = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return cmark_find_syntax_extension("strikethrough");
    }();
    return extension;
}

// The library keeps its table of special inline characters in one global
// that every parser with an extension switches on while it runs and off when
// it finishes, so two parses at once would see each other's table. Parsing is
// therefore one at a time; the walk over the finished tree is not.
std::mutex& parseMutex()
{
    static std::mutex m;
    return m;
}

struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

std::unique_ptr<cmark_node, NodeDeleter> parseTree(const QByteArray& utf8)
{
    std::lock_guard lock(parseMutex());
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (!parser) return nullptr;
    if (cmark_syntax_extension* ext = strikethrough()) cmark_parser_attach_syntax_extension(parser, ext);
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    // The finished tree belongs to the caller and outlives the parser, which can therefore be
    // freed here.
    cmark_node* document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return std::unique_ptr<cmark_node, NodeDeleter>(document);
}

// Builds text and runs from the events of one walk. Containers change the state on enter and undo
// it on exit; leaves such as text, code and breaks get only an enter event. Text goes in through
// `add` alone, so the runs lie end to end and cover it all. `finish` moves the members out and
// comes last.
class Reader {
public:
    ReadableText finish() { return ReadableText::fromRuns(std::move(m_text), std::move(m_runs)); }

    void enter(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            // A paragraph directly inside a list item follows its marker.
            if (!m_afterMarker) startBlock();
            m_afterMarker = false;
            break;
        case CMARK_NODE_ITEM: {
            startBlock();
            // Only the innermost list's number counts. A list starting at 3 writes "3. " and
            // leaves 4 for its next item, while a list nested in between works on its own entry.
            if (!m_numbers.isEmpty() && m_numbers.last() >= 0) {
                add(QString::number(m_numbers.last()) + QStringLiteral(". "));
                // At the int limit the number repeats instead of overflowing.
                if (m_numbers.last() < std::numeric_limits<int>::max()) ++m_numbers.last();
            } else {
                add(QStringLiteral("\u2022 "));
            }
            m_afterMarker = true;
            break;
        }
        // The start is held at 0 or above so that it cannot be taken for the bullet mark.
        case CMARK_NODE_LIST:
            // -1 marks a bullet list.
            m_numbers.append(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST
                                 ? std::max(0, cmark_node_get_list_start(node))
                                 : -1);
            break;
        case CMARK_NODE_CODE_BLOCK: {
            startBlock();
            QString code = literal(node);
            // The literal ends with the line feed of the last code line. Dropping just one keeps
            // blank lines that belong to the code.
            if (code.endsWith(QLatin1Char('\n'))) code.chop(1);
            add(code, ReadableText::Code);
            break;
        }
        case CMARK_NODE_HTML_BLOCK: {
            startBlock();
            QString html = literal(node);
            while (html.endsWith(QLatin1Char('\n'))) html.chop(1);
            add(html);
            break;
        }
        // A rule adds only a line break, and the next block then finds a fresh line already begun.
        case CMARK_NODE_THEMATIC_BREAK:
            startBlock();
            break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            add(literal(node));
            break;
        case CMARK_NODE_CODE:
            add(literal(node), ReadableText::Code);
            break;
        case CMARK_NODE_SOFTBREAK:
            add(QStringLiteral(" "));
            break;
        case CMARK_NODE_LINEBREAK:
            add(QStringLiteral("\n"));
            break;
        case CMARK_NODE_EMPH:
            ++m_emphasis;
            break;
        case CMARK_NODE_STRONG:
            ++m_strong;
            break;
        case CMARK_NODE_LINK: {
            const char* url = cmark_node_get_url(node);
            QUrl link(url ? QString::fromUtf8(url) : QString(), QUrl::TolerantMode);
            // A link without a usable target still takes an entry, because `exit` removes one for
            // each link.
            m_links.append(url && *url && link.isValid() ? std::optional<QUrl>(link) : std::nullopt);
            break;
        }
        // Strike-through is an extension node whose type number is assigned at run time, so it
        // cannot be a case label and is told by its name. Images land here too: nothing is done
        // for the image itself, and its alternative text is added through its child text nodes.
        default:
            if (isStrikethrough(node)) ++m_strike;
            break;
        }
    }

    void exit(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_EMPH: --m_emphasis; break;
        case CMARK_NODE_STRONG: --m_strong; break;
        case CMARK_NODE_LINK:
            if (!m_links.isEmpty()) m_links.removeLast();
            break;
        // An item without a paragraph leaves the flag set; clearing it keeps the paragraph after
        // the list from being joined to the marker.
        case CMARK_NODE_ITEM: m_afterMarker = false; break;
        case CMARK_NODE_LIST:
            if (!m_numbers.isEmpty()) m_numbers.removeLast();
            break;
        default:
            if (isStrikethrough(node)) --m_strike;
            break;
        }
    }

private:
    static bool isStrikethrough(cmark_node* node)
    {
        const char* type = cmark_node_get_type_string(node);
        return type && qstrcmp(type, "strikethrough") == 0;
    }

    static QString literal(cmark_node* node)
    {
        const char* text = cmark_node_get_literal(node);
        return text ? QString::fromUtf8(text) : QString();
    }

    void startBlock()
    {
        // No line feed at the very start and no second one in a row, so a block begins on a new
        // line without a gap above it.
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n'))) add(QStringLiteral("\n"));
    }

    void add(const QString& text, unsigned extra = ReadableText::NoIntent)
    {
        if (text.isEmpty()) return;
        ReadableText::Attributes a;
        a.intent = extra;
        if (m_emphasis > 0) a.intent |= ReadableText::Emphasized;
        if (m_strong > 0) a.intent |= ReadableText::StronglyEmphasized;
        if (m_strike > 0) a.intent |= ReadableText::Strikethrough;
        for (qsizetype i = m_links.size(); i-- > 0;) {
            if (m_links[i]) {
                a.link = m_links[i];
                break;
            }
        }
        // The run takes its start from the text's size, so it must be made before the text grows.
        m_runs.append(ReadableText::Run{m_text.size(), text.size(), std::move(a)});
        m_text += text;
    }

    QString m_text;
    QList<ReadableText::Run> m_runs;
    QList<std::optional<QUrl>> m_links;
    QList<int> m_numbers;
    // Depths rather than flags, since closing an inner emphasis must not end an outer one.
    int m_emphasis = 0;
    int m_strong = 0;
    int m_strike = 0;
    bool m_afterMarker = false;
};

// The library's emphasis handling grows with the square of a paragraph's
// length once links and emphasis mix (a 80 KB paragraph of them takes
// seconds). Long texts are therefore read in pieces: blocks apart at blank
// lines outside fenced code, and a long paragraph in pieces of at most
// `pieceLimit` cut at a line break or space. Markup that spans a cut in such
// a paragraph reads as plain text; nothing else changes.
constexpr qsizetype pieceLimit = 4096;

bool isFenceLine(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(u"```") || t.startsWith(u"~~~");
}

QStringList blockGroups(const QString& text)
{
    QStringList groups;
    QString current;
    bool inFence = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // `<=` admits the empty line that follows a final line feed; `end + 1` then passes `n` and
    // stops the loop.
    while (start <= n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = n;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (isFenceLine(line)) inFence = !inFence;
        // A blank line inside a fence is content and does not end the group: "a\n\nb" gives two
        // groups, but a fenced block with a gap stays one.
        if (!inFence && line.trimmed().isEmpty()) {
            if (!current.isEmpty()) groups.append(current);
            current.clear();
        } else {
            if (!current.isEmpty()) current += QLatin1Char('\n');
            current += line;
        }
        start = end + 1;
    }
    if (!current.isEmpty()) groups.append(current);
    return groups;
}

QStringList pieces(const QString& group)
{
    // A group that opens with a fence stays whole at any length, since later pieces would lack the
    // opening fence and be read as markdown.
    if (group.size() <= pieceLimit || isFenceLine(QStringView(group).left(group.indexOf(QLatin1Char('\n')))))
        return {group};
    QStringList out;
    QStringView rest(group);
    while (rest.size() > pieceLimit) {
        const QStringView window = rest.left(pieceLimit);
        qsizetype cut = window.lastIndexOf(u'\n');
        // A break in the first half of the window, or none at all (-1), is passed over so that
        // pieces do not get too small. A line feed at 3000 is used; one at 500 turns the search to
        // spaces, and failing those the cut falls at the limit.
        if (cut < pieceLimit / 2) cut = window.lastIndexOf(u' ');
        if (cut < pieceLimit / 2) {
            cut = pieceLimit;
            // Steps back one unit so that a surrogate pair is not split between two pieces.
            if (rest[cut - 1].isHighSurrogate()) --cut;
            out.append(rest.left(cut).toString());
            rest = rest.mid(cut);
        } else {
            out.append(rest.left(cut).toString());
            // The line feed or space at the cut is dropped here; `parse` puts a space between the
            // pieces.
            rest = rest.mid(cut + 1);
        }
    }
    if (!rest.isEmpty()) out.append(rest.toString());
    return out;
}

ReadableText parseWhole(const QString& markdown)
{
    const auto document = parseTree(markdown.toUtf8());
    // Without a tree the source text is returned unstyled, so the message still shows.
    if (!document) return ReadableText(markdown);
    Reader reader;
    std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
    for (cmark_event_type ev = cmark_iter_next(iter.get()); ev != CMARK_EVENT_DONE; ev = cmark_iter_next(iter.get())) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (ev == CMARK_EVENT_ENTER) reader.enter(node);
        else if (ev == CMARK_EVENT_EXIT) reader.exit(node);
    }
    return reader.finish();
}

void appendTo(QString& text, QList<ReadableText::Run>& runs, const ReadableText& part)
{
    // Run offsets count from the start of their own part. With 11 characters already in `text`,
    // separator included, a run at 3 moves to 14.
    const qsizetype base = text.size();
    text += part.text();
    for (ReadableText::Run run : part.runs()) {
        run.start += base;
        runs.append(std::move(run));
    }
}

} // namespace

ReadableText parse(const QString& markdown)
{
    if (markdown.isEmpty()) return ReadableText();
    if (markdown.size() <= pieceLimit) return parseWhole(markdown);
    QString text;
    QList<ReadableText::Run> runs;
    bool firstGroup = true;
    for (const QString& group : blockGroups(markdown)) {
        bool firstInGroup = true;
        for (const QString& piece : pieces(group)) {
            const ReadableText part = parseWhole(piece);
            if (part.text().isEmpty()) continue;
            // A new group starts on a new line, as blocks do within one parse, while pieces of one
            // group join with a space, as a soft break does. Pieces that read as empty are skipped
            // before this, so they leave no separator behind.
            if (!text.isEmpty()) text += (firstInGroup && !firstGroup) ? QLatin1Char('\n') : QLatin1Char(' ');
            appendTo(text, runs, part);
            firstInGroup = false;
            firstGroup = false;
        }
    }
    return ReadableText::fromRuns(std::move(text), std::move(runs));
}

} // namespace tolvane::InlineMarkdown
