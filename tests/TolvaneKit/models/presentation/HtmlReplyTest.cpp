/*
 * Checks the path of an HTML reply from raw text to display blocks. `SessionHtmlReply::split`
 * decides whether a message counts as HTML and separates a short text prefix from the markup,
 * `SessionHtmlTree::parse` turns markup into nodes, and `SessionHtmlBlocks::blocks` turns prefix
 * and markup into the block type that markdown uses too. Most cases sit in tables of input and
 * expected result. The tree tests compare a compact string made by `describe`, and the fixture
 * test runs the split and the conversion one after the other.
 */
#include "TolvaneKit/models/presentation/SessionHtmlBlocks.h"
#include "TolvaneKit/models/presentation/SessionHtmlReply.h"
#include "TolvaneKit/models/presentation/SessionHtmlTree.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Kind = SessionMarkdownBlock::Kind;
using Node = SessionHtmlNode;

namespace {

// Writes a tree as one string, recursing into children: text stands in quotes and an element is
// its name, its attributes and its children in parentheses. `<p>a<p>b` thus reads `p('a')p('b')`.
// Neighbouring text nodes stay apart, as in `'x''y'`, so the parser tests also fix where text is
// broken up.
std::string describe(const QList<Node>& nodes)
{
    std::string out;
    for (const Node& n : nodes) {
        if (!n.isElement()) {
            out += "'" + n.text.toStdString() + "'";
            continue;
        }
        out += n.name.toStdString();
        for (auto it = n.attributes.cbegin(); it != n.attributes.cend(); ++it)
            out += " " + it.key().toStdString() + "=" + it.value().toStdString();
        out += "(" + describe(n.children) + ")";
    }
    return out;
}

// Used for failure messages only. Each block reads `[kind:value@depth:content]`, with the kind as
// its enum number.
std::string describe(const QList<SessionMarkdownBlock>& blocks)
{
    std::string out;
    for (const auto& b : blocks)
        out += "[" + std::to_string(int(b.kind)) + ":" + std::to_string(b.value) + "@" + std::to_string(b.depth) + ":" +
               b.content.toStdString() + "]";
    return out;
}

SessionMarkdownBlock block(Kind kind, const QString& content, int depth = 0)
{
    return SessionMarkdownBlock::simple(kind, content, depth);
}

} // namespace

// An expected `nullopt` means that the text is not taken as an HTML reply.
TEST(HtmlReply, SplitTable)
{
    struct Case {
        const char* text;
        std::optional<SessionHtmlReply::Split> split;
    };
    using S = SessionHtmlReply::Split;
    // The markup must start with a block tag and be balanced, which is why `<b>bold</b>` and the
    // unclosed span are refused. A prefix needs a blank line after it, may hold three lines but
    // not four, and may not contain a tag itself. An accepted prefix is trimmed and its CRLF
    // becomes a plain line feed.
    const QList<Case> cases{
        {"Hello", std::nullopt},
        {"a < b", std::nullopt},
        {"<!DOCTYPE html><html><body><p>x", S{std::nullopt, "<!DOCTYPE html><html><body><p>x"}},
        {"  <P CLASS=\"x\">Hi</P>\n", S{std::nullopt, "<P CLASS=\"x\">Hi</P>"}},
        {"<p>One<p>Two", S{std::nullopt, "<p>One<p>Two"}},
        {"<div><span>x</div>", std::nullopt},
        {"<ul><li>a<li>b</ul>", S{std::nullopt, "<ul><li>a<li>b</ul>"}},
        {"<b>bold</b>", std::nullopt},
        {"[Thu 11:07]\n\n<h3>Report</h3><p>ok</p>", S{"[Thu 11:07]", "<h3>Report</h3><p>ok</p>"}},
        {"one\ntwo\nthree\nfour\n\n<p>x</p>", std::nullopt},
        {"  one\r\ntwo\nthree\n \n<p>x</p>", S{"one\ntwo\nthree", "<p>x</p>"}},
        {"stamp\n\n<div><span>x</div>", std::nullopt},
        {"stamp\n\n<!doctype html><p>open", S{"stamp", "<!doctype html><p>open"}},
        {"stamp\n<p>x</p>", std::nullopt},
        {"a <b> line\n\n<p>x</p>", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = SessionHtmlReply::split(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.split) << c.text;
    }
}

TEST(HtmlReply, BalancedTable)
{
    // Void tags need no close and a stray `</br>` does no harm, while `li` and `td` may stay open.
    // A closing tag inside a comment does not count, so that `div` is closed by the later one, but
    // a comment without an end makes the text unbalanced.
    const QList<std::pair<const char*, bool>> cases{
        {"<p>a<br>b</p>", true},
        {"<p>a<br/>b</p>", true},
        {"<p>x</br></p>", true},
        {"<div><span>x</div>", false},
        {"<ul><li>a<li>b</ul>", true},
        {"<div><!-- </div> --></div>", true},
        {"<div><!-- never closed", false},
        {"<div a-=1></div>", true},
        {"<my-tag>x</my-tag>", true},
        {"<div>x</span></div>", false},
        {"<div><x/></div>", true},
        {"<table><tr><td>1<td>2</table>", true},
        {"<div>", false},
        {"</p>", false},
        {"<div title=\"a>b\">", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SessionHtmlReply::balanced(QString::fromUtf8(text)), expected) << text;
}

TEST(HtmlReply, TablesAndFixture)
{
    // The sizes pin the tag tables: adding or removing a tag fails here until the number is
    // changed as well.
    EXPECT_EQ(SessionHtmlReply::voidTags().size(), 12);
    EXPECT_EQ(SessionHtmlReply::optionalClose().size(), 12);
    EXPECT_EQ(SessionHtmlTree::droppedTags().size(), 21);
    EXPECT_EQ(SessionHtmlTree::rawTextTags().size(), 7);
    EXPECT_FALSE(SessionHtmlReplyFixture::enabled());
    const auto split = SessionHtmlReply::split(SessionHtmlReplyFixture::message());
    // The split must be present before its members are read below; with an assertion the test ends
    // here instead.
    ASSERT_TRUE(split);
    EXPECT_EQ(split->prefix, QStringLiteral("[Thu 11:07]"));
    const auto blocks = SessionHtmlBlocks::blocks(split->prefix, split->html);
    QList<Kind> kinds;
    for (const auto& b : blocks) kinds << b.kind;
    EXPECT_EQ(kinds, QList<Kind>({Kind::paragraph, Kind::heading, Kind::paragraph, Kind::bullet, Kind::bullet,
                                  Kind::numbered, Kind::numbered, Kind::table, Kind::code, Kind::paragraph}))
        << describe(blocks);
    // This phrase must not reach the content of any block.
    for (const auto& b : blocks) EXPECT_FALSE(b.content.contains(QStringLiteral("never shown")));
}

TEST(HtmlTree, ParseTable)
{
    // Numeric references are decoded only for valid characters: `&#65;` gives A, but 0, a
    // surrogate and a value above 0x10FFFF stay as written. Named ones are case-sensitive, so
    // `&AMP;` stays too. A new `li` closes the open one in its own list, yet one in a nested `ul`
    // leaves the outer item open. A script without an end swallows the rest of the text. Attribute
    // names are lowercased and the first duplicate wins, so `Id=a id=b` gives `id=a`.
    const QList<std::pair<const char*, const char*>> cases{
        {"", ""},
        {"plain", "'plain'"},
        {"a &amp; b", "'a & b'"},
        {"&AMP; &#65;&#x42;&#X43;", "'&AMP; ABC'"},
        {"&#0;&#xD800;&#x110000;&#;&#x;&unknown;& &abcdefghijkl;", "'&#0;&#xD800;&#x110000;&#;&#x;&unknown;& &abcdefghijkl;'"},
        {"<p>a<p>b", "p('a')p('b')"},
        {"<ul><li>a<li>b</ul>", "ul(li('a')li('b'))"},
        {"<table><tr><td>1<td>2<tr><td>3", "table(tr(td('1')td('2'))tr(td('3')))"},
        {"<ul><li>a<ul><li>b</ul></ul>", "ul(li('a'ul(li('b'))))"},
        {"<p>x<div>y", "p('x')div('y')"},
        {"<li>x<div>y", "li('x'div('y'))"},
        {"<b>x</i>y</b>", "b('x''y')"},
        {"</div>text", "'text'"},
        {"<div><span>x</div>y", "div(span('x'))'y'"},
        {"<script>if (a<b) run()</script>after", "'after'"},
        {"<SCRIPT>x</Script>after", "'after'"},
        {"before<script>never closed", "'before'"},
        {"<!-- note -->x", "'x'"},
        {"x<!-- never closed", "'x'"},
        {"<!DOCTYPE html><p>x</p>", "p('x')"},
        {"a < b", "'a < b'"},
        {"a <3 b", "'a <3 b'"},
        {"</ p>", "'</ p>'"},
        {"<a title=\"x>y\">t</a>", "a title=x>y('t')"},
        {"<a title=\"never>t", "'<a title=\"never>t'"},
        {"<img src=x><br/><p/>", "img src=x()br()p()"},
        {"<input DISABLED Id=a id=b>", "input disabled= id=a()"},
        {"<i title='a &lt; b'>", "i title=a < b()"},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(describe(SessionHtmlTree::parse(QString::fromUtf8(html))), expected) << html;
    // The result is the no-break space U+00A0, not an ordinary space.
    EXPECT_EQ(SessionHtmlTree::decodeEntities(QStringLiteral("&nbsp;")), QString(QChar(0xA0)));
}

TEST(HtmlTree, SeventyNestedDivsStopAtSixtyFour)
{
    QString html;
    // More divs than the limit allows. The surplus tags must add no further level, while the text
    // after them still lands in the deepest div that was kept.
    for (int i = 0; i < 70; ++i) html += QStringLiteral("<div>");
    html += QStringLiteral("deep");
    auto nodes = SessionHtmlTree::parse(html);
    int depth = 0;
    const Node* node = nodes.isEmpty() ? nullptr : &nodes[0];
    while (node && node->isElement()) {
        ++depth;
        // Exactly one child per level proves a single chain, and it makes the access to
        // `children[0]` valid.
        ASSERT_EQ(node->children.size(), 1);
        node = &node->children[0];
    }
    EXPECT_EQ(depth, SessionHtmlTree::maxOpenElements);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text, QStringLiteral("deep"));
}

TEST(HtmlBlocks, ConversionTable)
{
    using B = SessionMarkdownBlock;
    struct Case {
        // A `{}` in the table means no prefix at all.
        std::optional<QString> prefix;
        const char* html;
        QList<B> blocks;
    };
    // Text is escaped so that it cannot turn into markdown: `- item` becomes `\- item`. List
    // starts are clamped, -2 to 0 and 5000000 to 1000000, and an unreadable one counts as 1. A
    // second paragraph in a list item becomes a paragraph one level deeper. Code holding a
    // backtick gets a double fence, and blank inline code vanishes. The https links survive with
    // spaces percent-encoded, whereas `javascript:` and relative ones leave just their text.
    const QList<Case> cases{
        {"[Thu 11:07]", "<p>Hi</p>", {block(Kind::paragraph, "\\[Thu 11:07\\]"), block(Kind::paragraph, "Hi")}},
        {"line one\nline two", "", {block(Kind::paragraph, "line one\\\nline two")}},
        {{}, "<p>Hello <b>world</b></p>", {block(Kind::paragraph, "Hello **world**")}},
        {{}, "x<b> world </b>y", {block(Kind::paragraph, "x **world** y")}},
        {{}, "Text<p>para</p>more", {block(Kind::paragraph, "Text"), block(Kind::paragraph, "para"), block(Kind::paragraph, "more")}},
        {{}, "<p>- item</p><p>1. first</p><p>a*b_c</p>",
         {block(Kind::paragraph, "\\- item"), block(Kind::paragraph, "1\\. first"), block(Kind::paragraph, "a\\*b\\_c")}},
        {{}, "<h2> Title </h2><h2></h2><h7>x</h7>", {B::heading(2, "Title"), block(Kind::paragraph, "x")}},
        {{}, "<ul><li>a</li><li>b</li></ul>", {block(Kind::bullet, "a"), block(Kind::bullet, "b")}},
        {{}, "<ol start=\"3\"><li>a<li>b</ol>", {B::numbered(3, "a"), B::numbered(4, "b")}},
        {{}, "<ol start=-2><li>a</ol><ol start=abc><li>b</ol><ol start=5000000><li>c</ol>",
         {B::numbered(0, "a"), B::numbered(1, "b"), B::numbered(1000000, "c")}},
        {{}, "<ul><li>Fix<ol><li>One</li></ol></li></ul>", {block(Kind::bullet, "Fix"), B::numbered(1, "One", 1)}},
        {{}, "<ul><li><p>a</p><p>b</p></li><li><ul><li>n</ul></li></ul>",
         {block(Kind::bullet, "a"), block(Kind::paragraph, "b", 1), block(Kind::bullet, ""), block(Kind::bullet, "n", 1)}},
        {{}, "<pre><code>\nline 1\nline &lt;2&gt;\n\n</code></pre><pre></pre>",
         {block(Kind::code, "line 1\nline <2>"), block(Kind::code, "")}},
        {{}, "<p><code>a`b</code> <code>x<br>y</code> <code> </code></p>", {block(Kind::paragraph, "`` a`b `` `x y`")}},
        {{}, "<p><a href=\"https://ex.com/a b\">site</a> <a href=\"HTTPS://x.io\">X</a> <a href=\"javascript:run()\">js</a> "
             "<a href=\"/rel\">rel</a><a href=\"https://x\"><img src=y></a></p>",
         {block(Kind::paragraph, "[site](https://ex.com/a%20b) [X](HTTPS://x.io) js rel")}},
        {{}, "<blockquote><p>q1</p><p>q2</p><ul><li>i</ul></blockquote>",
         {block(Kind::quote, "q1"), block(Kind::quote, "q2"), block(Kind::bullet, "i")}},
        {{}, "<p>a</p><hr><p>b</p>", {block(Kind::paragraph, "a"), block(Kind::rule, ""), block(Kind::paragraph, "b")}},
        {{}, "<script>x</script><form><p>x</p></form><p><img src=x></p>", {}},
        {{}, "<p>a</p>\n   \n<p>b</p>", {block(Kind::paragraph, "a"), block(Kind::paragraph, "b")}},
        {{}, "<p>escaped \\* and <br>break</p>", {block(Kind::paragraph, "escaped \\\\\\* and \\\nbreak")}},
    };
    for (const Case& c : cases) {
        const auto got = SessionHtmlBlocks::blocks(c.prefix, QString::fromUtf8(c.html));
        EXPECT_TRUE(sameBlocks(got, c.blocks)) << c.html << " gave " << describe(got);
    }
}

TEST(HtmlBlocks, Tables)
{
    // The body row has one cell for two headers, so it is padded with an empty string, which also
    // explains the trailing separator in `1 | `. A table with nothing but a caption gives no
    // block.
    auto blocks = SessionHtmlBlocks::blocks(std::nullopt, QStringLiteral("<table><tr><th>A</th><th>B</th></tr>"
                                                                         "<tbody><tr><td>1</td></tr></tbody></table>"));
    ASSERT_EQ(blocks.size(), 1);
    ASSERT_TRUE(blocks[0].table);
    EXPECT_EQ(blocks[0].table->headers, QStringList({"A", "B"}));
    EXPECT_EQ(blocks[0].table->rows, QList<QStringList>({{"1", ""}}));
    EXPECT_EQ(blocks[0].content, QStringLiteral("A | B\n1 | "));
    EXPECT_TRUE(SessionHtmlBlocks::blocks(std::nullopt, QStringLiteral("<table><caption>c</caption></table>")).isEmpty());
}
