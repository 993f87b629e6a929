#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/streams/SSEEventAssembler.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

const QString kEvent = R"({"eventId":"e1","type":"assistant.output","source":"cli","content":"hi"})";

/// Runs lines through an event assembler and the frame decoder; frames as
/// "event:<id>" / "cursor:<next>|<hasMore>|<reset>", errors as "error".
QStringList run(const QStringList& lines)
{
    SSEEventAssembler decoder;
    QStringList out;
    for (const QString& line : lines) {
        try {
            const auto event = decoder.consume(line);
            if (!event) continue;
            const auto frame = SessionConversationSSEDecoder::frameOf(*event);
            if (!frame) continue;
            if (const auto* e = std::get_if<SessionConversationEvent>(&*frame)) out.append("event:" + e->eventID);
            else {
                const auto& c = std::get<SessionConversationCursorFrame>(*frame);
                out.append(QStringLiteral("cursor:%1|%2|%3").arg(c.next.value_or("-")).arg(c.hasMore).arg(c.reset));
            }
        } catch (const JsonError&) {
            out.append("error");
            EXPECT_TRUE(decoder.isIdle());
        }
    }
    return out;
}

} // namespace

TEST(SessionConversationSSEDecoder, Table)
{
    struct Case {
        const char* name;
        QStringList lines;
        QStringList expected;
    };
    const Case cases[] = {
        {"cursor with hasMore only", {"event: cursor", R"(data: {"hasMore":true})", ""}, {"cursor:-|1|0"}},
        {"event name without blank", {"event:cursor", R"(data:{"hasMore":false,"nextCursor":"c2"})", ""}, {"cursor:c2|0|0"}},
        {"event name with blanks around", {"event: \t cursor \t", R"(data: {"hasMore":true,"resetCursor":true})", ""}, {"cursor:-|1|1"}},
        {"capitalised field is ignored", {"Event: cursor", R"(data: {"hasMore":true})", ""}, {}},
        {"two spaces keep one", {"event: session-event", "data:  " + kEvent, ""}, {"event:e1"}},
        {"data split between members", {"event: session-event", R"(data: {"eventId":"e2","type":"t",)", R"(data: "source":"s"})", ""}, {"event:e2"}},
        {"split inside a string fails", {"event: session-event", R"(data: {"eventId":"e)", R"(data: 2","type":"t","source":"s"})", ""}, {"error"}},
        {"null resetCursor is false", {"event: cursor", R"(data: {"hasMore":true,"resetCursor":null})", ""}, {"cursor:-|1|0"}},
        {"missing hasMore fails, next event fine", {"event: cursor", R"(data: {"nextCursor":"x"})", "", "event: session-event", "data: " + kEvent, ""}, {"error", "event:e1"}},
        {"data without event name is dropped", {"data: " + kEvent, ""}, {}},
        {"blank line forgets the name", {"event: session-event", "", "data: " + kEvent, ""}, {}},
        {"comments and other fields change nothing", {"event: session-event", ": keepalive", "id: 7", "data: " + kEvent, "retry: 5", ""}, {"event:e1"}},
        {"empty data fails", {"event: session-event", "data:", ""}, {"error"}},
        {"CR is not trimmed from the name", {"event: cursor\r", R"(data: {"hasMore":true})", ""}, {}},
        {"wrong type fails", {"event: cursor", R"(data: {"hasMore":"yes"})", ""}, {"error"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.lines), c.expected) << c.name;
}

TEST(SSELineSplitter, CutsAtLineFeedsAndDropsOneCarriageReturn)
{
    SSELineSplitter splitter;
    QStringList lines;
    auto collect = [&](const QString& l) {
        lines.append(l);
        return true;
    };
    splitter.feed("a\r\nb\r\r\n\r\r\nc\rd\n", collect);
    EXPECT_EQ(lines, (QStringList{"a", "b\r", "\r", "c\rd"}));
    lines.clear();
    // A line split across chunks, invalid UTF-8 replaced.
    splitter.feed("da", collect);
    splitter.feed(QByteArray("ta: x\xff", 6), collect);
    splitter.feed("y\n", collect);
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("data: x\uFFFDy")}));
    lines.clear();
    splitter.feed("tail", collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, (QStringList{"tail", ""}));
    lines.clear();
    splitter.finish(collect);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(SSELineSplitter, ALineOverTheBoundEndsTheStream)
{
    SSELineSplitter splitter(16);
    auto ignore = [](const QString&) { return true; };
    EXPECT_NO_THROW(splitter.feed("0123456789\n", ignore));
    EXPECT_NO_THROW(splitter.feed("0123456789", ignore));
    EXPECT_THROW(splitter.feed("0123456789", ignore), SSELineTooLongError);
    SSELineSplitter whole(16); // the whole line in one chunk
    EXPECT_THROW(whole.feed("0123456789abcdefg\n", ignore), SSELineTooLongError);
}

TEST(SSELineSplitter, ChunkBoundariesDoNotChangeTheLines)
{
    const QByteArray body("event: a\r\ndata: x\r\r\n\r\ndata: \xc3\xa9\xff\r\nlast\r", 38);
    auto split = [&](qsizetype step) {
        SSELineSplitter splitter;
        QStringList lines;
        auto collect = [&](const QString& l) {
            lines.append(l);
            return true;
        };
        for (qsizetype i = 0; i < body.size(); i += step) splitter.feed(QByteArrayView(body).sliced(i, std::min(step, body.size() - i)), collect);
        splitter.finish(collect);
        return lines;
    };
    const QStringList expected{"event: a", "data: x\r", "", QString::fromUtf8("data: \u00e9\uFFFD"), "last\r", ""};
    for (qsizetype step : {1, 2, 3, 7, 38}) EXPECT_EQ(split(step), expected) << step;
}

// Data lines without a blank line used to pile up without limit; one event's
// data is bounded like a line is, and the stream can go on after the error.
TEST(SSEEventAssembler, AnEventOverTheDataBoundEndsWithAStreamError)
{
    const QString mebibyte = QStringLiteral("data: ") + QString(1024 * 1024 - 1, QLatin1Char('x'));
    SSEEventAssembler decoder;
    EXPECT_NO_THROW(decoder.consume(QStringLiteral("event: session-event")));
    int accepted = 0;
    try {
        for (; accepted < 64; ++accepted) decoder.consume(mebibyte);
    } catch (const SSEEventTooLargeError&) {
    }
    EXPECT_EQ(accepted, 16); // 16 lines of 1 MiB minus the joining line ends fit; the 17th does not
    EXPECT_TRUE(decoder.isIdle());

    // A small bound shows the boundary exactly: joined data of 10 bytes fits, 11 does not.
    SSEEventAssembler small(10);
    EXPECT_NO_THROW(small.consume(QStringLiteral("data: 12345")));
    EXPECT_NO_THROW(small.consume(QStringLiteral("data: 1234"))); // 5 + "\n" + 4
    EXPECT_THROW(small.consume(QStringLiteral("data: ")), SSEEventTooLargeError); // one more line end
    EXPECT_THROW(small.consume(QStringLiteral("data: \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")), SSEEventTooLargeError); // 12 bytes of UTF-8

    // After the error the next event decodes normally.
    EXPECT_EQ(run({"event: session-event", "data: " + kEvent, ""}), QStringList{"event:e1"});
}

TEST(SSEEventAssembler, ALargeEventsStorageIsReleasedAfterIt)
{
    SSEEventAssembler decoder;
    const QString big = R"({"eventId":"big","type":"assistant.output","source":"cli","content":")" +
                        QString(4 * 1024 * 1024, QLatin1Char('y')) + R"("})";
    decoder.consume(QStringLiteral("event: session-event"));
    decoder.consume(QStringLiteral("data: ") + big);
    const auto event = decoder.consume(QString());
    ASSERT_TRUE(event);
    const auto frame = SessionConversationSSEDecoder::frameOf(*event);
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::get<SessionConversationEvent>(*frame).eventID, QStringLiteral("big"));
    EXPECT_LE(decoder.retainedBytes(), SSEEventAssembler::kKeptBufferBytes);

    // Small events keep reusing their storage.
    decoder.consume(QStringLiteral("event: session-event"));
    decoder.consume(QStringLiteral("data: ") + kEvent);
    ASSERT_TRUE(decoder.consume(QString()));
    EXPECT_GT(decoder.retainedBytes(), 0);

    SSELineSplitter splitter;
    const QByteArray longLine(3 * 1024 * 1024, 'z');
    int lines = 0;
    const auto count = [&](const QString&) { return ++lines, true; };
    splitter.feed(longLine.left(1000), count); // the line arrives in pieces, so it is buffered
    splitter.feed(QByteArrayView(longLine).sliced(1000), count);
    splitter.feed("\n", count);
    EXPECT_EQ(lines, 1);
    EXPECT_LE(splitter.retainedBytes(), SSELineSplitter::kKeptBufferBytes);
}

// The frame stream keeps the event-stream rule (one leading space goes); the
// plain event reader trims spaces and tabs at both ends of each data line and
// also takes a last event the body ended without its empty line.
TEST(SSEEventAssembler, DataTextRulesAndTheUnfinishedEvent)
{
    struct Case {
        const char* name;
        QStringList lines;
        QByteArray oneSpace;
        QByteArray trimmed;
    };
    const Case cases[] = {
        {"one space", {"data: a"}, "a", "a"},
        {"no space", {"data:a"}, "a", "a"},
        {"blanks around", {"data: \t a b \t "}, "\t a b \t ", "a b"},
        {"two lines join with LF", {"data:  x", "data:y\t"}, " x\ny\t", "x\ny"},
        {"an empty data line counts", {"data:", "data: z"}, "\nz", "\nz"},
        {"other fields pass", {"id: 1", "data: q", ": note", "retry: 3"}, "q", "q"},
    };
    for (const Case& c : cases) {
        for (const auto rule : {SSEEventAssembler::DataText::oneSpace, SSEEventAssembler::DataText::trimBlanks}) {
            const QByteArray expected = rule == SSEEventAssembler::DataText::oneSpace ? c.oneSpace : c.trimmed;
            SSEEventAssembler closed(SSEEventAssembler::kMaxEventDataBytes, rule);
            SSEEventAssembler unfinished(SSEEventAssembler::kMaxEventDataBytes, rule);
            closed.consume("event: e");
            for (const QString& line : c.lines) {
                EXPECT_FALSE(closed.consume(line)) << c.name;
                EXPECT_FALSE(unfinished.consume(line)) << c.name;
            }
            const auto event = closed.consume(QString());
            ASSERT_TRUE(event) << c.name;
            EXPECT_EQ(event->name, "e") << c.name;
            EXPECT_EQ(event->data, expected) << c.name;
            EXPECT_TRUE(closed.isIdle()) << c.name;
            const auto last = unfinished.takeUnfinished();
            ASSERT_TRUE(last) << c.name;
            EXPECT_EQ(last->data, expected) << c.name;
            EXPECT_TRUE(unfinished.isIdle()) << c.name;
        }
    }
    // Nothing unfinished without data; the name alone is forgotten.
    SSEEventAssembler named;
    named.consume("event: cursor");
    EXPECT_FALSE(named.takeUnfinished());
    EXPECT_TRUE(named.isIdle());
    // The bound counts the trimmed text.
    SSEEventAssembler small(3, SSEEventAssembler::DataText::trimBlanks);
    EXPECT_NO_THROW(small.consume("data:   abc   "));
    EXPECT_THROW(small.consume("data: d"), SSEEventTooLargeError);
}

// The stream reader hands the assembler each line's bytes; the events must be
// exactly those of the same lines decoded to text first (invalid sequences
// replaced, blanks trimmed by the same rules, the same bound).
TEST(SSEEventAssembler, ByteLinesGiveTheEventsOfTheirDecodedText)
{
    struct Case {
        const char* name;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"plain event", {"event: session-event", "data: " + kEvent.toUtf8(), ""}},
        {"two data lines", {"event: e", "data:  x", "data:y\t", ""}},
        {"byte order mark kept", {"event: e", "data: \xef\xbb\xbf{}", ""}},
        {"lone invalid byte", {"event: e", "data: a\xff" "b", ""}},
        {"truncated sequence before a blank", {"event: e", "data: \t\xe2\x82 \t", ""}},
        {"truncated sequence at the end", {"event: e", "data: x\xe2\x82", ""}},
        {"overlong form", {"event: e", "data: \xc0\xaf", ""}},
        {"encoded surrogate", {"event: e", "data: \xed\xa0\x80", ""}},
        {"noncharacter", {"event: e", "data: \xef\xbf\xbf", ""}},
        {"last code point", {"event: e", "data: \xf4\x8f\xbf\xbf", ""}},
        {"past the last code point", {"event: e", "data: \xf4\x90\x80\x80", ""}},
        {"NUL inside", {"event: e", QByteArray("data: a\0b", 9), ""}},
        {"valid and invalid lines mixed", {"event: e", "data: \xc3\xa9", "data: \xc3", "data: z", ""}},
        {"names with no-break spaces", {"event:\xc2\xa0" "cursor\xe2\x80\x83", "data: 1", ""}},
        {"an invalid name", {"event: c\xffursor", "data: 1", ""}},
        {"names change and repeat", {"event: a", "data: 1", "", "event: b", "data: 2", "", "event: b", "data: 3", "",
                                     "event: a", "data: 4", ""}},
        {"empty name", {"event:", "data: 1", ""}},
        {"name forgotten at a blank line", {"event: a", "", "data: 1", ""}},
        {"other fields", {"id: 1", ": note", "Data: x", "data: q", "retry: 3", ""}},
    };
    for (const Case& c : cases) {
        for (const auto rule : {SSEEventAssembler::DataText::oneSpace, SSEEventAssembler::DataText::trimBlanks}) {
            for (const qsizetype bound : {SSEEventAssembler::kMaxEventDataBytes, qsizetype(3)}) {
                SSEEventAssembler bytes(bound, rule);
                SSEEventAssembler text(bound, rule);
                auto step = [](SSEEventAssembler& a, auto line) -> QString {
                    try {
                        std::optional<SSEEvent> event;
                        if constexpr (std::is_same_v<decltype(line), QString>) event = a.consume(line);
                        else event = a.consumeBytes(line);
                        if (!event) return QStringLiteral("-");
                        return event->name + QLatin1Char('|') + QString::fromLatin1(event->data.toHex());
                    } catch (const SSEEventTooLargeError&) {
                        return QStringLiteral("too large");
                    }
                };
                QStringList fromBytes, fromText;
                for (const QByteArray& line : c.lines) {
                    fromBytes << step(bytes, QByteArrayView(line));
                    fromText << step(text, QString::fromUtf8(line));
                    EXPECT_EQ(bytes.isIdle(), text.isIdle()) << c.name;
                }
                EXPECT_EQ(fromBytes, fromText) << c.name << " bound " << bound;
                const auto a = bytes.takeUnfinished();
                const auto b = text.takeUnfinished();
                EXPECT_EQ(a.has_value(), b.has_value()) << c.name;
            }
        }
    }
}

// Lines that end at CR, LF or CRLF, cut anywhere between chunks (also between
// the CR and the LF of one line end), give the same lines.
TEST(SSELineSplitter, AnyLineEndCutAnywhere)
{
    const QByteArray body("event: a\r\ndata: x\rdata: y\n\r\n\n\rdata: \xc3\xa9\r\r\nlast");
    const QList<QByteArray> expected{"event: a", "data: x", "data: y", "", "", "", "data: \xc3\xa9", "", "last", ""};
    for (qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(8), qsizetype(13), body.size()}) {
        SSELineSplitter splitter(SSELineSplitter::kMaxLineBytes, SSELineSplitter::LineEnds::any);
        QList<QByteArray> lines;
        auto collect = [&](QByteArrayView l) {
            lines.append(l.toByteArray());
            return true;
        };
        for (qsizetype i = 0; i < body.size(); i += step)
            splitter.feedBytes(QByteArrayView(body).sliced(i, std::min(step, body.size() - i)), collect);
        splitter.finishBytes(collect);
        EXPECT_EQ(lines, expected) << step;
    }
    // A handler that stops the splitter is not called again for that chunk.
    SSELineSplitter stopping(SSELineSplitter::kMaxLineBytes, SSELineSplitter::LineEnds::any);
    int calls = 0;
    EXPECT_FALSE(stopping.feedBytes("a\rb\nc\r\n", [&](QByteArrayView) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

// A handler that throws (an event over its bound) leaves no part of the
// buffered line behind for the next one.
TEST(SSELineSplitter, AThrowingHandlerLeavesNoPendingLine)
{
    for (const auto ends : {SSELineSplitter::LineEnds::lf, SSELineSplitter::LineEnds::any}) {
        SSELineSplitter splitter(SSELineSplitter::kMaxLineBytes, ends);
        QList<QByteArray> lines;
        splitter.feedBytes("first pa", [](QByteArrayView) { return true; });
        EXPECT_THROW(splitter.feedBytes("rt\n", [](QByteArrayView) -> bool { throw SSEEventTooLargeError(); }),
                     SSEEventTooLargeError);
        EXPECT_FALSE(splitter.hasPending());
        splitter.feedBytes("second\n", [&](QByteArrayView l) {
            lines.append(l.toByteArray());
            return true;
        });
        EXPECT_EQ(lines, QList<QByteArray>{"second"});
    }
}

namespace {

/// Feeds `body` in pieces of `step` bytes through the byte road the stream
/// reader takes (line splitter at LF, assembler on line bytes, frame
/// decoder), then ends it; frames as "event:<id>:<content size>" or
/// "cursor:<next>", a decoding error as "error" (which ends the stream).
QStringList framesOfBody(const QByteArray& body, qsizetype step)
{
    SSELineSplitter splitter;
    SSEEventAssembler assembler;
    QStringList out;
    const auto onLine = [&](QByteArrayView line) {
        const std::optional<SSEEvent> event = assembler.consumeBytes(line);
        if (!event) return true;
        const std::optional<SessionConversationStreamFrame> frame = SessionConversationSSEDecoder::frameOf(*event);
        if (!frame) return true;
        if (const auto* e = std::get_if<SessionConversationEvent>(&*frame))
            out.append(QStringLiteral("event:%1:%2").arg(e->eventID).arg(e->content.value_or(QString()).size()));
        else
            out.append("cursor:" + std::get<SessionConversationCursorFrame>(*frame).next.value_or("-"));
        return true;
    };
    try {
        for (qsizetype at = 0; at < body.size(); at += step)
            splitter.feedBytes(QByteArrayView(body).sliced(at, std::min(step, body.size() - at)), onLine);
        splitter.finishBytes(onLine);
    } catch (const JsonError&) {
        out.append("error");
    }
    return out;
}

QByteArray sseEventBytes(const QByteArray& id, qsizetype contentBytes, const QByteArray& lineEnd)
{
    return "event: session-event" + lineEnd + R"(data: {"eventId":")" + id
        + R"(","type":"assistant.output","source":"agent","content":")" + QByteArray(contentBytes, 'c') + "\"}" + lineEnd
        + lineEnd;
}

} // namespace

// However the body is cut into reads (inside a line, between a CR and its
// LF, inside a multi-megabyte line), the frames are the same, and a body that
// ends early gives what the end-of-data rule says: a last line without its
// line end is still read (and a cut JSON text fails), data lines without
// their closing empty line are dropped.
TEST(SSEByteRoad, FramesDoNotDependOnHowTheBodyIsCut)
{
    const QByteArray mib = sseEventBytes("big", 1024 * 1024, "\r\n");
    const QByteArray cursor = "event: cursor\r\ndata: {\"nextCursor\":\"c9\",\"hasMore\":false}\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray body;
        QStringList expected;
    };
    const Case cases[] = {
        {"LF line ends", sseEventBytes("e1", 3, "\n") + sseEventBytes("e2", 0, "\n"), {"event:e1:3", "event:e2:0"}},
        {"CRLF line ends", sseEventBytes("e1", 5, "\r\n") + cursor, {"event:e1:5", "cursor:c9"}},
        {"LF and CRLF mixed", sseEventBytes("e1", 1, "\n") + sseEventBytes("e2", 2, "\r\n"), {"event:e1:1", "event:e2:2"}},
        {"a 1 MiB event between small ones", sseEventBytes("e1", 1, "\r\n") + mib + cursor,
         {"event:e1:1", "event:big:1048576", "cursor:c9"}},
        {"body ends inside a data line", sseEventBytes("e1", 1, "\n") + sseEventBytes("e2", 7, "\n").left(60),
         {"event:e1:1", "error"}},
        {"body ends inside the 1 MiB line", mib.left(700 * 1024), {"error"}},
        {"body ends after a data line, before its empty line", sseEventBytes("e1", 1, "\n") + sseEventBytes("e2", 4, "\n").chopped(1),
         {"event:e1:1"}},
        {"body ends right after the JSON of a data line", sseEventBytes("e1", 4, "\r\n").chopped(4), {"event:e1:4"}},
        {"body ends between the CR and LF of a data line", sseEventBytes("e1", 4, "\r\n").chopped(3), {"event:e1:4"}},
    };
    for (const Case& c : cases) {
        for (const qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(4096), qsizetype(65536), c.body.size()}) {
            if (step < 7 && c.body.size() > 65536) continue; // byte-sized pieces are shown by the small bodies
            EXPECT_EQ(framesOfBody(c.body, step), c.expected) << c.name << ", pieces of " << step;
        }
    }
}
