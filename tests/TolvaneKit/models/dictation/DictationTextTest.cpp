/*
 * Table tests for the two text steps of dictation: replacing the user's own words, and turning
 * spoken punctuation into marks. Both are plain functions from input to output, so each row stands
 * alone and its input text is printed when it fails.
 */
#include "TolvaneKit/models/dictation/DictationPunctuation.h"
#include "TolvaneKit/models/dictation/DictationWords.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

struct ApplyCase {
    QString text;
    QList<DictationWord> words;
    QString expected;
};

const QList<DictationWord> kJason{{"jason", "JSON"}};
// The shorter entry comes first on purpose: "new york" must still win over "york", giving "NYC and
// Yorkshire" for "new york and york".
const QList<DictationWord> kYork{{"york", "Yorkshire"}, {"new york", "NYC"}};

} // namespace

TEST(DictationWordsApply, Table)
{
    // Matching ignores case but needs whole words: letters, digits and underscores next to a match
    // block it, including é and ٣, while hyphens and brackets do not. Spoken keys are trimmed and
    // their inner whitespace becomes one space, but the text is left alone, so "new  york" with
    // two spaces does not match. Entries with a blank side are skipped and the first of two equal
    // keys wins. Replacements are not scanned again, so "a" becomes "b" and not "c", and
    // characters such as + and . are literal.
    const QList<ApplyCase> cases = {
        {"send the jason file", {}, "send the jason file"},
        {"send the jason file", {{"  ", "x"}, {"jason", " \n"}}, "send the jason file"},
        {"send the jason file", kJason, "send the JSON file"},
        {"Jason and JASON", kJason, "JSON and JSON"},
        {"jasons myjason jason2 jason_id", kJason, "jasons myjason jason2 jason_id"},
        {"jason, (jason) jason-like", kJason, "JSON, (JSON) JSON-like"},
        {"I love New York", {{"  new\nyork  ", "NYC"}}, "I love NYC"},
        {"new  york", {{"  new\nyork  ", "NYC"}}, "new  york"},
        {"the jason", {{"jason", " JSON\n"}}, "the JSON"},
        {"new york and york", kYork, "NYC and Yorkshire"},
        {"Jason jason", {{"jason", "first"}, {"JASON", "second"}}, "first first"},
        {"a.b axb", {{"a.b", "dot"}}, "dot axb"},
        {"use x+ now", {{"x+", "plus"}}, "use plus now"},
        {"use xx now", {{"x+", "plus"}}, "use xx now"},
        {"a", {{"a", "b"}, {"b", "c"}}, "b"},
        {"katé kat٣ kat", {{"kat", "cat"}}, "katé kat٣ cat"},
        {"", kJason, ""},
    };
    for (const ApplyCase& c : cases)
        EXPECT_EQ(DictationWords::apply(c.text, c.words), c.expected) << c.text.toStdString();
}

TEST(DictationPunctuationConvert, Table)
{
    struct Case {
        // The text already in front of the dictation. It decides whether the first word gets a
        // capital: yes when it is empty, ends a sentence or ends with a line break, no after
        // "Note".
        QString context;
        QString text;
        QString expected;
    };
    // A mark at the very start is dropped, so "comma" alone gives nothing. Inside the text, a new
    // paragraph capitalises the next word but a new line does not. Commands match in any case and
    // across several spaces, yet only as whole words, so "periodic" and "comma2" stay as they are.
    const QList<Case> cases = {
        {"", "hello comma how are you question mark", "Hello, how are you?"},
        {"It works.", "and then period", "And then."},
        {"Note", "comma", ""},
        {"Note", "say open quote hello close quote", "say \"hello\""},
        {"Note", "open paren aside close paren", "(aside)"},
        {"Note", "well hyphen known", "well-known"},
        {"Note", "wait dash what", QStringLiteral("wait \u2014 what")},
        {"Note", "first new line second", "first\nsecond"},
        {"Note", "first new paragraph second", "first\n\nSecond"},
        {"Note", "stop Period and NEW   LINE next", "stop. And\nnext"},
        {"Note", "periodic comma2", "periodic comma2"},
        {"Note", "yes exclamation mark sure full stop", "yes! Sure."},
        {"Note\n", "item", "Item"},
        {"Note", "list colon a semicolon b", "list: a; b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationPunctuation::convert(c.text, c.context), c.expected) << c.text.toStdString();
}
