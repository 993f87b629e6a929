#include "TolvaneKit/models/chat/MessageCopyFormats.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(MessageCopyFormats, HtmlAndPlainTable)
{
    struct Case {
        const char* text;
        const char* html;
        const char* plain;
    };
    const QList<Case> cases{
        {"", "", ""},
        {"**a** & <b>", "<p><strong>a</strong> &amp; &lt;b&gt;</p>", "a & <b>"},
        {"1. one\n2. two\n- three", "<ol><li>one</li><li>two</li></ol>\n<ul><li>three</li></ul>",
         "1. one\n2. two\n\u2022 three"},
        {"say \"hi\" > 2", "<p>say &quot;hi&quot; &gt; 2</p>", "say \"hi\" > 2"},
        {"```\nif a < b && c\n**x**\n```", "<pre><code>if a &lt; b &amp;&amp; c\n**x**</code></pre>", "if a < b && c\n**x**"},
        {"*it* and 2*3*4", "<p><em>it</em> and 2*3*4</p>", "it and 2*3*4"},
        {"[site](https://ex.com/p) [t](file:///x)", "<p><a href=\"https://ex.com/p\">site</a> [t](file:///x)</p>",
         "site (https://ex.com/p) t (file:///x)"},
        {"`**a**`", "<p><code><strong>a</strong></code></p>", "a"},
        {"a\n\n---\n\nb", "<p>a</p>\n<hr>\n<p>b</p>", "a\n\nb"},
        {"# Top\n> quoted *x*", "<h1>Top</h1>\n<blockquote><p>quoted <em>x</em></p></blockquote>", "Top\nquoted x"},
        {"| A | B |\n|---|---|", "<table><tr><th>A</th><th>B</th></tr></table>", "A | B"},
        {"  \n  spaced  \n  ", "<p>spaced</p>", "spaced"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageCopyFormats::html(QString::fromUtf8(c.text)), QString::fromUtf8(c.html)) << c.text;
        EXPECT_EQ(MessageCopyFormats::plain(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain)) << c.text;
    }
}

TEST(MessageCopyFormats, HtmlRepliesKeepEscapesAndCode)
{
    // The HTML conversion writes "\\*" for a literal star and "\\" + LF for a
    // line break; the copy formats read them back.
    const QString reply = QStringLiteral("<p>a * b * c <i>em</i><br>next <code>**raw**</code></p>");
    EXPECT_EQ(MessageCopyFormats::html(reply),
              QStringLiteral("<p>a * b * c <em>em</em><br>next <code>**raw**</code></p>"));
    EXPECT_EQ(MessageCopyFormats::plain(reply), QStringLiteral("a * b * c em\nnext **raw**"));
    // The same star in a markdown message is an italic run.
    EXPECT_EQ(MessageCopyFormats::plain(QStringLiteral("a * b * c")), QStringLiteral("a  b  c"));
}

TEST(MessageCopyFormats, PlaceholdersDoNotCollideWithTheTextsOwnCharacters)
{
    // The text already holds the characters a code-span placeholder is made of.
    const QString own = QString(QChar(0xE000)) + QStringLiteral("0") + QChar(0xE001);
    const QString reply = QStringLiteral("<p>") + own + QStringLiteral(" <code>x</code></p>");
    EXPECT_EQ(MessageCopyFormats::plain(reply), own + QStringLiteral(" x"));
    EXPECT_EQ(MessageCopyFormats::html(reply), QStringLiteral("<p>") + own + QStringLiteral(" <code>x</code></p>"));
}

TEST(MessageCopyFormats, HeadingLevelsClampAndPayloadWrites)
{
    EXPECT_EQ(MessageCopyFormats::html(QStringLiteral("###### six")), QStringLiteral("<h6>six</h6>"));
    const QList<SessionMarkdownBlock> odd{SessionMarkdownBlock::heading(9, "nine"), SessionMarkdownBlock::heading(0, "zero"),
                                          SessionMarkdownBlock::numbered(7, "seven")};
    EXPECT_EQ(MessageCopyFormats::htmlOf(odd, false), QStringLiteral("<h6>nine</h6>\n<h1>zero</h1>\n<ol><li>seven</li></ol>"));
    EXPECT_EQ(MessageCopyFormats::plainOf(odd, false), QStringLiteral("nine\nzero\n7. seven"));
    SessionConversationEvent event;
    EXPECT_EQ(MessageCopyPayload::fromEvent(event).text, QString());
    event.content = QStringLiteral("hello");
    const MessageCopyPayload payload = MessageCopyPayload::fromEvent(event);
    QString written;
    EXPECT_TRUE(payload.write([&](const QString& t) {
        written = t;
        return true;
    }));
    EXPECT_EQ(written, QStringLiteral("hello"));
    EXPECT_FALSE(payload.write([](const QString&) { return false; }));
    EXPECT_EQ(payload, MessageCopyPayload(QStringLiteral("hello")));
}
