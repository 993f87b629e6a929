// Reading a recording's output events: which lines count, the ids that keep
// line positions, CR LF files, and the three cleaning patterns.
#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"
#include "TolvaneKit/models/recordings/RecordingsResponse.h"
#include "TolvaneKit/core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

// The header takes up the first line with content, and event positions are counted from the line
// after it.
const QString kCastHeader = QStringLiteral(R"({"version":2,"width":80,"height":24})");

// The same line end is used after the header, between the lines and after the last one, so passing
// CR LF changes the whole file consistently.
QString recordingEventsCastOf(const QStringList& lines, const QString& end = QStringLiteral("\n"))
{
    return kCastHeader + end + lines.join(end) + end;
}

TEST(RecordingOutputEvents, OnlyOutputEventsCountAndKeepTheirLinePositions)
{
    // The typed input in the middle is dropped but still uses up position 1, so the two output
    // events get the ids 0 and 2.
    const QString text = recordingEventsCastOf({R"([0.5,"o","A"])", R"([0.7,"i","typed"])", R"([3.0,"o","B"])"});
    const QList<RecordingOutputEvent> events = RecordingOutputEvents::fromText(text);
    EXPECT_EQ(events, (QList<RecordingOutputEvent>{{0, 0.5, "A"}, {2, 3.0, "B"}}));

    const struct {
        const char* name;
        QString text;
        QList<RecordingOutputEvent> events;
    } cases[] = {
        {"empty file", "", {}},
        {"header only", kCastHeader + "\n", {}},
        {"blank lines use no position", kCastHeader + "\n\n\n" + R"([1,"o","x"])" + "\n\n" + R"([2,"o","y"])", {{0, 1, "x"}, {1, 2, "y"}}},
        {"a leading line feed is no header", "\n" + kCastHeader + "\n" + R"([1,"o","x"])", {{0, 1, "x"}}},
        {"whole-number time", recordingEventsCastOf({R"([3,"o","x"])"}), {{0, 3.0, "x"}}},
        {"a fourth element is ignored", recordingEventsCastOf({R"([1,"o","x",{"k":1}])"}), {{0, 1, "x"}}},
        {"two elements are skipped", recordingEventsCastOf({R"([1,"o"])", R"([2,"o","y"])"}), {{1, 2, "y"}}},
        {"wrong types are skipped", recordingEventsCastOf({R"(["1","o","x"])", R"([1,"O","x"])", R"([1,"o",5])", R"({"t":1})", R"([2,"o","y"])"}),
         {{4, 2, "y"}}},
        {"a cut last line is skipped", recordingEventsCastOf({R"([1,"o","x"])"}) + R"([2,"o","unfinish)", {{0, 1, "x"}}},
        {"unsorted times are kept", recordingEventsCastOf({R"([5,"o","a"])", R"([1,"o","b"])"}), {{0, 5, "a"}, {1, 1, "b"}}},
    };
    // The ids tell skipped lines from blank ones. Four lines of wrong types use up 0 to 3, so the
    // good line after them is 4, while blank lines use nothing and the event after them is simply
    // the next number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingOutputEvents::fromText(c.text), c.events);
    }
}

TEST(RecordingOutputEvents, ACRLFCastReadsLikeItsLFCopy)
{
    // The backslash sequences sit in raw strings, so they are JSON escapes inside the data. The
    // real line ends come from the join alone, and they are all that differs between the two
    // copies.
    const QStringList lines{R"([0.1,"o","C:\\build> "])", R"([0.8,"i","msbuild\r"])", R"([1.2,"o","ok\r\n"])"};
    const QList<RecordingOutputEvent> lf = RecordingOutputEvents::fromText(recordingEventsCastOf(lines));
    ASSERT_EQ(lf.size(), 2);
    EXPECT_EQ(RecordingOutputEvents::fromText(recordingEventsCastOf(lines, "\r\n")), lf);
    EXPECT_EQ(RecordingOutputEvents::fromText(kCastHeader + "\r\n\r\n" + lines.join("\r\n\r\n") + "\r\n"), lf)
        << "CR LF blank lines are blank lines";
}

TEST(RecordingOutputEvents, CleaningRemovesTheThreeKindsOfSequenceAndEveryCR)
{
    const QChar esc(0x1B);
    const QChar bel(0x07);
    const struct {
        const char* name;
        QString data;
        QString cleaned;
    } cases[] = {
        {"a coloured word", QString(esc) + "[31mword" + esc + "[0m\r\n", "word\n"},
        {"a title ended by BEL", QString(esc) + "]0;my title" + bel + "word", "word"},
        {"a title ended by ESC backslash stays", QString(esc) + "]0;t" + esc + "\\word", QString(esc) + "]0;t" + esc + "\\word"},
        {"ESC [2~ stays (its last character is no letter)", QString(esc) + "[2~", QString(esc) + "[2~"},
        {"cursor moves with ? and ;", QString(esc) + "[?25l" + esc + "[12;40Hx", "x"},
        {"keypad and charset switches", QString(esc) + "=" + esc + ">" + esc + "(B" + esc + ")0z", "z"},
        {"a switch takes at most one letter", QString(esc) + "(AB", "B"},
        {"plain text keeps its CR-less self", "a\rb\r\n", "ab\n"},
        {"a CR inside a sequence is removed after the first pass", QString(esc) + "[3\r1mx", QString(esc) + "[31mx"},
        {"a CR between ESC and ] joins a title for the second pass", QString(esc) + "\r]0;t" + bel + "x", "x"},
        {"one pass per pattern, as a replacement does", QString(esc) + "[" + esc + "[1mmx", QString(esc) + "[mx"},
    };
    // The order of the passes decides the odd cases. A CR inside ESC [ hides that sequence from
    // the first pattern, and once the CR is gone the pattern is not tried again, so ESC [31m
    // remains. The title pattern runs after the CRs are removed and so does see the joined ESC ].
    // Text that a removal pushes together is likewise not searched a second time by the same
    // pattern.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingOutputEvents::cleaned(c.data), c.cleaned);
    }
    const QString line = recordingEventsCastOf({QStringLiteral(R"([1,"o","\u001b[1mBold\u001b[0m\r\n"])")});
    // value(0) gives a default event when the list is empty, so a parsing failure shows up as a
    // mismatch and not as a crash.
    EXPECT_EQ(RecordingOutputEvents::fromText(line).value(0).text, "Bold\n") << "events carry the cleaned text";
}

TEST(RecordingOutputEvents, WaitsAreTheGapCappedAt1200ms)
{
    const struct {
        double time;
        double next;
        qint64 ms;
    } cases[] = {
        {0.5, 3.0, 1200}, {1.0, 2.2, 1200}, {1.0, 1.5, 500}, {1.0, 1.0, 0}, {2.0, 1.0, 0},
        {0.0, std::numeric_limits<double>::quiet_NaN(), 0}, {0.0, 0.0004, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordingOutputEvents::waitMs(c.time, c.next), c.ms) << c.time << " " << c.next;
}

TEST(RecordingOutputEvents, RecordingsAreKeyedByTheirFile)
{
    // The list is read even though ok is false, and the file name serves as the id.
    const RecordingsResponse answer =
        RecordingsResponse::fromJson(json::parse(R"({"ok":false,"recordings":[{"file":"a.cast","size":3,"modified":"m"}]})"), {});
    ASSERT_EQ(answer.recordings.size(), 1);
    EXPECT_EQ(answer.recordings[0].id(), "a.cast");
}

} // namespace

namespace {

/// The same text read line by line through the JSON document reader alone.
QList<RecordingOutputEvent> recordingEventsByDocument(const QString& text)
{
    QList<RecordingOutputEvent> events;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The CR has to go before the empty lines are removed. Otherwise a blank CR LF line would
    // survive as a lone CR, use up a position and shift the ids after it.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    lines.removeAll(QString());
    // Starting at 1 passes over the header, and i - 1 makes the first line after it position 0. An
    // empty text leaves no lines, so the loop does not run.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (std::optional<RecordingOutputEvent> event = RecordingOutputEvents::fromLine(lines[i], int(i - 1))) events.append(*event);
    return events;
}

TEST(RecordingOutputEvents, TheDirectReaderAgreesWithTheJSONDocumentReader)
{
    // The list mixes valid JSON in unusual spellings with lines that JSON forbids, such as a
    // leading zero, a bare point or text after the array. Which of them become events is not
    // written down here; what counts is that both readers give the same answer, ids included.
    const QStringList lines{
        R"([0.5,"o","plain"])",
        R"([ 1 , "o" , "spaced" ] )",
        "\t[2,\"o\",\"tabs around\"]\t",
        R"([3,"o","\" \\ \/ \b \f \n \r \t"])",
        R"([4,"o","\u0041\u00e9\u2713"])",
        R"([5,"o","\ud83d\ude80 escaped pair"])",
        QStringLiteral(u"[6,\"o\",\"raw pair \U0001F680\"]"),
        R"([7,"o","\ud83d lone escape"])",
        R"([8,"o","nul \u0000 inside"])",
        R"([9,"o","bad \x escape"])",
        R"([1e1,"o","exponent"])",
        R"([-0.25,"o","negative"])",
        R"([0.1000000000000000055511151231257827,"o","many digits"])",
        R"([01,"o","leading zero"])",
        R"([1.,"o","bare point"])",
        R"([.5,"o","no integer part"])",
        R"([12,"o","four",{"x":1}])",
        R"([13,"o","trailing"] junk)",
        R"([14,"o","unterminated])",
        R"([15,"o",["nested"]])",
        R"([16,"o","raw	tab"])",
        R"([17,"r","80x24"])",
        R"([18,"o","]"])",
        R"([19,"o",""])",
        R"([20,"o","\u001b[1mbold\u001b[0m\r\n"])",
        R"([21, "o", "\uD800\uDC00 upper-case escapes"])",
    };
    const QString text = recordingEventsCastOf(lines);
    const QList<RecordingOutputEvent> direct = RecordingOutputEvents::fromText(text);
    EXPECT_EQ(direct, recordingEventsByDocument(text));
    // Two empty lists would be equal too, so this lower limit keeps the comparison above from
    // passing when nothing is read.
    EXPECT_GE(direct.size(), 15) << "most lines are events";
    for (const RecordingOutputEvent& e : direct) EXPECT_FALSE(e.text.contains(QChar(0x1B)));

    // Byte for byte on a long generated cast too.
    QString generated = kCastHeader + "\n";
    // Each event stays on one line because its \r\n is a JSON escape, and the real line feed is
    // added at the end. The times have three decimals, so i = 7 gives 0.091, and the colour digit
    // runs from 0 to 7.
    for (int i = 0; i < 2000; ++i)
        generated += QStringLiteral(R"([%1,"o","\u001b[3%2mstep %3\u001b[0m ok \"q\" \\ \ud83d\ude80\r\n"])").arg(i * 0.013, 0, 'f', 3).arg(i % 8).arg(i) + "\n";
    EXPECT_EQ(RecordingOutputEvents::fromText(generated), recordingEventsByDocument(generated));
}

} // namespace
