/*
 * Checks the markdown side of message display: the line parser, the cached entry point and the
 * pipe table parser. `parseMarkdownBlocks` reads markdown directly, while `markdownBlocks` takes a
 * flag for HTML, falls back to markdown when the text does not qualify, and stores its result in
 * `ChatRenderCache`. That cache is shared by the whole process, so the tests that use it clear it
 * first. Small builders at the top make the expected blocks.
 */
#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionMarkdownTable.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Kind = SessionMarkdownBlock::Kind;
namespace D = SessionConversationDisplay;

namespace {

SessionMarkdownBlock para(const QString& s)
{
    return SessionMarkdownBlock::simple(Kind::paragraph, s);
}
SessionMarkdownBlock bullet(const QString& s)
{
    return SessionMarkdownBlock::simple(Kind::bullet, s);
}
SessionMarkdownBlock code(const QString& s)
{
    return SessionMarkdownBlock::simple(Kind::code, s);
}
SessionMarkdownBlock rule()
{
    return SessionMarkdownBlock::simple(Kind::rule, QString());
}
// The content of a quote is the content of its children joined by line feeds, so `> a` followed by
// `> > b` gives an outer content of "a\nb". It has to be collected before the children are moved
// into the block.
SessionMarkdownBlock quote(QList<SessionMarkdownBlock> children)
{
    QStringList contents;
    for (const auto& c : children) contents << c.content;
    auto q = SessionMarkdownBlock::simple(Kind::quote, contents.join(QLatin1Char('\n')));
    q.children = std::move(children);
    return q;
}

// For failure messages only; the children of a quote follow its content in braces.
std::string blocksDescribe(const QList<SessionMarkdownBlock>& blocks)
{
    std::string out;
    for (const auto& b : blocks) {
        out += "[" + std::to_string(int(b.kind)) + ":" + std::to_string(b.value) + ":" + b.content.toStdString();
        if (!b.children.isEmpty()) out += " {" + blocksDescribe(b.children) + "}";
        out += "]";
    }
    return out;
}

} // namespace

TEST(MarkdownBlocks, LineGrammarTable)
{
    struct Case {
        const char* text;
        QList<SessionMarkdownBlock> blocks;
    };
    // Near misses stay paragraphs: seven hashes, `#Title` without a space, `1.one`, and a fence
    // that is never closed, whose lines are joined by a space. A list number too large to read
    // becomes 1. `- - -` is a bullet holding `- -`, not a rule. A line without `>` ends the quote
    // instead of continuing it, and a lone `>` gives no block.
    const QList<Case> cases{
        {"# Title", {SessionMarkdownBlock::heading(1, "Title")}},
        {"###### Six", {SessionMarkdownBlock::heading(6, "Six")}},
        {"####### Title", {para("####### Title")}},
        {"#Title", {para("#Title")}},
        {"1. one\n2) two", {SessionMarkdownBlock::numbered(1, "one"), SessionMarkdownBlock::numbered(2, "two")}},
        {"1.one", {para("1.one")}},
        {"99999999999999999999. big", {SessionMarkdownBlock::numbered(1, "big")}},
        {"- item\n* item\n+ item", {bullet("item"), bullet("item"), bullet("item")}},
        {"---\n***\n___", {rule(), rule(), rule()}},
        {"+++", {para("+++")}},
        {"- - -", {bullet("- -")}},
        {"  - sub", {bullet("sub")}},
        {"one\ntwo", {para("one two")}},
        {"one\n\ntwo", {para("one"), para("two")}},
        {"a | b is not a table", {para("a | b is not a table")}},
        {"> a\n> > b", {quote({para("a"), quote({para("b")})})}},
        {"> quoted\nafter", {quote({para("quoted")}), para("after")}},
        {"> q\n\n> r", {quote({para("q")}), quote({para("r")})}},
        {">", {}},
        {"```\ncode\n```", {code("code")}},
        {"```\ncode\n```\n", {code("code")}},
        {"> ```\n> x\n> ```", {quote({code("x")})}},
        {"text\n```\nfn()\n```\nmore", {para("text"), code("fn()"), para("more")}},
        {"```\nnever closed", {para("``` never closed")}},
    };
    for (const Case& c : cases) {
        const auto got = D::parseMarkdownBlocks(QString::fromUtf8(c.text));
        EXPECT_TRUE(sameBlocks(got, c.blocks)) << c.text << " gave " << blocksDescribe(got);
    }
}

TEST(MarkdownBlocks, QuotesNestFourDeepThenStayText)
{
    // Five markers against a limit of four: the loop steps through three quotes, the check after
    // it finds the fourth, and the fifth marker stays in the text as `> deep`.
    const auto blocks = D::parseMarkdownBlocks(QStringLiteral("> > > > > deep"));
    ASSERT_EQ(blocks.size(), 1);
    const SessionMarkdownBlock* b = &blocks[0];
    for (int level = 1; level < 4; ++level) {
        ASSERT_EQ(b->kind, Kind::quote);
        ASSERT_EQ(b->children.size(), 1);
        b = &b->children[0];
    }
    ASSERT_EQ(b->kind, Kind::quote);
    ASSERT_EQ(b->children.size(), 1);
    EXPECT_EQ(b->children[0], para("> deep"));
}

TEST(MarkdownBlocks, PipeTableBecomesOneTableBlock)
{
    // A table needs no blank line around it: `Intro` stays a paragraph of its own, and `after`
    // ends the table because it has no pipe. The delimiter row appears neither in the rows nor in
    // the content.
    const auto blocks = D::parseMarkdownBlocks(QStringLiteral("Intro\n| a | b |\n|---|:---:|\n| 1 | 2 |\nafter"));
    ASSERT_EQ(blocks.size(), 3) << blocksDescribe(blocks);
    EXPECT_EQ(blocks[0], para("Intro"));
    ASSERT_EQ(blocks[1].kind, Kind::table);
    ASSERT_TRUE(blocks[1].table);
    EXPECT_EQ(blocks[1].table->headers, QStringList({"a", "b"}));
    EXPECT_EQ(blocks[1].table->rows, QList<QStringList>({{"1", "2"}}));
    EXPECT_EQ(blocks[1].content, QStringLiteral("a | b\n1 | 2"));
    EXPECT_EQ(blocks[2], para("after"));
}

TEST(MarkdownBlocks, PayloadsTakePartInEqualityAndSize)
{
    EXPECT_FALSE(SessionMarkdownBlock::heading(1, "x") == SessionMarkdownBlock::heading(2, "x"));
    EXPECT_FALSE(SessionMarkdownBlock::numbered(1, "x") == SessionMarkdownBlock::numbered(3, "x"));
    SessionMarkdownTable small{{"a"}, {}, {SessionMarkdownTable::Alignment::none}};
    SessionMarkdownTable other{{"a"}, {{"1"}}, {SessionMarkdownTable::Alignment::none}};
    auto t1 = SessionMarkdownBlock::tableBlock(small);
    auto t2 = SessionMarkdownBlock::tableBlock(other);
    // With equal content, only the table payload can make the two blocks differ.
    t2.content = t1.content; // same text, different table
    EXPECT_FALSE(t1 == t2);
    EXPECT_TRUE(t1 == SessionMarkdownBlock::tableBlock(small));
    SessionMarkdownTable big{{"a"}, QList<QStringList>(200, QStringList{QString(100, 'x')}), {}};
    // 200 rows of 100 characters at two bytes each are 40000 bytes, so the size must count the
    // cells and not just the block itself.
    EXPECT_GT(SessionMarkdownBlock::tableBlock(big).byteSize(), 200 * 100 * 2);
}

TEST(MarkdownBlocks, FencedCodeContent)
{
    // The fence is removed only when it encloses the whole trimmed text, and the code inside is
    // trimmed too, losing its indent. In the other two cases text stands before the fence, so the
    // backticks stay and only outer whitespace goes.
    EXPECT_EQ(D::fencedCodeContent(QStringLiteral("  ```\n  let x = 1\n```  \n")), QStringLiteral("let x = 1"));
    EXPECT_EQ(D::fencedCodeContent(QStringLiteral(" text ```x``` more ")), QStringLiteral("text ```x``` more"));
    EXPECT_EQ(D::fencedCodeContent(QStringLiteral("a\n```\nb\n```")), QStringLiteral("a\n```\nb\n```"));
}

TEST(MarkdownBlocks, CachedEntryKeysByFlagAndReparsesAfterClear)
{
    // The count of 2 below holds only if entries left by earlier tests are gone.
    ChatRenderCache::clear();
    const QString text = QStringLiteral("<p>Hello <b>world</b></p>");
    const auto asHtml = D::markdownBlocks(text, true);
    const auto asMarkdown = D::markdownBlocks(text, false);
    EXPECT_TRUE(sameBlocks(asHtml, {para("Hello **world**")})) << blocksDescribe(asHtml);
    EXPECT_TRUE(sameBlocks(asMarkdown, {para(text)}));
    // One text read under both flags makes two entries, so an HTML result is never handed out for
    // a markdown request.
    EXPECT_EQ(ChatRenderCache::blocksCount(), 2);
    ASSERT_TRUE(ChatRenderCache::cachedBlocks(text, true));
    EXPECT_TRUE(sameBlocks(*ChatRenderCache::cachedBlocks(text, true), asHtml));

    // A plain text asked for with html true is stored under the "1|" key.
    const QString plain = QStringLiteral("just *words*");
    // Called just to fill the cache, so the result is dropped.
    D::markdownBlocks(plain, true);
    EXPECT_TRUE(ChatRenderCache::cachedBlocks(plain, true));
    EXPECT_FALSE(ChatRenderCache::cachedBlocks(plain, false));

    ChatRenderCache::clear();
    // A lookup does not parse; the entry returns only through `markdownBlocks` on the next line.
    EXPECT_FALSE(ChatRenderCache::cachedBlocks(text, true));
    EXPECT_TRUE(sameBlocks(D::markdownBlocks(text, true), asHtml));
}

TEST(MarkdownBlocks, HtmlReplyThroughTheEntry)
{
    ChatRenderCache::clear();
    const auto blocks = D::markdownBlocks(QStringLiteral("[Thu 11:07]\n\n<h3>Report</h3><p>ok</p>"), true);
    // The prefix becomes a paragraph of its own with its brackets escaped, ahead of the blocks
    // made from the markup.
    EXPECT_TRUE(sameBlocks(blocks, {para("\\[Thu 11:07\\]"), SessionMarkdownBlock::heading(3, "Report"), para("ok")}))
        << blocksDescribe(blocks);
    // Not balanced or not a block start: the markdown parser reads them.
    EXPECT_TRUE(sameBlocks(D::markdownBlocks(QStringLiteral("<div><span>x</div>"), true), {para("<div><span>x</div>")}));
    EXPECT_TRUE(sameBlocks(D::markdownBlocks(QStringLiteral("<b>bold</b>"), true), {para("<b>bold</b>")}));
}

TEST(MarkdownTable, ParseCases)
{
    using A = SessionMarkdownTable::Alignment;
    // The span views the by-value parameter, which lives until the call returns.
    auto parse = [](QStringList lines) { return SessionMarkdownTable::parse(std::span<const QString>(lines)); };

    auto t = parse({"| a | b |", "|---|:---:|", "| 1 | 2 |"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table.headers, QStringList({"a", "b"}));
    EXPECT_EQ(t->table.alignments, QList<A>({A::none, A::center}));
    // Consumed lines include the header and the delimiter row: 1 + 1 + 1 data row.
    EXPECT_EQ(t->consumed, 3);

    t = parse({"a | b", "--- | ---"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table.rowCount(), 0);
    EXPECT_EQ(t->consumed, 2);

    // Refused in turn: only two dashes, a space inside a delimiter cell, three delimiter cells for
    // two headers, no pipe, no delimiter row, and no lines at all.
    for (const QStringList& bad : QList<QStringList>{{"|a|b|", "|--|--|"},
                                                       {"|a|b|", "|: ---|---|"},
                                                       {"|a|b|", "|---|---|---|"},
                                                       {"no pipe", "---"},
                                                       {"| a | b |"},
                                                       {}})
        EXPECT_FALSE(parse(bad)) << bad.join("/").toStdString();

    // Rows are fitted to the four headers: the fifth cell is dropped and the short row is filled
    // with empty strings. The blank line ends the table, so 4 lines are consumed and the later row
    // is left alone.
    t = parse({" \t| l | r | c | n |  ", "| :--- | ---: | :---: | --- |", "| 1 | 2 | 3 | 4 | 5 |", "| x |",
               "", "| later | row |"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table.alignments, QList<A>({A::left, A::right, A::center, A::none}));
    EXPECT_EQ(t->table.rows, QList<QStringList>({{"1", "2", "3", "4"}, {"x", "", "", ""}}));
    EXPECT_EQ(t->consumed, 4);

    // Only `\|` is unescaped, since there the backslash keeps the pipe from splitting the cell.
    // `\*` and a backslash at the end stay for whoever reads the cell text. The last line has no
    // pipe and is not consumed.
    t = parse({"a \\| b | c \\* d | e\\", "---|---|---", "plain line"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table.headers, QStringList({"a | b", "c \\* d", "e\\"}));
    EXPECT_EQ(t->consumed, 2);

    t = parse({"| a |", "| --- |"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table.columnCount(), 1);
    // A column index outside the table, below or above, gives `none`, so callers need no range
    // check.
    EXPECT_EQ(t->table.alignment(-1), A::none);
    EXPECT_EQ(t->table.alignment(1), A::none);

    const SessionMarkdownTable plain{{"A", "B"}, {{"1", "2"}, {"3", "4"}}, {}};
    EXPECT_EQ(plain.plainText(), QStringLiteral("A | B\n1 | 2\n3 | 4"));
}
