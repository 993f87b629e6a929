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

const QString kCastHeader = QStringLiteral(R"({"version":2,"width":80,"height":24})");

QString recordingEventsCastOf(const QStringList& lines, const QString& end = QStringLiteral("\n"))
{
    return kCastHeader + end + lines.join(end) + end;
}

TEST(RecordingOutputEvents, OnlyOutputEventsCountAndKeepTheirLinePositions)
{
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingOutputEvents::fromText(c.text), c.events);
    }
}

TEST(RecordingOutputEvents, ACRLFCastReadsLikeItsLFCopy)
{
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingOutputEvents::cleaned(c.data), c.cleaned);
    }
    const QString line = recordingEventsCastOf({QStringLiteral(R"([1,"o","\u001b[1mBold\u001b[0m\r\n"])")});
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
    const RecordingsResponse answer =
        RecordingsResponse::fromJson(json::parse(R"({"ok":false,"recordings":[{"file":"a.cast","size":3,"modified":"m"}]})"), {});
    ASSERT_EQ(answer.recordings.size(), 1);
    EXPECT_EQ(answer.recordings[0].id(), "a.cast");
}

} // namespace
