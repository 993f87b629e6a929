// The terminal state machine: text and colours, scrollback, the alternate
// screen, replies and input bytes for the program, damage, and hostile output.
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/models/terminal/TerminalScreen.h"
#include "TolvaneKit/models/terminal/TerminalSelection.h"
#include "TolvaneKit/models/terminal/TerminalVTermCells.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSize>
#include <QtTest/QSignalSpy>

#include <cstring>
#include <random>

#include <unistd.h>

namespace tolvane {
namespace {

// The row is not range-checked, so it must lie within the frame. The text carries no padding up to
// the screen width, which is why the tests can compare it with bare strings.
QString rowText(const TerminalFramePtr& frame, int row)
{
    return frame->lines[static_cast<std::size_t>(row)]->text();
}

// Pairs a screen with the scrollback it pushes lines into, so a test can look at both after the
// same bytes.
struct Screen {
    explicit Screen(int rows = 24, int columns = 80, int capacity = TerminalScrollback::defaultCapacity)
        : scrollback(std::make_shared<TerminalScrollback>(capacity)), screen(rows, columns, scrollback)
    {
    }
    TerminalFramePtr feed(const QByteArray& bytes)
    {
        screen.feed(bytes);
        // takeFrame() gives null when nothing has changed since the last one taken. Falling back
        // to lastFrame() lets a test look at the screen even after bytes that changed nothing.
        if (TerminalFramePtr frame = screen.takeFrame()) return frame;
        return screen.lastFrame();
    }
    // Must stay declared before screen: members are initialised in declaration order, and screen
    // is built from this pointer.
    std::shared_ptr<TerminalScrollback> scrollback;
    TerminalScreen screen;
};

// Resident size of this process, from the second field of statm, which counts pages and so is
// multiplied by the page size. Gives 0 where the file can't be opened or has too few fields.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

TEST(TerminalScreen, TextAndColoursLandInRuns)
{
    Screen s;
    // Columns: "ab" is 0 and 1, "red" 2 to 4, " plain " 5 to 11 and "rgb" 12 to 14, so the cursor
    // ends at 15. The direct colour 10;20;30 is 0x0A141E.
    const TerminalFramePtr frame = s.feed("ab\x1b[31mred\x1b[0m plain \x1b[1;38;2;10;20;30mrgb\x1b[0m");
    EXPECT_EQ(rowText(frame, 0), "abred plain rgb");
    const TerminalLine& line = *frame->lines[0];
    EXPECT_EQ(line.styleAt(0).foreground.kind, TerminalColor::Kind::defaultColor);
    for (int column = 2; column < 5; ++column) EXPECT_EQ(line.styleAt(column).foreground, TerminalColor::indexed(1));
    EXPECT_EQ(line.styleAt(5).foreground.kind, TerminalColor::Kind::defaultColor);
    EXPECT_EQ(line.styleAt(12).foreground, TerminalColor::rgb(0x0A141E));
    EXPECT_TRUE(line.styleAt(12).style & TerminalStyle::bold);
    EXPECT_EQ(frame->cursorRow, 0);
    EXPECT_EQ(frame->cursorColumn, 15);
}

/// A row of libvterm cells in stretches of one look each, as colourful
/// output makes them: default, indexed and direct colours, every style bit,
/// blanks with and without a background, now and then a combining mark.
std::vector<VTermScreenCell> randomCells(std::mt19937& random, int columns, bool withMarks)
{
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns));
    // Gives 0 to n - 1; n must be above zero.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Of defaultWeight + 2 equally likely kinds, one is indexed, one is direct and the rest are
    // default. A weight of 2 makes half the colours default, a weight of 6 three quarters.
    const auto colour = [&](bool foreground, int defaultWeight) {
        VTermColor c;
        const int kind = pick(defaultWeight + 2);
        if (kind == 0) {
            vterm_color_indexed(&c, static_cast<uint8_t>(pick(256)));
        } else if (kind == 1) {
            vterm_color_rgb(&c, static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
        } else {
            // A default colour still holds a palette index; the flag added to its type is what
            // marks it as default. A reader therefore has to test for default before testing for
            // indexed.
            vterm_color_indexed(&c, foreground ? 7 : 0);
            c.type = static_cast<uint8_t>(c.type | (foreground ? VTERM_COLOR_DEFAULT_FG : VTERM_COLOR_DEFAULT_BG));
        }
        return c;
    };
    int column = 0;
    while (column < columns) {
        VTermScreenCell look;
        // Zeroing also leaves chars[1] at 0, which is how a cell without a combining mark is
        // recognised later.
        std::memset(&look, 0, sizeof look);
        look.width = 1;
        look.attrs.bold = pick(3) == 0;
        look.attrs.italic = pick(4) == 0;
        // Gives 1 to 3 when underlined, since libvterm tells several kinds of underline apart.
        look.attrs.underline = pick(5) == 0 ? 1 + pick(3) : 0;
        look.attrs.reverse = pick(8) == 0;
        look.attrs.strike = pick(8) == 0;
        look.attrs.blink = pick(9) == 0;
        look.fg = colour(true, 2);
        look.bg = colour(false, 6);
        const int blanks = pick(4); // 0: letters, 1: spaces, 2: empty cells, 3: mixed
        // One look covers 1 to 24 cells, cut short at the right edge. Neighbouring stretches may
        // by chance look alike.
        for (int n = 1 + pick(24); n > 0 && column < columns; --n, ++column) {
            VTermScreenCell& cell = cells[static_cast<std::size_t>(column)];
            cell = look;
            const int what = blanks == 3 ? pick(3) : blanks;
            // An empty cell holds 0 and a typed space holds U' '. Both look blank, but they are
            // different contents and the compact line has to keep them apart.
            cell.chars[0] = what == 0 ? static_cast<uint32_t>('a' + pick(26)) : what == 1 ? U' ' : 0;
            if (withMarks && what == 0 && pick(12) == 0) cell.chars[1] = 0x0301;
        }
    }
    return cells;
}

// Works out a cell's look separately from TerminalVTermCells, so the test doesn't check the
// conversion against itself. Only the colours and style are filled in, so callers compare those
// three fields and not the whole run.
TerminalRun expectedLook(const VTermScreenCell& cell)
{
    const auto convert = [](const VTermColor& c, bool foreground) {
        // Default comes first because a default colour also passes the indexed test; in the other
        // order it would turn into palette entry 7 or 0.
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return TerminalColor{};
        if (VTERM_COLOR_IS_INDEXED(&c)) return TerminalColor::indexed(c.indexed.idx);
        return TerminalColor::rgb((std::uint32_t(c.rgb.red) << 16) | (std::uint32_t(c.rgb.green) << 8) | c.rgb.blue);
    };
    TerminalRun run;
    run.foreground = convert(cell.fg, true);
    run.background = convert(cell.bg, false);
    // The three underline kinds all become the one underline bit.
    run.style = static_cast<std::uint16_t>((cell.attrs.bold ? TerminalStyle::bold : 0) |
                                           (cell.attrs.italic ? TerminalStyle::italic : 0) |
                                           (cell.attrs.underline ? TerminalStyle::underline : 0) |
                                           (cell.attrs.reverse ? TerminalStyle::reverse : 0) |
                                           (cell.attrs.strike ? TerminalStyle::strike : 0) |
                                           (cell.attrs.blink ? TerminalStyle::blink : 0));
    return run;
}

TEST(TerminalScreen, CompactLinesKeepEveryCellsCharacterAndLook)
{
    // Each cell compared on its own against libvterm's: what a view draws
    // from the compact line is what the cells held, for every kept column,
    // and the cells after the last one that shows are left out.
    std::mt19937 random(54);
    // The fixed seed gives the same rows on each run of a build, so the traced trial number is
    // enough to find a failing row again.
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        // Every fifth trial is a narrow row of 1 to 9 columns, often a single stretch; the others
        // are 200 wide. Every third trial has combining marks.
        const int columns = trial % 5 == 0 ? 1 + static_cast<int>(random() % 9) : 200;
        const std::vector<VTermScreenCell> cells = randomCells(random, columns, trial % 3 == 0);
        const std::shared_ptr<TerminalLine> line = TerminalVTermCells::compactLine(cells.data(), columns);
        int used = 0;
        for (int column = 0; column < columns; ++column) {
            const VTermScreenCell& cell = cells[static_cast<std::size_t>(column)];
            const TerminalRun look = expectedLook(cell);
            // A blank counts as showing only through its background or reverse video. Bold,
            // underline, strike or a foreground colour on a trailing blank doesn't keep it.
            const bool shows = (cell.chars[0] != 0 && cell.chars[0] != U' ') ||
                               look.background.kind != TerminalColor::Kind::defaultColor ||
                               (look.style & TerminalStyle::reverse);
            // One past the last cell that shows, so blanks before it are kept. A letter, a blank
            // with a coloured background and then plain blanks give 2; a row of plain blanks gives
            // 0.
            if (shows) used = column + 1;
        }
        // The line remembers the full row width although its cells stop at the last one that
        // shows. Both checks are assertions because the loop below indexes the cells up to used.
        ASSERT_EQ(line->width, columns);
        ASSERT_EQ(static_cast<int>(line->cells.size()), used);
        for (int column = 0; column < used; ++column) {
            const VTermScreenCell& cell = cells[static_cast<std::size_t>(column)];
            EXPECT_EQ(line->cells[static_cast<std::size_t>(column)], cell.chars[0]) << "column " << column;
            const TerminalRun look = expectedLook(cell);
            const TerminalRun drawn = line->styleAt(column);
            EXPECT_TRUE(drawn.foreground == look.foreground && drawn.background == look.background &&
                        drawn.style == look.style)
                << "column " << column;
            // Null stands for no marks, so it is compared as an empty string.
            const std::u32string* marks = line->marksAt(column);
            EXPECT_EQ(marks ? *marks : std::u32string(), cell.chars[1] ? std::u32string(1, cell.chars[1]) : std::u32string())
                << "column " << column;
        }
        // Runs are sorted, apart, within the kept cells and never plain.
        for (std::size_t i = 0; i < line->runs.size(); ++i) {
            const TerminalRun& run = line->runs[i];
            EXPECT_GT(run.length, 0);
            EXPECT_LE(run.start + run.length, used);
            EXPECT_FALSE(run.style == 0 && run.foreground.kind == TerminalColor::Kind::defaultColor &&
                         run.background.kind == TerminalColor::Kind::defaultColor);
            if (i > 0) {
                // A run may start where the previous one ends or later. Gaps are allowed because
                // plain cells belong to no run.
                EXPECT_LE(line->runs[i - 1].start + line->runs[i - 1].length, run.start);
            }
        }
        // Written back into cells (as when the screen grows taller) and read
        // again, the line is the same.
        VTermColor foreground;
        VTermColor background;
        // The same default colours that randomCells makes, a palette index plus the default flag,
        // so that plain cells are read back as default.
        vterm_color_indexed(&foreground, 7);
        foreground.type = static_cast<uint8_t>(foreground.type | VTERM_COLOR_DEFAULT_FG);
        vterm_color_indexed(&background, 0);
        background.type = static_cast<uint8_t>(background.type | VTERM_COLOR_DEFAULT_BG);
        std::vector<VTermScreenCell> back(static_cast<std::size_t>(columns));
        TerminalVTermCells::fillCells(*line, back.data(), columns, foreground, background);
        const std::shared_ptr<TerminalLine> again = TerminalVTermCells::compactLine(back.data(), columns);
        // Equal cells also show that everything past the kept part was filled with blanks that
        // don't show; otherwise the second line would come out longer.
        EXPECT_EQ(again->cells, line->cells);
        EXPECT_EQ(again->clusters, line->clusters);
        for (int column = 0; column < used; ++column) EXPECT_EQ(again->styleAt(column), line->styleAt(column));
    }
}

TEST(TerminalScreen, ScrollbackKeepsTheNewestTenThousandLines)
{
    Screen s;
    QByteArray out;
    // 10050 lines and the empty cursor row make 10051 rows. With 24 on screen, 10027 have scrolled
    // off, and a capacity of 10000 drops the oldest 27.
    for (int i = 0; i < 10050; ++i) out += "line " + QByteArray::number(i) + "\r\n";
    const TerminalFramePtr frame = s.feed(out);
    // 24 rows: lines 10027..10049 and the empty cursor row are on screen.
    ASSERT_EQ(s.scrollback->size(), 10000);
    // line() counts from the oldest line still kept, so index 0 moves on as lines are dropped.
    EXPECT_EQ(s.scrollback->line(0)->text(), "line 27");
    EXPECT_EQ(s.scrollback->line(9999)->text(), "line 10026");
    EXPECT_EQ(rowText(frame, 0), "line 10027");
    EXPECT_EQ(frame->scrollbackLines, 10000);
    // Counts the dropped lines too, unlike scrollbackLines. lineAt() uses this numbering: the
    // oldest line kept is 10027 - 10000 = 27, so 26 gives null.
    EXPECT_EQ(frame->scrollbackEnd, 10027);
    EXPECT_EQ(s.scrollback->lineAt(10026)->text(), "line 10026");
    EXPECT_EQ(s.scrollback->lineAt(26), nullptr) << "dropped lines are gone";
}

TEST(TerminalScreen, ScrollbackLinesThatGoAreReusedOnlyWhenNobodyHoldsThem)
{
    // A three-line scrollback: from the fourth line on, each line pushed may
    // be written into the storage of the one it drops. Whatever that storage
    // held before (colours, a cluster, a long line) must not show through,
    // and a line someone still holds must keep what it says.
    struct Case {
        QByteArray output;
        QString text;
        // Expected at the last character of text, not the first. For " z" that is the uncoloured
        // z; the coloured blank before it is checked separately.
        TerminalColor foreground;
        bool marks;
    };
    const QByteArray wide(150, 'w');
    const std::vector<Case> cases = {
        {"\x1b[31mred\x1b[0m", "red", TerminalColor::indexed(1), false},
        {"e\xcc\x81 accent", QString::fromUtf8("e\xcc\x81 accent"), TerminalColor{}, true},
        {"\x1b[38;2;1;2;3m" + wide + "\x1b[0m", QString::fromLatin1(wide), TerminalColor::rgb(0x010203), false},
        {"plain", "plain", TerminalColor{}, false},
        {"\x1b[1;32mgreen\x1b[0m", "green", TerminalColor::indexed(2), false},
        {"x", "x", TerminalColor{}, false},
        {"y", "y", TerminalColor{}, false},
        {"\x1b[44m \x1b[0mz", " z", TerminalColor{}, false},
    };
    // With two rows, case i goes to the scrollback when case i + 1 is fed. 160 columns keep the
    // 150-character line from wrapping into two.
    Screen s(2, 160, 3);
    TerminalLinePtr held;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        s.feed(cases[i].output + "\r\n");
        // After four feeds the scrollback holds cases 0 to 2, so index 1 is the accent line.
        // Holding it here keeps a second owner through the pushes that drop it.
        if (i == 3) held = s.scrollback->line(1); // "e\u0301 accent", dropped two lines later
    }
    s.feed("\r\n"); // the last case's line goes to the scrollback too
    ASSERT_EQ(s.scrollback->size(), 3);
    for (int kept = 0; kept < 3; ++kept) {
        // The last three of the eight cases, 5 to 7, are left. Case 5, the "x", was pushed as the
        // 150-column line was dropped.
        const Case& expected = cases[cases.size() - 3 + static_cast<std::size_t>(kept)];
        SCOPED_TRACE(expected.text.toStdString());
        const TerminalLinePtr line = s.scrollback->line(kept);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), expected.text);
        EXPECT_EQ(line->styleAt(static_cast<int>(expected.text.size()) - 1).foreground, expected.foreground);
        // A cluster left over from an earlier line would show up here as marks on column 0.
        EXPECT_EQ(line->marksAt(0) != nullptr, expected.marks);
        EXPECT_TRUE(line->links.empty());
        EXPECT_EQ(line->width, 160);
    }
    // The background of the last line's first cell, from a run of its own.
    EXPECT_EQ(s.scrollback->line(2)->styleAt(0).background, TerminalColor::indexed(4));
    // Just the blue blank has a run; the z after it is plain and needs none.
    EXPECT_EQ(s.scrollback->line(2)->runs.size(), 1u);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->text(), QString::fromUtf8("e\xcc\x81 accent")) << "a held line is never written again";
    ASSERT_NE(held->marksAt(0), nullptr);
    // Short lines written where the 150-column line was keep no room for it:
    // the three lines take less than that line's cells alone did.
    EXPECT_LT(s.scrollback->memoryBytes(), std::size_t(150 * sizeof(char32_t)));
}

TEST(TerminalScreen, ScrollbackLinesComeBackWhenTheScreenGrowsTaller)
{
    Screen s(10, 40);
    QByteArray out;
    // Row i has foreground i % 8. The 30 rows and the cursor row make 31, so a screen of 10 pushes
    // 21 into the scrollback.
    for (int i = 0; i < 30; ++i) out += "\x1b[3" + QByteArray::number(i % 8) + "mrow " + QByteArray::number(i) + "\r\n";
    s.feed(out);
    ASSERT_EQ(s.scrollback->size(), 21);
    // Ten more rows take the newest ten lines back, leaving 11. The top row is then row 11, whose
    // colour is 11 % 8 = 3.
    s.screen.resize(20, 40);
    const TerminalFramePtr frame = s.screen.takeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rows, 20);
    EXPECT_EQ(s.scrollback->size(), 11);
    EXPECT_EQ(rowText(frame, 0), "row 11");
    EXPECT_EQ(frame->lines[0]->styleAt(0).foreground, TerminalColor::indexed(3)) << "colours survive the round trip";
}

TEST(TerminalScreen, AlternateScreenSwitchesAndRestores)
{
    Screen s(5, 20);
    s.feed("primary");
    TerminalFramePtr frame = s.feed("\x1b[?1049h");
    EXPECT_TRUE(frame->alternateScreen);
    // Homes the cursor first, so the text starts at column 0 wherever the switch left the cursor.
    frame = s.feed("\x1b[Hfull screen");
    EXPECT_EQ(rowText(frame, 0), "full screen");
    frame = s.feed("\x1b[?1049l");
    EXPECT_FALSE(frame->alternateScreen);
    EXPECT_EQ(rowText(frame, 0), "primary");
}

TEST(TerminalScreen, RepliesKeysAndMouseBytesGoToTheProgram)
{
    Screen s(24, 80);
    // Moves to row 3, column 5, counted from 1, and asks for the cursor position. The reply counts
    // from 1 as well.
    s.feed("\x1b[3;5H\x1b[6n");
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x1b[3;5R"));

    s.screen.typeCharacter(U'c', TerminalModifier::control);
    // takeOutput() also empties the buffer, so each check sees only the bytes made since the one
    // before.
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x03"));
    s.screen.typeKey(TerminalKey::up, TerminalModifier::none);
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x1b[A"));

    // No mouse mode: clicks send nothing.
    s.screen.mouseButton(2, 3, 1, true, 0);
    EXPECT_TRUE(s.screen.takeOutput().isEmpty());

    const TerminalFramePtr frame = s.feed("\x1b[?1000h");
    EXPECT_EQ(frame->mouseMode, TerminalMouseMode::click);
    s.screen.mouseButton(2, 3, 1, true, 0);
    // X10 encoding has one release code for all buttons, 3, sent as 32 + 3 = '#'. Column 3 gives
    // '$' and row 2 gives '#', as for the press.
    s.screen.mouseButton(2, 3, 1, false, 0);
    // X10 encoding: button + 32, column + 33, row + 33.
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x1b[M" " $#" "\x1b[M" "#$#"));
    // Button 4 is the wheel, coded as 64: 32 + 64 = 96 is the backquote. Row and column 0 both
    // become 33, an exclamation mark.
    s.screen.mouseButton(0, 0, 4, true, 0);
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x1b[M" "`!!"));
}

TEST(TerminalScreen, BracketedPasteWrapsPastedText)
{
    Screen s;
    // Without bracketed paste a newline goes out as a carriage return, the byte the Enter key
    // sends.
    s.screen.paste(QStringLiteral("a\nb"));
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("a\rb"));
    s.feed("\x1b[?2004h");
    s.screen.paste(QStringLiteral("x"));
    EXPECT_EQ(s.screen.takeOutput(), QByteArray("\x1b[200~x\x1b[201~"));
}

TEST(TerminalScreen, TitleBellAndCursorVisibility)
{
    Screen s;
    // The \x07 here ends the title string and is not a bell.
    TerminalFramePtr frame = s.feed("\x1b]0;build log\x07");
    EXPECT_EQ(frame->title, "build log");
    frame = s.feed("\x07\x07");
    EXPECT_EQ(frame->bells, 2u);
    frame = s.feed("\x1b[?25l");
    EXPECT_FALSE(frame->cursorVisible);
}

TEST(TerminalScreen, FramesShareUnchangedLinesAndNameDirtyRows)
{
    Screen s(4, 20);
    // No newline after "four", so all four rows are filled and nothing scrolls yet.
    const TerminalFramePtr first = s.feed("one\r\ntwo\r\nthree\r\nfour");
    const TerminalFramePtr typed = s.feed("!");
    EXPECT_EQ(typed->dirtyRows, std::vector<int>{3});
    EXPECT_EQ(typed->lines[0], first->lines[0]) << "an untouched row is the same line object";
    EXPECT_EQ(s.screen.takeFrame(), nullptr) << "nothing changed, no frame";

    // A scroll moves lines instead of reading them again.
    const TerminalFramePtr scrolled = s.feed("\r\nfive");
    // Compares pointers, not text: row 0 after the scroll is the very object that was row 1 before
    // it.
    EXPECT_EQ(scrolled->lines[0], typed->lines[1]);
    EXPECT_EQ(scrolled->lines[1], typed->lines[2]);
    EXPECT_EQ(rowText(scrolled, 3), "five");
    EXPECT_EQ(s.scrollback->line(0)->text(), "one");
    EXPECT_GT(scrolled->sequence, typed->sequence);
}

TEST(TerminalScreen, ARowAlreadyReadGoesToTheScrollbackAsThatLine)
{
    // A row a frame has read and nothing has changed since leaves the top as
    // the line already read, not read again; a row changed after its last
    // read goes as it is now.
    Screen s(3, 20);
    // The helper takes a frame after feeding, and that is what makes these three rows already
    // read.
    const TerminalFramePtr first = s.feed("one\r\ntwo\r\nthree");
    s.feed("\r\nfour");
    ASSERT_EQ(s.scrollback->size(), 1);
    EXPECT_EQ(s.scrollback->line(0), first->lines[0]) << "handed over as read";
    const TerminalFramePtr second = s.screen.lastFrame();
    // The rows are now "two", "three" and "four". X overwrites the t to give "Xwo", and the line
    // feed on the bottom row then pushes that row off before any frame is taken.
    s.screen.feed("\x1b[1;1H\x1b[31mX\x1b[0m\x1b[3;5H\r\n"); // row 0 changes, then scrolls off unread
    ASSERT_EQ(s.scrollback->size(), 2);
    const TerminalLinePtr changed = s.scrollback->line(1);
    EXPECT_NE(changed, second->lines[0]);
    EXPECT_EQ(changed->text(), "Xwo");
    EXPECT_EQ(changed->styleAt(0).foreground, TerminalColor::indexed(1));
    EXPECT_EQ(second->lines[0]->text(), "two") << "a line a frame holds is never written again";
}

TEST(TerminalScreen, HostileOutputNeitherCrashesNorGrowsMemory)
{
    Screen s(24, 80);
    // Read after the screen is built, so its own first allocations don't count as growth.
    const qint64 before = residentBytes();
    // Unterminated OSC and DCS strings of 8 MB each.
    const QByteArray filler(1 << 20, 'A');
    s.feed("\x1b]0;");
    for (int i = 0; i < 8; ++i) s.feed(filler);
    // Ends the title string and opens a DCS string, which takes the next 8 MB.
    s.feed("\x1b\\\x1bP");
    for (int i = 0; i < 8; ++i) s.feed(filler);
    s.feed("\x1b\\");
    // Huge parameters, also split across chunks.
    s.feed("\x1b[99999999999999999999999999L\x1b[999999999999;999999999999H\x1b[9999999999999@");
    // 4294967296 is 2^32, one more than 32 bits can hold; the others are far larger or carry a
    // minus sign.
    s.feed("\x1b[4294967296X\x1b[-99999999999P\x1b[99999999999999999999S\x1b[99999999999999999999T");
    // One sequence in three chunks: the parser has to keep its state and a number far out of range
    // between calls.
    s.feed("\x1b[");
    s.feed("77777777777777777777");
    s.feed("M\x1b[999999999999999999999999;1r");
    // QSize is width by height while resize() takes rows first. QSize(0, -5) asks for -5 rows and
    // 0 columns. 80 by 24 must stay last, as the checks below expect that size.
    for (const QSize size : {QSize(1, 1), QSize(1000, 1000), QSize(1, 1000), QSize(1000, 1), QSize(0, -5), QSize(80, 24)}) {
        s.screen.resize(size.height(), size.width());
        // Taking a frame at each size makes the screen build its rows there too, not just store
        // the new size.
        s.screen.takeFrame();
    }
    // Resets the scroll region set above, then clears and homes, so that row 0 holds only the new
    // text.
    const TerminalFramePtr frame = s.feed("\x1b[r\x1b[2J\x1b[Hstill here");
    EXPECT_EQ(frame->rows, 24);
    EXPECT_EQ(frame->columns, 80);
    EXPECT_EQ(rowText(frame, 0), "still here");
    EXPECT_LE(frame->title.size(), 1024);
    s.screen.takeOutput();
    const qint64 growth = residentBytes() - before;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine (256 MB by default): the
    // resident size says nothing about what the screen holds there.
    (void)growth;
#else
    EXPECT_LT(growth, 64ll << 20) << "RSS grew by " << growth;
#endif
}

TEST(TerminalEmulator, ParsesOnItsThreadAndCoalescesNotices)
{
    TerminalEmulator emulator(24, 80);
    // The spies are connected before the first feed, so no signal is missed.
    QSignalSpy notices(&emulator, &TerminalEmulator::frameAvailable);
    QSignalSpy output(&emulator, &TerminalEmulator::output);
    for (int i = 0; i < 200; ++i) emulator.feed("x");
    emulator.feed("\x1b[6n");
    emulator.waitForIdle();
    // 200 characters fill rows 0 and 1 and put 40 on row 2, so the cursor is reported at row 3,
    // column 41.
    EXPECT_EQ(rowText(emulator.latestFrame(), 0), QString(200, QLatin1Char('x')).left(80));
    EXPECT_GE(notices.count(), 1);
    EXPECT_LT(notices.count(), 200) << "one notice pending at most";
    ASSERT_EQ(output.count(), 1);
    EXPECT_EQ(output.at(0).at(0).toByteArray(), QByteArray("\x1b[3;41R"));
    EXPECT_EQ(emulator.backlogBytes(), 0);

    // Made only now, so both count from here on. Of the two \x07 bytes below, the first rings and
    // the second ends the title, which makes one bell.
    QSignalSpy bell(&emulator, &TerminalEmulator::bell);
    QSignalSpy title(&emulator, &TerminalEmulator::titleChanged);
    emulator.feed("\x07\x1b]2;t\x07");
    emulator.waitForIdle();
    EXPECT_EQ(bell.count(), 1);
    ASSERT_EQ(title.count(), 1);
    EXPECT_EQ(title.at(0).at(0).toString(), "t");
}

TEST(TerminalEmulator, KeepsOutputAndCommandsInTheOrderTheyCame)
{
    // Chunks wait in one queue with resets, resizes and keys: whatever is
    // queued behind a chunk still runs after it.
    TerminalEmulator emulator(24, 80);
    QSignalSpy output(&emulator, &TerminalEmulator::output);
    for (int i = 0; i < 50; ++i) emulator.feed("old ");
    emulator.reset();
    emulator.feed("new");
    emulator.feed("\x1b[6n");
    // A typed key goes out as output and isn't echoed on the screen, so row 0 stays "new".
    emulator.typeCharacter(U'k', TerminalModifier::none);
    emulator.resize(10, 40);
    emulator.feed("\r\n\x1b[6n");
    emulator.waitForIdle();
    const TerminalFramePtr frame = emulator.latestFrame();
    EXPECT_EQ(rowText(frame, 0), "new");
    EXPECT_EQ(frame->columns, 40);
    QByteArray sent;
    // Joined because what matters is the order of the bytes, not how many signals carried them.
    for (const QList<QVariant>& call : output) sent += call.at(0).toByteArray();
    // "new" leaves the cursor at row 1, column 4, then comes the key, and after the resize the
    // line break puts the cursor at row 2, column 1. A reset run too early or too late would
    // change the first reply.
    EXPECT_EQ(sent, QByteArray("\x1b[1;4Rk\x1b[2;1R"));
    EXPECT_EQ(emulator.backlogBytes(), 0);
}

TEST(TerminalSelection, SelectsAcrossLinesWordsAndEverything)
{
    Screen s(3, 20);
    s.feed("alpha beta\r\n/usr/bin/tmux x\r\nlast");
    s.screen.takeFrame();
    const TerminalFramePtr frame = s.screen.lastFrame();
    // Selections use line numbers that run on from the scrollback into the screen: from
    // scrollbackEnd on they are screen rows, below it scrollback lines. Nothing has scrolled here,
    // so 0 to 2 are the three rows.
    const auto read = [&](qint64 n) -> TerminalLinePtr {
        if (n >= frame->scrollbackEnd) return frame->lines[static_cast<std::size_t>(n - frame->scrollbackEnd)];
        return s.scrollback->lineAt(n);
    };
    TerminalSelection selection;
    EXPECT_FALSE(selection.isActive());
    selection.softStart({0, 6});
    EXPECT_FALSE(selection.isActive()) << "a soft start selects nothing yet";
    // Positions are line and column. The cell extended to is included: from the b of "beta" at
    // column 6 to the r of "/usr" at column 3.
    selection.extend({1, 3});
    EXPECT_EQ(selection.text(read), "beta\n/usr");
    // Dragged backwards, the cell at the anchor is left out: columns 2 to 5 are "pha ", without
    // the b at 6.
    selection.extend({0, 2}); // dragged back before the anchor
    EXPECT_EQ(selection.text(read), "pha ");

    // Column 6 is the i of "bin". Slashes count as part of the word, so it reaches from column 0
    // to the blank before x.
    selection.selectWord({1, 6}, read(1), 20);
    EXPECT_EQ(selection.text(read), "/usr/bin/tmux");
    // The selection spans all 20 columns, yet the blanks after "last" don't appear in the text.
    selection.selectLine(2, 20);
    EXPECT_EQ(selection.text(read), "last");
    selection.selectAll(0, 2, 20);
    EXPECT_EQ(selection.text(read), "alpha beta\n/usr/bin/tmux x\nlast");
    selection.clear();
    EXPECT_TRUE(selection.text(read).isEmpty());
}

} // namespace
} // namespace tolvane
