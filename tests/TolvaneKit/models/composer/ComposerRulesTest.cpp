// The composer's pure rules: list continuation, the slash palette's word,
// query, rows, insertion and live flags, the size states' card height and
// snapping, and the echo guard.
#include "TolvaneKit/models/composer/ComposerSizeState.h"
#include "TolvaneKit/models/composer/ListContinuation.h"
#include "TolvaneKit/models/composer/SlashCommandPalette.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// One press of Return: the text and selection before it, and the text and caret expected after it.
struct ContinuationCase {
    const char* name;
    QString text;
    // Start and end are UTF-16 offsets. Equal values mean a plain caret, otherwise the text
    // between them is replaced.
    qsizetype start;
    qsizetype end;
    // Empty when the rules decline and leave the key press to the caller. The cursor field is then
    // not compared, and those rows hold 0.
    std::optional<QString> result;
    qsizetype cursor;
};

TEST(ListContinuation, ReturnContinuesEndsOrLeavesLists)
{
    const QString emoji = QStringLiteral("- \U0001F600 x");
    // A new item copies indentation and marker, but a checkbox starts unticked, a number goes up
    // by one and the gap shrinks to one space. For "9) x" the caret lands at 4 + 1 + 4 = 9, behind
    // "10) ". Numbers have at most three digits, so 999 can produce 1000 but 1000 is itself no
    // item. Return on an item without content removes its marker and keeps the indentation. A
    // caret before the end of the marker, or a range beyond the text, changes nothing.
    const QList<ContinuationCase> cases{
        {"ticked checkbox", "- [x] a", 7, 7, QStringLiteral("- [x] a\n- [ ] "), 14},
        {"star checkbox", "* [X] a", 7, 7, QStringLiteral("* [X] a\n* [ ] "), 14},
        {"numbered 9 paren", "9) x", 4, 4, QStringLiteral("9) x\n10) "), 9},
        {"999 becomes 1000", "999. x", 6, 6, QStringLiteral("999. x\n1000. "), 13},
        {"four digits is no item", "1000. x", 7, 7, std::nullopt, 0},
        {"indented bullet", "  - a", 5, 5, QStringLiteral("  - a\n  - "), 10},
        {"tab indentation and bullet dot", "\t\u2022 a", 4, 4, QStringLiteral("\t\u2022 a\n\t\u2022 "), 8},
        {"single space after wide gap", "-   a", 5, 5, QStringLiteral("-   a\n- "), 8},
        {"empty item ends the list", "- a\n- ", 6, 6, QStringLiteral("- a\n"), 4},
        {"blank item keeps indentation", "x\n  -  \t", 8, 8, QStringLiteral("x\n  "), 4},
        {"empty checkbox ends", "- [ ] ", 6, 6, QStringLiteral(""), 0},
        {"plus is no bullet", "+ a", 3, 3, std::nullopt, 0},
        {"no space after bullet", "-a", 2, 2, std::nullopt, 0},
        {"caret in the marker", "- a", 1, 1, std::nullopt, 0},
        {"caret in the indentation", "  - a", 1, 1, std::nullopt, 0},
        {"split in the middle", "- abc", 3, 3, QStringLiteral("- a\n- bc"), 6},
        {"selection replaced", "- abc", 3, 4, QStringLiteral("- a\n- c"), 6},
        {"selection over lines joins them", "- ab\nzz cd", 3, 8, QStringLiteral("- a\n- cd"), 6},
        {"plain text", "hello", 5, 5, std::nullopt, 0},
        {"range past the end", "- a", 3, 9, std::nullopt, 0},
    };
    for (const ContinuationCase& c : cases) {
        const auto got = ListContinuation::continueList(c.text, c.start, c.end);
        // Has to stop the test on a mismatch, as the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.result.has_value()) << c.name;
        // Here both sides are empty, so there is no text or caret to compare.
        if (!got) continue;
        EXPECT_EQ(got->text, *c.result) << c.name;
        EXPECT_EQ(got->cursor, c.cursor) << c.name;
    }
    // UTF-16: an emoji before the caret counts two units.
    const auto withEmoji = ListContinuation::continueList(emoji, emoji.size(), emoji.size());
    ASSERT_TRUE(withEmoji);
    EXPECT_EQ(withEmoji->text, emoji + QStringLiteral("\n- "));
    // The caret moves past the line break, the dash and the space, from 6 to 9.
    EXPECT_EQ(withEmoji->cursor, emoji.size() + 3);
    // Two units each for "- ", the surrogate pair and " x". Counting characters instead would give
    // 5 and put the caret inside the text.
    EXPECT_EQ(emoji.size(), 6);
}

TEST(ListContinuation, TheEditTouchesOnlyTheChangedRange)
{
    const QString text = QStringLiteral("intro\n- a\nouttro");
    // Offset 9 is the end of "- a", just before the line break. Equal bounds in the result mean a
    // pure insertion, so the text around it is not rewritten.
    const auto edit = ListContinuation::edit(text, 9, 9);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->from, 9);
    EXPECT_EQ(edit->to, 9);
    EXPECT_EQ(edit->replacement, QStringLiteral("\n- "));
    const auto end = ListContinuation::edit(QStringLiteral("intro\n  - \nouttro"), 10, 10);
    ASSERT_TRUE(end);
    // Ending a list replaces the item's whole line, from its start at 6 to the caret at 10, with
    // its indentation. The line break before it stays.
    EXPECT_EQ(end->from, 6);
    EXPECT_EQ(end->to, 10);
    EXPECT_EQ(end->replacement, QStringLiteral("  "));
}

// Builds a command for the tests. A null description or source leaves that field at its default,
// and the name keeps its leading slash.
CLICommand command(const char* name, const char* description = nullptr, const char* source = nullptr, bool interactive = false)
{
    CLICommand c;
    c.name = QString::fromUtf8(name);
    if (description) c.description = QString::fromUtf8(description);
    if (source) c.source = QString::fromUtf8(source);
    c.interactive = interactive;
    return c;
}

TEST(SlashCommandPalette, WordQueryAndRows)
{
    using namespace SlashCommandPalette;
    // A lone slash gives a query that is present but empty, which differs from the missing query
    // below: the first lists all commands, the second lists none.
    EXPECT_EQ(query(QStringLiteral("/")), QString());
    EXPECT_EQ(slashWord(QStringLiteral("fix it /Re")), QStringLiteral("/Re"));
    // The query is the slash word without its first slash and in lower case, while slashWord above
    // keeps the case as typed.
    EXPECT_EQ(query(QStringLiteral("fix it /Re")), QStringLiteral("re"));
    // Whitespace after the word ends it, so the palette has nothing to search for once a space or
    // line break follows.
    EXPECT_FALSE(query(QStringLiteral("fix it /Re ")));
    EXPECT_FALSE(query(QStringLiteral("/re\n")));
    // The slash must start a word. Further slashes inside that word are kept, as the next line
    // shows.
    EXPECT_FALSE(query(QStringLiteral("a/b")));
    EXPECT_EQ(query(QStringLiteral("/a/b")), QStringLiteral("a/b"));

    const QList<CLICommand> commands{command("/clear", "Clear the conversation"), command("/review", "Review a pull request"),
                                     command("/pr-comments", "Read review comments"), command("/review", "again")};
    EXPECT_TRUE(filter(commands, QStringLiteral("no slash")).isEmpty());
    const QList<CLICommand> all = filter(commands, QStringLiteral("/"));
    // Four commands go in, but the second "/review" is dropped as a duplicate name.
    ASSERT_EQ(all.size(), 3); // one per name
    const QList<CLICommand> re = filter(commands, QStringLiteral("/re"));
    ASSERT_EQ(re.size(), 2);
    EXPECT_EQ(re.at(0).name, QStringLiteral("/review"));
    // The name "/pr-comments" does not contain "re", so this row is found through its description
    // and stands behind the match by name.
    EXPECT_EQ(re.at(1).name, QStringLiteral("/pr-comments"));
}

TEST(SlashCommandPalette, InsertPickReturnBlankFlagsAndTerminal)
{
    using namespace SlashCommandPalette;
    const CLICommand review = command("/review");
    // Only the slash word is replaced, and the whitespace before it is kept as it was, a tab
    // included. The added space ends the word, so the palette query is gone after insertion.
    EXPECT_EQ(insert(review, QStringLiteral("please /rev")), QStringLiteral("please /review "));
    EXPECT_EQ(insert(review, QStringLiteral("x\t/rev")), QStringLiteral("x\t/review "));
    EXPECT_EQ(insert(review, QString()), QStringLiteral("/review "));
    // Without a slash word the command is appended after a separating space, so the draft is not
    // lost.
    EXPECT_EQ(insert(review, QStringLiteral("hello")), QStringLiteral("hello /review "));
    EXPECT_EQ(draftPicking(review, QStringLiteral("please /rev")), QStringLiteral("please /review"));
    // Unlike insert, draftPicking replaces a draft that has no slash word altogether, and it adds
    // no trailing space.
    EXPECT_EQ(draftPicking(review, QStringLiteral("plain")), QStringLiteral("/review"));

    // Compares the draft before and after an edit. It counts as Return when one line break was
    // added to a draft ending in a slash word; two at once do not count.
    EXPECT_TRUE(returnPressed(QStringLiteral("/re"), QStringLiteral("/re\n")));
    EXPECT_FALSE(returnPressed(QStringLiteral("re"), QStringLiteral("re\n")));
    EXPECT_FALSE(returnPressed(QStringLiteral("/re"), QStringLiteral("/re\n\n")));

    EXPECT_TRUE(isBlank(QString()));
    EXPECT_TRUE(isBlank(QStringLiteral(" ")));
    EXPECT_TRUE(isBlank(QStringLiteral("\n\t")));
    EXPECT_FALSE(isBlank(QStringLiteral(" x ")));

    // In these rows the flag stays as it was when the two booleans agree, even if unset, and takes
    // the value of the last one when they differ.
    EXPECT_EQ(updatedLiveFlag(std::nullopt, true, true), std::nullopt);
    EXPECT_EQ(updatedLiveFlag(std::nullopt, true, false), false);
    EXPECT_EQ(updatedLiveFlag(false, true, false), false);
    EXPECT_EQ(updatedLiveFlag(false, false, true), true);

    // Outer whitespace goes, the typed line break included, and a carriage return is put at the
    // end, which is what a terminal expects for Return.
    EXPECT_EQ(terminalInput(QStringLiteral("  /login \n")), QStringLiteral("/login\r"));
}

TEST(SlashCommandPalette, MemoiserKeysOnDraftAndCount)
{
    SlashPaletteRowsMemoiser memo;
    const QList<CLICommand> first{command("/clear"), command("/cost")};
    const QList<CLICommand> sameLength{command("/compact"), command("/config")};
    EXPECT_EQ(memo.rows(first, QStringLiteral("/c")).size(), 2);
    // The same draft and the same number of commands hit the stored rows, although the commands
    // differ. A caller that swaps the list for one of equal length keeps seeing the old rows until
    // the draft or the count changes.
    EXPECT_EQ(memo.rows(sameLength, QStringLiteral("/c")).first().name, QStringLiteral("/clear")); // remembered
    EXPECT_EQ(memo.rows(sameLength, QStringLiteral("/co")).first().name, QStringLiteral("/compact"));
    // The draft is unchanged but the count goes from two to four, which forces a new search: cost,
    // compact and config match.
    EXPECT_EQ(memo.rows(first + sameLength, QStringLiteral("/co")).size(), 3);
    EXPECT_FALSE(memo.topRow(first, QStringLiteral("/zz")));
}

TEST(ComposerSizeState, DisplayedCardHeight)
{
    using namespace ComposerSizeStates;
    // At rest the fit state has no fixed height, so the card can follow its content. A drag gives
    // it a number.
    EXPECT_FALSE(displayedCardHeight(ComposerSizeState::fit, 200, 500, 60, 0));
    // The drag is positive downwards and shrinks the card: 200 - 10 - 60 = 130.
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::fit, 200, 500, 60, 10), 130);
    for (ComposerSizeState s : {ComposerSizeState::collapsed, ComposerSizeState::fit, ComposerSizeState::expanded})
        EXPECT_FALSE(displayedCardHeight(s, 200, 0, 60, 5));
    // Collapsed starts from 88, so 88 - 60 = 28. Dragging up by 100 adds 100, and the upper limit
    // is 500 - 60 = 440.
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::collapsed, 200, 500, 60, 0), 28);
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::collapsed, 200, 500, 60, -100), 128);
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::collapsed, 200, 500, 60, -1000), 440);
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::expanded, 200, 500, 10, 0), 490);
    // A drag beyond the bottom stops at 0 instead of turning negative.
    EXPECT_EQ(displayedCardHeight(ComposerSizeState::fit, 200, 500, 10, 400), 0);
    EXPECT_EQ(fromString(QStringLiteral("expanded")), ComposerSizeState::expanded);
    EXPECT_FALSE(fromString(QStringLiteral("Fit")));
}

TEST(ComposerSizeState, SnapTable)
{
    using S = ComposerSizeState;
    struct SnapCase {
        const char* name;
        S from;
        double drag;
        double velocity;
        double fit;
        double max;
        S expected;
    };
    // Collapsed counts as 88 points. Dragging down 40 or more moves to a smaller state even if the
    // old one is nearer: 45 down from 200 leaves 155, closer to 200, yet it collapses. Otherwise
    // the nearest height wins, so 200 up gives 400 and snaps to 500, and a tie such as 138 between
    // 88 and 188 takes the smaller. A speed of 600 or more moves one step in its direction. Fit is
    // raised to at least 89 and the maximum to at least fit + 1, which keeps the three heights
    // distinct and in order.
    const QList<SnapCase> cases{
        {"45 down, slow", S::fit, 45, 0, 200, 500, S::collapsed},
        {"39 down", S::fit, 39, 0, 200, 500, S::fit},
        {"200 up", S::fit, -200, 0, 200, 500, S::expanded},
        {"flick up", S::fit, 0, -700, 200, 500, S::expanded},
        {"flick down", S::fit, 0, 700, 200, 500, S::collapsed},
        {"flick down at the bottom", S::collapsed, 0, 700, 200, 500, S::collapsed},
        {"flick up at the top", S::expanded, 0, -700, 200, 500, S::expanded},
        {"exactly 600 is a flick", S::collapsed, 0, -600, 200, 500, S::fit},
        {"40 down from expanded", S::expanded, 40, 0, 200, 500, S::fit},
        {"tie goes to the smaller", S::collapsed, -50, 0, 188, 500, S::collapsed},
        {"small fit counts as 89", S::collapsed, -1, 0, 40, 500, S::fit},
        {"max below fit counts fit + 1", S::fit, -10, 0, 200, 150, S::expanded},
        {"collapsed pulled far up", S::collapsed, -600, 0, 200, 500, S::expanded},
        {"down from collapsed stays", S::collapsed, 80, 0, 200, 500, S::collapsed},
    };
    for (const SnapCase& c : cases)
        EXPECT_EQ(ComposerSizeStates::snap(c.from, c.drag, c.velocity, c.fit, c.max), c.expected) << c.name;
    EXPECT_EQ(ComposerSizeStates::increment(S::collapsed), S::fit);
    // Stepping stops at both ends and does not wrap round.
    EXPECT_EQ(ComposerSizeStates::increment(S::expanded), S::expanded);
    EXPECT_EQ(ComposerSizeStates::decrement(S::expanded), S::fit);
    EXPECT_EQ(ComposerSizeStates::decrement(S::collapsed), S::collapsed);
}

TEST(ComposerEchoGuard, RemembersEightDistinctWrites)
{
    ComposerEchoGuard guard;
    guard.noteWrite(QStringLiteral("A"));
    guard.noteWrite(QStringLiteral("B"));
    guard.noteWrite(QStringLiteral("A"));
    // Writing "A" again moves it to the newest place instead of storing it twice.
    EXPECT_EQ(guard.recent(), (QList<QString>{QStringLiteral("B"), QStringLiteral("A")}));
    for (int i = 0; i < 9; ++i) guard.noteWrite(QString::number(i));
    // Nine more writes push out "B", "A" and "0", the oldest ones, and leave "1" to "8".
    EXPECT_EQ(guard.recent().size(), 8);
    EXPECT_FALSE(guard.recent().contains(QStringLiteral("0")));
    // A value is a stale echo only if it is among the remembered writes, differs from the current
    // text and the last argument is true. Each of the next three lines breaks one of these
    // conditions.
    EXPECT_TRUE(guard.isStaleEcho(QStringLiteral("5"), QStringLiteral("typed"), true));
    EXPECT_FALSE(guard.isStaleEcho(QStringLiteral("5"), QStringLiteral("typed"), false));
    EXPECT_FALSE(guard.isStaleEcho(QStringLiteral("5"), QStringLiteral("5"), true));
    EXPECT_FALSE(guard.isStaleEcho(QStringLiteral("never"), QStringLiteral("typed"), true));
}

} // namespace
