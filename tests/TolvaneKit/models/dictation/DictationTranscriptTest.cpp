/*
 * Exercises the text model behind live dictation. A transcript keeps the text on both sides of the
 * caret and puts recognised words between them; each live result updates the running part and a
 * final result commits it. Results may carry a time span, which helps decide whether new words
 * continue or replace the earlier ones. When the user moves the caret or edits the text, words
 * already shown are remembered as consumed so that later results do not insert them twice.
 */
#include "TolvaneKit/models/dictation/DictationTranscript.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Span = DictationTranscript::Span;

TEST(DictationTranscriptRules, JoinCollapseSplit)
{
    // Runs of whitespace shrink to one space, and the space before a comma goes away entirely.
    EXPECT_EQ(DictationTranscript::collapse("hello  ,   world"), "hello, world");
    EXPECT_EQ(DictationTranscript::collapse(" \n\t "), "");
    EXPECT_EQ(DictationTranscript::join("a", "b"), "a b");
    EXPECT_EQ(DictationTranscript::join("a ", "b"), "a b");
    EXPECT_EQ(DictationTranscript::join("a", ", b"), "a, b");
    EXPECT_EQ(DictationTranscript::join("", "b"), "b");
    // Offsets outside the text are clamped to its ends, so 99 and -3 give a full left or a full
    // right half.
    EXPECT_EQ(DictationTranscript::split("hello", 99), std::make_pair(QString("hello"), QString()));
    EXPECT_EQ(DictationTranscript::split("hello", -3), std::make_pair(QString(), QString("hello")));
    // The bare form is used for comparing words: lower case without punctuation. A token made only
    // of punctuation becomes empty.
    EXPECT_EQ(DictationTranscript::bare("Hello,"), "hello");
    EXPECT_TRUE(DictationTranscript::bare("--").isEmpty());
}

TEST(DictationTranscriptText, LiveThenFinalAtTheCaret)
{
    // The arguments are the existing text, the caret, an optional selection and the word
    // replacements.
    DictationTranscript t("Hello", 5, std::nullopt, {});
    t.receive("how are", false, std::nullopt);
    EXPECT_EQ(t.text(), "Hello how are");
    t.receive("how are you", false, std::nullopt);
    EXPECT_EQ(t.text(), "Hello how are you");
    // "Hello" is 5, the added space 1 and "how are you" 11, which makes 17. The second live result
    // replaced the first instead of being added to it.
    EXPECT_EQ(t.caret(), 17);
    t.receive("How are you question mark", true, std::nullopt);
    EXPECT_EQ(t.text(), "Hello How are you?") << "the final is written as converted, the context sets no capital";
    EXPECT_EQ(t.caret(), t.text().size());
}

TEST(DictationTranscriptText, MarksSelectionsAndSurrogates)
{
    DictationTranscript mark("Hello", 5, std::nullopt, {});
    mark.receive(".", false, std::nullopt);
    EXPECT_EQ(mark.text(), "Hello.");
    EXPECT_EQ(mark.caret(), 6);

    // The selection is a start and a length: 6 and 5 cover "world", which the dictated text
    // replaces.
    DictationTranscript sel("Hello world!", std::nullopt, DictationTranscript::Selection{6, 5}, {});
    EXPECT_EQ(sel.prefix(), "Hello ");
    EXPECT_EQ(sel.suffix(), "!");
    sel.receive("there", false, std::nullopt);
    EXPECT_EQ(sel.text(), "Hello there!");

    // A caret between the two halves of a surrogate pair splits in UTF-16 units;
    // offsets stay consistent with the text it produces.
    const QString emoji = QStringLiteral("a\U0001F600b");
    // The letter "a" takes one UTF-16 unit and the emoji two, so offset 3 is just before "b".
    // Adding a space and "hi" moves the caret to 6.
    DictationTranscript pair(emoji, 3, std::nullopt, {});
    pair.receive("hi", false, std::nullopt);
    EXPECT_EQ(pair.text(), QStringLiteral("a\U0001F600 hi b"));
    EXPECT_EQ(pair.caret(), 6);
    EXPECT_EQ(pair.text().left(pair.caret()), QStringLiteral("a\U0001F600 hi"));
}

TEST(DictationTranscriptText, ReanchorKeepsConsumedWords)
{
    DictationTranscript t("", 0, std::nullopt, {});
    t.receive("how are", false, std::nullopt);
    const QString shown = t.emitText();
    DictationTranscript same = t;
    // The caret and the text are exactly those the transcript produced itself, so neither call may
    // treat this as an edit by the user.
    same.syncSelection({t.caret(), 0}, shown);
    same.syncExternal(shown, 0);
    EXPECT_EQ(same, t) << "the editor's echo of our own text changes nothing";

    // Moving the caret to 0 turns the live words into ordinary text after it. They are kept as
    // consumed because the recogniser will go on repeating them.
    t.syncSelection({0, 0}, shown);
    EXPECT_EQ(t.consumed(), "how are");
    EXPECT_EQ(t.consumedRawWords(), QStringList({"how", "are"}));
    EXPECT_EQ(t.prefix(), "");
    EXPECT_EQ(t.suffix(), "how are");
    // The result repeats "how are", which is already in the text, so only "you" is inserted at the
    // new caret.
    t.receive("how are you", false, std::nullopt);
    EXPECT_EQ(t.text(), "you how are");
}

TEST(DictationTranscriptText, NewWordsRewriteOnlyTheRunningTask)
{
    DictationTranscript t("", 0, std::nullopt, {});
    t.receive("send jason", true, std::nullopt);
    t.receive("the jason file", false, std::nullopt);
    // "Send jason" is committed by the final result and stays as it is; only the words still live
    // are converted again with the new list.
    t.updateWords({{"jason", "JSON"}});
    EXPECT_EQ(t.text(), "Send jason the JSON file");
}

TEST(DictationTranscriptMerge, SpansMakeAndReconcileSegments)
{
    DictationTranscript t("", 0, std::nullopt, {});
    t.receive("I want to go", false, Span{0.5, 2.0});
    // This span starts at 2.6, after the first one ended at 2.0, so the earlier words are set
    // aside as a segment and not overwritten.
    t.receive("home now", false, Span{2.6, 3.4});
    EXPECT_EQ(t.intraTaskSegments().size(), 1);
    EXPECT_EQ(t.text(), "I want to go home now");
    // The span from 0.5 to 3.4 covers both earlier ones, so this result takes the place of the
    // segment and the live words. Without that the sentence would appear twice.
    t.receive("I want to go home now", false, Span{0.5, 3.4});
    EXPECT_TRUE(t.intraTaskSegments().isEmpty());
    EXPECT_EQ(t.text(), "I want to go home now");

    DictationTranscript later("", 0, std::nullopt, {});
    later.receive("see you", false, Span{0.2, 1.0});
    // The final's span also starts after the live one ended, so it is added to "see you". A final
    // leaves no segments behind.
    later.receive("tomorrow", true, Span{1.5, 2.2});
    EXPECT_EQ(later.text(), "see you tomorrow");
    EXPECT_TRUE(later.intraTaskSegments().isEmpty());

    DictationTranscript invalid("", 0, std::nullopt, {});
    // Neither span has a start before its end, so the words decide, and the second result is seen
    // as a longer form of the first.
    invalid.receive("we should leave", false, Span{1.0, 1.0});
    invalid.receive("we should leave now", false, Span{3.0, 2.0});
    EXPECT_TRUE(invalid.intraTaskSegments().isEmpty()) << "spans with start >= end count as none";
}

TEST(DictationTranscriptMerge, WordRulesWithoutSpans)
{
    struct Case {
        QString next;
        bool newSegment;
    };
    // "tomorrow" shares no word with "we should leave" and starts a segment. "maybe we" has "we"
    // in common and replaces the live text, even though it is shorter.
    const QList<Case> cases = {{"tomorrow", true}, {"we should leave now", false}, {"maybe we", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DictationTranscript::startsNewSegment("we should leave", c.next, std::nullopt, std::nullopt),
                  c.newSegment)
            << c.next.toStdString();
        // The same pair is run through receive to show that it follows the rule tested directly
        // above.
        DictationTranscript t("", 0, std::nullopt, {});
        t.receive("we should leave", false, std::nullopt);
        t.receive(c.next, false, std::nullopt);
        EXPECT_EQ(t.intraTaskSegments().size(), c.newSegment ? 1 : 0) << c.next.toStdString();
    }

    DictationTranscript final("", 0, std::nullopt, {});
    final.receive("hello comma", false, std::nullopt);
    final.receive("hello comma world", true, std::nullopt);
    EXPECT_EQ(final.text(), "Hello, world");

    DictationTranscript blank("", 0, std::nullopt, {});
    blank.receive("left here", false, std::nullopt);
    // A blank live result must not erase what is shown. A blank final also adds no text, but it
    // commits the words that were live.
    blank.receive("   ", false, std::nullopt);
    EXPECT_EQ(blank.partial(), "left here");
    blank.receive("", true, std::nullopt);
    EXPECT_EQ(blank.committed(), "left here");
    EXPECT_TRUE(blank.partial().isEmpty());
}

TEST(DictationTranscriptMerge, ConsumedWordsAreStripped)
{
    DictationTranscript t("", 0, std::nullopt, {});
    t.receive("I want to go home now", false, std::nullopt);
    const QString shown = t.emitText() + QStringLiteral(" and more");
    // The new text no longer equals what the transcript emitted, so this counts as an edit by the
    // user and the dictated words become consumed, with the caret after "more".
    t.syncExternal(shown, shown.size());
    // The six words already in the text are stripped from the front and only "and then" is added
    // at the caret.
    t.receive("I want to go home now and then", false, std::nullopt);
    EXPECT_EQ(t.text(), "I want to go home now and more and then");

    DictationTranscript exact("", 0, std::nullopt, {});
    exact.receive("so it is", false, std::nullopt);
    exact.syncExternal(exact.emitText() + "!", 0);
    // The final repeats just the consumed words, so nothing is inserted and the user's "!" stays.
    exact.receive("so it is", true, std::nullopt);
    EXPECT_EQ(exact.text(), "so it is!");
    EXPECT_TRUE(exact.consumed().isEmpty()) << "the final ends the task";
}

// The last argument allows a near match. At the start of the list two of three words are enough
// but one of two is not. Inside the list the rule is stricter: two of three fail and three of four
// pass. An empty clause is not found.
TEST(DictationTranscriptMerge, ClauseMatching)
{
    const QStringList list{"a", "b", "c", "d", "e"};
    EXPECT_TRUE(DictationTranscript::matchesLeadingClause({"a", "b"}, list, false));
    EXPECT_FALSE(DictationTranscript::matchesLeadingClause({"a", "x"}, list, true));
    EXPECT_TRUE(DictationTranscript::matchesLeadingClause({"a", "x", "c"}, list, true));
    EXPECT_FALSE(DictationTranscript::matchesLeadingClause({"a", "x", "c"}, list, false));
    EXPECT_TRUE(DictationTranscript::containsSubclause({"c", "d"}, list, false));
    EXPECT_FALSE(DictationTranscript::containsSubclause({"b", "x", "d"}, list, true));
    EXPECT_TRUE(DictationTranscript::containsSubclause({"b", "x", "d", "e"}, list, true));
    EXPECT_FALSE(DictationTranscript::containsSubclause({}, list, true));
}
