// What one terminal cell holds beyond one code point (combining marks and
// emoji sequences), and hyperlinks the program marks around its text.
#include "TolvaneKit/models/terminal/TerminalScreen.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct LinkScreen {
    explicit LinkScreen(int rows = 6, int columns = 20)
        : scrollback(std::make_shared<TerminalScrollback>()), screen(rows, columns, scrollback)
    {
    }
    TerminalFramePtr feed(const QByteArray& bytes)
    {
        screen.feed(bytes);
        if (TerminalFramePtr frame = screen.takeFrame()) return frame;
        return screen.lastFrame();
    }
    /// Feeds the bytes one at a time, as a program's output cut anywhere.
    TerminalFramePtr feedBytewise(const QByteArray& bytes)
    {
        for (const char byte : bytes) screen.feed(&byte, 1);
        return feed(QByteArray());
    }
    std::shared_ptr<TerminalScrollback> scrollback;
    TerminalScreen screen;
};

const TerminalLine& lineOf(const TerminalFramePtr& frame, int row)
{
    return *frame->lines[static_cast<std::size_t>(row)];
}

/// Each cell of columns [0, width) as text, "" for cells covered by the one before.
QStringList cellTexts(const TerminalLine& line, int width)
{
    QStringList out;
    for (int column = 0; column < width; ++column) {
        const bool covered = column < int(line.cells.size()) && line.cells[std::size_t(column)] == TerminalLine::wideContinuation;
        out.append(covered ? QString() : line.text(column, column + 1));
    }
    return out;
}

TEST(TerminalClusters, ASequenceThatMakesOneCharacterIsDrawnInOneCell)
{
    struct Case {
        const char* name;
        QString sequence;
        int width; ///< the columns the program's cursor moved over
    };
    const QString woman = QString::fromUcs4(U"\U0001F469");
    const QString laptop = QString::fromUcs4(U"\U0001F4BB");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const Case cases[] = {
        {"decomposed acute accent", QStringLiteral("e\u0301"), 1},
        {"two marks on one letter", QStringLiteral("a\u0308\u0304"), 1},
        {"emoji with a zero-width joiner", woman + QChar(0x200D) + laptop, 4},
        {"three people joined", family, 6},
        {"flag of two regional indicators", QString::fromUcs4(U"\U0001F1EB\U0001F1F7"), 2},
        {"emoji with a skin tone", QString::fromUcs4(U"\U0001F44D\U0001F3FD"), 4},
        {"emoji presentation selector", QStringLiteral("\u2764\uFE0F"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkScreen s;
        const TerminalFramePtr frame = s.feed("[" + c.sequence.toUtf8() + "]x");
        const TerminalLine& line = lineOf(frame, 0);
        QStringList expected{QStringLiteral("[") , c.sequence};
        for (int i = 1; i < c.width; ++i) expected.append(QString());
        expected << QStringLiteral("]") << QStringLiteral("x");
        EXPECT_EQ(cellTexts(line, c.width + 3), expected);
        EXPECT_EQ(line.text(), "[" + c.sequence + "]x");
        // The program's cursor and the drawn cells agree on where "x" went.
        EXPECT_EQ(frame->cursorColumn, c.width + 3);
    }
}

TEST(TerminalClusters, NeighboursStaySeparateAndClustersSurviveTheScrollback)
{
    LinkScreen s(2, 20);
    const QString ri = QString::fromUcs4(U"\U0001F1EB");
    const QString ri2 = QString::fromUcs4(U"\U0001F1F7");
    // Three regional indicators make one flag and one lone letter; two
    // emoji without a joiner stay two.
    const QString text = ri + ri2 + ri + QString::fromUcs4(U"\U0001F600\U0001F600") + QStringLiteral("e\u0301");
    TerminalFramePtr frame = s.feed(text.toUtf8());
    QStringList expected{ri + ri2, QString(), ri, QString::fromUcs4(U"\U0001F600"), QString(),
                         QString::fromUcs4(U"\U0001F600"), QString(), QStringLiteral("e\u0301")};
    EXPECT_EQ(cellTexts(lineOf(frame, 0), 8), expected);

    // Scrolled into the scrollback and back: the cells are the same.
    frame = s.feed("\r\n\r\n\r\n");
    ASSERT_EQ(s.scrollback->size(), 2);
    EXPECT_EQ(cellTexts(*s.scrollback->line(0), 8), expected);
    s.screen.resize(6, 20);
    frame = s.feed(QByteArray());
    EXPECT_EQ(cellTexts(lineOf(frame, 0), 8), expected);
}

TEST(TerminalLinks, AnOsc8LinkCoversTheTextBetweenItsMarks)
{
    struct Case {
        const char* name;
        QByteArray output;
        int row;
        int start;
        int length;
        QString url;
    };
    const Case cases[] = {
        {"ended by ST", "see \x1b]8;;https://example.com/a\x1b\\the docs\x1b]8;;\x1b\\ now", 0, 4, 8, "https://example.com/a"},
        {"ended by BEL, with parameters", "\x1b]8;id=7;mailto:me@example.com\amail\x1b]8;;\a", 0, 0, 4, "mailto:me@example.com"},
        {"a URL with semicolons", "\x1b]8;;http://h/p;q=1\x1b\\x\x1b]8;;\x1b\\", 0, 0, 1, "http://h/p;q=1"},
        {"on a later row", "one\r\n  \x1b]8;;https://b\x1b\\two\x1b]8;;\x1b\\", 1, 2, 3, "https://b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(bytewise ? "one byte at a time" : "one chunk");
            LinkScreen s;
            const TerminalFramePtr frame = bytewise ? s.feedBytewise(c.output) : s.feed(c.output);
            const TerminalLine& line = lineOf(frame, c.row);
            ASSERT_EQ(line.links.size(), 1u);
            EXPECT_EQ(line.links[0], (TerminalLink{std::uint16_t(c.start), std::uint16_t(c.length), c.url}));
            EXPECT_EQ(line.linkAt(c.start + c.length - 1), c.url);
            EXPECT_TRUE(line.linkAt(c.start + c.length).isEmpty());
            EXPECT_TRUE(line.linkAt(c.start - 1).isEmpty());
            // No escape sequence leaked into the text.
            EXPECT_FALSE(line.text().contains(QChar(0x1B)));
            EXPECT_FALSE(line.text().contains(QLatin1String("8;")));
        }
    }
}

TEST(TerminalLinks, LinksWrapFollowTheScrollbackAndGoWhenWrittenOver)
{
    LinkScreen s(3, 10);
    // Wrapping over the line end: two pieces of one link.
    TerminalFramePtr frame = s.feed("abcdef\x1b]8;;https://w\x1b\\ghijklm\x1b]8;;\x1b\\");
    EXPECT_EQ(lineOf(frame, 0).links, (std::vector<TerminalLink>{{6, 4, "https://w"}}));
    EXPECT_EQ(lineOf(frame, 1).links, (std::vector<TerminalLink>{{0, 3, "https://w"}}));

    // Scrolled off the top: the scrollback's lines keep their links.
    frame = s.feed("\r\n\r\n\r\n");
    ASSERT_EQ(s.scrollback->size(), 2);
    EXPECT_EQ(s.scrollback->line(0)->linkAt(7), "https://w");
    EXPECT_EQ(s.scrollback->line(1)->linkAt(1), "https://w");

    // A link on screen written over by other text is gone.
    LinkScreen over(3, 20);
    frame = over.feed("\x1b]8;;https://gone\x1b\\linked\x1b]8;;\x1b\\");
    ASSERT_EQ(lineOf(frame, 0).linkAt(0), "https://gone");
    frame = over.feed("\rplain!");
    EXPECT_TRUE(lineOf(frame, 0).links.empty());
    // Cleared and reset screens keep none.
    frame = over.feed("\x1b]8;;https://a\x1b\\x\x1b]8;;\x1b\\\x1b[2J\x1b[Hx");
    EXPECT_TRUE(lineOf(frame, 0).links.empty());
}

TEST(TerminalLinks, BadAddressesAndTheProgramsClipboardAreIgnored)
{
    LinkScreen s(4, 40);
    // A control character in the address, an address past 2,048 bytes and an
    // unclosed command over 8 KB: no link, and the text still shows.
    const QByteArray longUrl = "https://x/" + QByteArray(3000, 'a');
    TerminalFramePtr frame = s.feed("\x1b]8;;https://x/\x01y\x1b\\a\x1b]8;;\x1b\\ \x1b]8;;" + longUrl + "\x1b\\b\x1b]8;;\x1b\\");
    EXPECT_TRUE(lineOf(frame, 0).links.empty());
    EXPECT_EQ(lineOf(frame, 0).text(), "a b");
    frame = s.feed("\r\n\x1b]2;" + QByteArray(9000, 't') + "\a" "after");
    EXPECT_EQ(lineOf(frame, 1).text(), "after");

    // The program may neither write nor read the clipboard: a read is not answered.
    s.screen.takeOutput();
    frame = s.feed("\r\n\x1b]52;c;?\x07\x1b]52;c;aGVsbG8=\x1b\\shown");
    EXPECT_EQ(s.screen.takeOutput(), QByteArray());
    EXPECT_EQ(lineOf(frame, 2).text(), "shown");

    // A title cut into pieces still arrives whole.
    s.feedBytewise("\x1b]2;a title in pieces\x07");
    EXPECT_EQ(s.screen.title(), "a title in pieces");
}

} // namespace
} // namespace tolvane
