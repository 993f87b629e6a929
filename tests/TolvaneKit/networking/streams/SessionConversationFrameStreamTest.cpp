/*
 * Exercises the reader that turns the chat stream's server-sent events into typed frames, running
 * it over HTTP against a simulated server. The tests install a route, ask a
 * SessionConversationFrameStream for a sequence and pull frames with next() until it yields
 * nothing or throws. A sequence receives in the background as soon as it is made, so a test may
 * find it finished while frames still wait in its queue. Routes have to be in place before
 * frames() is called. The second fixture adds an InteractionRecorder and checks what the same
 * requests leave in telemetry.
 */
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"
#include "TolvaneKit/networking/streams/SSEReader.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "homesim/SseStream.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace tolvane {
namespace {

const QString kPath = QStringLiteral("/api/home/chat/stream");

// The id is pasted in without JSON escaping, so it must hold no quotes or backslashes. The "%1" is
// the sole placeholder in the text.
QByteArray eventJson(const QString& id)
{
    return QStringLiteral(R"({"eventId":"%1","type":"assistant.output","source":"agent","content":"hi"})").arg(id).toUtf8();
}

class SessionConversationFrameStreamTest : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The id holds a space, so the query has to be escaped on the way out for the server to read
    // back the same value.
    SessionConversationTarget target{QStringLiteral("mac"), QStringLiteral("claude"), QStringLiteral("s 1")};

    /// Reads every frame until the end; returns the error text when it failed.
    struct Drained {
        QList<SessionConversationStreamFrame> frames;
        // Null when the sequence ended normally, so it can be tested like a bool.
        std::exception_ptr error;
    };
    // Runs the whole read loop as one coroutine and blocks until it is done. That blocking is what
    // keeps the captured reference and the temporary lambda alive for as long as the coroutine
    // uses them.
    Drained drain(SessionConversationFrameSequence& sequence)
    {
        return test::runTask([&]() -> QCoro::Task<Drained> {
            Drained out;
            try {
                while (auto frame = co_await sequence.next()) out.frames.append(*frame);
            } catch (...) {
                // Caught inside the coroutine so that the frames read before the failure are
                // returned together with it. Letting it escape through runTask would lose them.
                out.error = std::current_exception();
            }
            co_return out;
        }());
    }
};

TEST_F(SessionConversationFrameStreamTest, RequestCarriesQueryAcceptAndCookie)
{
    // Closing without sending anything gives an empty body, which is a normal end: no frames and
    // no error.
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) { stream->close(); });
    SessionConversationFrameStream stream(client());
    // Three cursors are tried: none, an empty string, and "c 1". The first two must look the same
    // on the wire.
    for (const std::optional<QString>& cursor : {std::optional<QString>(), std::optional<QString>(QString()),
                                                 std::optional<QString>(QStringLiteral("c 1"))}) {
        auto frames = stream.frames(target, cursor);
        // Each sequence is drained before the next one is made, so the server logs the requests in
        // loop order. The indexes 0 to 2 below depend on that.
        const Drained drained = drain(*frames);
        EXPECT_FALSE(drained.error);
    }
    const auto requests = server().requestsTo(kPath);
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests) {
        EXPECT_EQ(request.queryValue("machine"), "mac");
        EXPECT_EQ(request.queryValue("cli"), "claude");
        EXPECT_EQ(request.queryValue("id"), "s 1");
        EXPECT_EQ(request.header("accept"), "text/event-stream");
        EXPECT_EQ(request.header("cookie"), "cli_session=c00kie");
    }
    EXPECT_FALSE(requests[0].query.hasQueryItem("cursor"));
    // An empty cursor is left out of the query altogether, not sent as "cursor=".
    EXPECT_FALSE(requests[1].query.hasQueryItem("cursor"));
    EXPECT_EQ(requests[2].queryValue("cursor"), "c 1");
}

// Follows two runs of events, each closed by a cursor frame. The hook gets e1, e2 and e3 as one
// batch when the c2 cursor arrives. The run holding e4 is closed by a cursor with resetCursor set,
// and no batch is handed over for it.
TEST_F(SessionConversationFrameStreamTest, RunOfEventsIsWarmedOnceBeforeItsCursor)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", eventJson("e1"));
        // Written by hand to put CRLF line ends in the middle of the run. The event must join the
        // same batch as its neighbours.
        stream->sendRaw("event: session-event\r\ndata: " + eventJson("e2") + "\r\n\r\n");
        stream->send("session-event", eventJson("e3"));
        stream->send("cursor", R"({"nextCursor":"c2","hasMore":false})");
        stream->send("session-event", eventJson("e4"));
        stream->send("cursor", R"({"nextCursor":"c3","hasMore":true,"resetCursor":true})");
        stream->close();
    });
    SessionConversationFrameStream stream(client());
    QList<QStringList> warmed;
    // Stays -1 if the hook never runs; the comparison of the recorded batches below catches that
    // case.
    int framesSeenAtWarm = -1;
    // The hook has to look into the sequence, which does not exist until frames() returns. The
    // pointer must be set before drain() starts reading, because the hook dereferences it without
    // a check.
    SessionConversationFrameSequence* live = nullptr;
    stream.setWarmStreamBatch([&](const QList<SessionConversationEvent>& batch, const QString& machine) {
        QStringList ids;
        for (const auto& e : batch) ids << e.eventID;
        warmed << ids;
        EXPECT_EQ(machine, "mac");
        // Records how full the queue is at the moment of the warm-up, which shows whether the
        // cursor frame was already put in.
        framesSeenAtWarm = int(live->queuedCount());
    });
    auto frames = stream.frames(target, std::nullopt);
    live = frames.get();
    const Drained drained = drain(*frames);
    ASSERT_FALSE(drained.error);
    // Four events and two cursors in the order sent: e1 to e3 at 0 to 2, cursor c2 at 3, e4 at 4
    // and cursor c3 at 5. The std::get calls below rely on these positions.
    ASSERT_EQ(drained.frames.size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<SessionConversationEvent>(drained.frames[i]).eventID, QStringLiteral("e%1").arg(i + 1));
    const auto& cursor = std::get<SessionConversationCursorFrame>(drained.frames[3]);
    EXPECT_EQ(cursor.next, "c2");
    EXPECT_FALSE(cursor.hasMore);
    // One warm-up for the first run, none for the run closed by a reset.
    EXPECT_EQ(warmed, (QList<QStringList>{{"e1", "e2", "e3"}}));
    EXPECT_LE(framesSeenAtWarm, 3); // the cursor frame was not queued yet
    EXPECT_TRUE(std::get<SessionConversationCursorFrame>(drained.frames[5]).reset);
    // The sequence object is still alive here, so it must have left the registry by itself when
    // the stream ended.
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 0);
}

// Two kinds of refusal are covered. A 200 answer with the wrong content type becomes a decoding
// error whose detail names the type received, while a failing status is reported through the
// status itself, with 503 mapped to its own kind.
TEST_F(SessionConversationFrameStreamTest, NonEventStreamAnswersAreRefusedWithTheirStatus)
{
    // Each refusal names what was wrong: the status, or what came instead of an event stream.
    struct Case {
        const char* name;
        homesim::SimResponse response;
        // Expected from refusedStatus(), which reports 200 too when the content type was the
        // reason for the refusal.
        int status;
        APIError::Case kind;
        QString text;
        // Compared for decoding errors alone; the other rows leave it empty.
        QString detail;
    };
    const QList<Case> cases = {
        {"json at 200", homesim::SimResponse::json(QJsonObject{{"ok", true}}), 200, APIError::Case::decoding,
         "Unexpected response shape from conversation stream.",
         "HTTP 200 answered application/json instead of an event stream"},
        {"signed out", homesim::SimResponse::error(401, "unauthorized"), 401, APIError::Case::httpStatus,
         "Signed out by the server (HTTP 401). Sign out to sign in again.", ""},
        {"server error", homesim::SimResponse::error(500, "disk full"), 500, APIError::Case::httpStatus,
         "Server error (HTTP 500).", ""},
        {"restarting", homesim::SimResponse::empty(503), 503, APIError::Case::serverRestarting,
         "Tolvane is not answering. Your last view is kept.", ""},
        {"login page", homesim::SimResponse::html("<html>login</html>"), 200, APIError::Case::decoding,
         "Unexpected response shape from conversation stream.",
         "HTTP 200 answered text/html; charset=utf-8 instead of an event stream"},
    };
    // Shared by all the cases, so a refused request must leave the stream able to start the next
    // one.
    SessionConversationFrameStream stream(client());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the log so that the hit count at the end of the loop covers this case alone.
        server().clearRequests();
        // The response is copied into the handler because the route belongs to the fixture's
        // server, which outlives the local list of cases.
        server().route("GET", kPath, [r = c.response](const homesim::SimRequest&) { return r; });
        auto frames = stream.frames(target, std::nullopt);
        const Drained drained = drain(*frames);
        // Has to stop the test on a null error, since std::rethrow_exception must not be given a
        // null pointer.
        ASSERT_TRUE(drained.error);
        try {
            // An exception that is not an APIError is not caught here, so it leaves the test body
            // and fails the test.
            std::rethrow_exception(drained.error);
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.errorDescription(), c.text);
            if (c.kind == APIError::Case::decoding) {
                EXPECT_EQ(error.detail(), c.detail);
            }
        }
        EXPECT_EQ(frames->refusedStatus(), c.status);
        EXPECT_TRUE(drained.frames.isEmpty());
        EXPECT_EQ(server().hitCount(kPath), 1); // no loop
    }
}

// Covers two ways to stop early: cancelAll() on the shared registry, and destroying the sequence.
// Both must close the connection and remove the registry entry.
TEST_F(SessionConversationFrameStreamTest, CancellingClosesTheConnectionAndEmptiesTheRegistry)
{
    QPointer<homesim::SseStream> open;
    server().sseRoute(kPath, [&](homesim::SseStream* stream, const homesim::SimRequest&) {
        open = stream;
        stream->send("session-event", eventJson("e1"));
    });
    SessionConversationFrameStream stream(client());
    auto frames = stream.frames(target, std::nullopt);
    // The sequence is registered by the time frames() returns, before anyone has asked for a
    // frame.
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 1);
    const auto first = test::runTask(frames->next());
    ASSERT_TRUE(first);
    // Makes sure a connection is really open first; otherwise the later wait for a count of 0
    // could succeed without anything having been closed.
    ASSERT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 1; }));

    BackgroundStreamRegistry::shared().cancelAll(); // the app going to the background
    // The finished state is visible at once, with no turn of the event loop in between.
    EXPECT_TRUE(frames->isFinished());
    // Reading after a cancel throws instead of returning an empty frame, so a reader can tell a
    // cancel from the normal end of the stream.
    EXPECT_THROW(test::runTask(frames->next()), CancelledError);
    // The server notices the closed connection later, through the event loop, so this is waited
    // for instead of checked directly.
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 0);

    // Dropping a sequence does the same.
    auto second = stream.frames(target, std::nullopt);
    ASSERT_TRUE(test::runTask(second->next()));
    ASSERT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 1; }));
    second.reset();
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 0);
}

// Sets one limit at a time: line length, queued frames, then silence. Each ends the sequence with
// its own error type, and the limits are reset in between so that one does not carry over into the
// next.
TEST_F(SessionConversationFrameStreamTest, OverlongLineAndIdleLimitEndTheStreamWithAnError)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        // The line has 206 bytes and no line end, and the connection stays open. The 64-byte bound
        // must therefore act on a line that is still growing, not on a finished one.
        stream->sendRaw("data: " + QByteArray(200, 'x'));
    });
    SessionConversationStreamLimits limits;
    limits.maxLineBytes = 64;
    // The stream object is a temporary that is gone after this statement. The sequence must go on
    // working without it.
    auto frames = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    EXPECT_THROW(test::runTask(frames->next()), SSELineTooLongError);

    // A reader that falls behind by more than the queue bound loses the stream, not memory.
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        for (int i = 0; i < 3; ++i) stream->send("session-event", eventJson(QStringLiteral("e%1").arg(i)));
    });
    limits = {};
    // With room for two frames, e0 and e1 are queued and e2 is the one that overflows.
    limits.maxQueuedFrames = 2;
    auto behind = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    // Nothing calls next() until the sequence has finished, so the queue is certain to overflow.
    // Finished means that receiving has stopped; the queued frames can still be read afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return behind->isFinished(); }));
    const Drained drained = drain(*behind);
    EXPECT_EQ(drained.frames.size(), 2); // the frames before the overflow are still handed over
    EXPECT_THROW(std::rethrow_exception(drained.error), SessionConversationFrameQueueFullError);

    // The handler leaves the stream open and sends no event, so the idle limit is what has to end
    // the wait.
    server().sseRoute(kPath, [](homesim::SseStream*, const homesim::SimRequest&) {});
    limits = {};
    limits.idleTimeoutMs = 200;
    auto idle = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    try {
        test::runTask(idle->next());
        // Reached only if next() returned instead of throwing.
        ADD_FAILURE() << "no time-out";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::timedOut);
    }
}

/// The event id of an event frame, "cursor:<next>" for a cursor frame,
/// "end" for the end of the stream.
QString frameName(const std::optional<SessionConversationStreamFrame>& frame)
{
    if (!frame) return QStringLiteral("end");
    if (const auto* event = std::get_if<SessionConversationEvent>(&*frame)) return event->eventID;
    // A cursor frame without a next value is named "cursor:-", so it stays distinct from the end
    // of the stream.
    return "cursor:" + std::get<SessionConversationCursorFrame>(*frame).next.value_or("-");
}

// Each piece below is sent only after the frame before it arrived, so the
// reader gets it in a read of its own: a line end cut between its CR and
// LF, a data line cut inside its JSON, and a line longer than the reader's
// read-ahead window that arrives in 64 KB pieces all give their frames
// unchanged.
TEST_F(SessionConversationFrameStreamTest, LinesCutAcrossReadsGiveTheirFrames)
{
    // Filled in by the handler and used after it has returned. QPointer turns null if the server
    // deletes the stream, which is why it is checked before each round of sends.
    QPointer<homesim::SseStream> open;
    server().sseRoute(kPath, [&](homesim::SseStream* stream, const homesim::SimRequest&) {
        open = stream;
        // Ends on a lone CR right after the second event's name line. If the LF that follows were
        // taken as a line of its own, it would be an empty line, and that would end the event and
        // drop its name before its data came.
        stream->sendRaw("event: session-event\r\ndata: " + eventJson("e1") + "\r\n\r\nevent: session-event\r");
    });
    auto frames = SessionConversationFrameStream(client()).frames(target, std::nullopt);
    EXPECT_EQ(frameName(test::runTask(frames->next())), "e1");
    ASSERT_TRUE(open);
    const QByteArray e3 = eventJson("e3");
    // Opens with the LF that completes the earlier CR. It stops after the first 20 bytes of e3,
    // which are {"eventId":"e3","typ, so the cut falls inside a member name.
    open->sendRaw("\ndata: " + eventJson("e2") + "\r\n\r\nevent: session-event\r\ndata: " + e3.left(20));
    EXPECT_EQ(frameName(test::runTask(frames->next())), "e2");
    ASSERT_TRUE(open);
    open->sendRaw(e3.mid(20) + "\r\n\r\n");
    EXPECT_EQ(frameName(test::runTask(frames->next())), "e3");

    // The content alone is 4096 bytes longer than the read-ahead window, so the line cannot fit in
    // it whole.
    const QByteArray content(SSEReader::kReadAheadBytes + 4096, 'm');
    const QByteArray big = "event: session-event\r\ndata: "
        + QByteArray(R"({"eventId":"big","type":"assistant.output","source":"agent","content":")") + content + "\"}\r\n\r\n";
    ASSERT_TRUE(open);
    // mid() returns just what is left when fewer than 64 KB remain, so the last piece needs no
    // special case.
    for (qsizetype at = 0; at < big.size(); at += 64 * 1024) open->sendRaw(big.mid(at, 64 * 1024));
    // The cursor and the close are sent behind the big event before anything is read, so the
    // frames must come out as big, cursor, end.
    open->send("cursor", R"({"nextCursor":"c2","hasMore":false})");
    open->close();
    const auto bigFrame = test::runTask(frames->next());
    ASSERT_EQ(frameName(bigFrame), "big");
    EXPECT_EQ(std::get<SessionConversationEvent>(*bigFrame).content, QString::fromLatin1(content));
    EXPECT_EQ(frameName(test::runTask(frames->next())), "cursor:c2");
    EXPECT_EQ(frameName(test::runTask(frames->next())), "end");
}

// A stream that breaks off hands over the frames that came whole, never the
// cut event. A cut connection ends the stream with the transport's error, or
// (the transport's call) reads as the end of the body, where the end-of-data
// rule applies: a last line without its line end is still read, so a cut
// JSON text fails to decode, and data lines without their empty line are
// dropped.
TEST_F(SessionConversationFrameStreamTest, ATruncatedStreamHandsOverOnlyItsWholeFrames)
{
    struct Case {
        const char* name;
        // An empty tail sends nothing more, which puts the break exactly between two events.
        QByteArray tail;    // sent after one whole event
        bool cutConnection; // the connection is cut, or the body ends cleanly
        // The exception type expected, by name, or "none" when the sequence ends normally.
        QString atEnd;      // the end when the body's end is read
    };
    const Case cases[] = {
        {"connection cut inside a data line", "event: session-event\ndata: {\"eventId\":\"e2\",\"ty", true, "JsonError"},
        {"connection cut between events", "", true, "none"},
        {"connection cut before the empty line", "event: session-event\ndata: " + eventJson("e2") + "\n", true, "none"},
        {"body ends inside a data line", "event: session-event\ndata: {\"eventId\":\"e2\",\"ty", false, "JsonError"},
        {"body ends before the empty line", "event: session-event\ndata: " + eventJson("e2") + "\n", false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies are captured because the handler runs later, from the event loop, and the flag is
        // passed on to a timer that fires later still.
        server().sseRoute(kPath, [tail = c.tail, cut = c.cutConnection](homesim::SseStream* stream, const homesim::SimRequest&) {
            stream->send("session-event", eventJson("e1"));
            if (!tail.isEmpty()) stream->sendRaw(tail);
            QPointer<homesim::SseStream> guard(stream);
            // The 50 ms give e1 and the tail time to reach the reader before the break. The client
            // may be gone by then, so the guard is checked before the stream is touched.
            QTimer::singleShot(50, [guard, cut] {
                if (!guard) return;
                if (cut) guard->abort();
                else guard->close();
            });
        });
        auto frames = SessionConversationFrameStream(client()).frames(target, std::nullopt);
        const Drained drained = drain(*frames);
        ASSERT_EQ(drained.frames.size(), 1);
        EXPECT_EQ(std::get<SessionConversationEvent>(drained.frames[0]).eventID, "e1");
        // Stays "none" when no error was stored; otherwise the handlers below replace it with the
        // name of the type caught.
        QString end = QStringLiteral("none");
        try {
            if (drained.error) std::rethrow_exception(drained.error);
        } catch (const URLError& e) {
            end = QStringLiteral("URLError");
            EXPECT_EQ(e.code(), URLError::networkConnectionLost);
        } catch (const JsonError&) {
            end = QStringLiteral("JsonError");
        } catch (...) {
            end = QStringLiteral("other");
        }
        // For a cut connection a transport error is accepted as it is. If the cut was read as the
        // end of the body, the result must match atEnd, just as for a body that closed cleanly.
        if (c.cutConnection && end == QLatin1String("URLError")) continue;
        EXPECT_EQ(end, c.atEnd);
    }
}

// Runs the frame stream with a recorder attached. The members are declared in the order they
// depend on each other: the settings need the directory, the preferences need the settings, and
// the recorder holds pointers to the preferences and the clock. Destruction runs in reverse, so
// the recorder goes first.
class SessionConversationStreamTelemetryTest : public SessionConversationFrameStreamTest {
protected:
    // Each test gets a fixture of its own and so a new directory, which keeps stored preferences
    // from passing between tests.
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock recorderClock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &recorderClock};

    SessionConversationFrameStream stream()
    {
        SessionConversationFrameStream s(client());
        s.setRecorder(&recorder);
        return s;
    }
    // Keeps the order of recent(), which the tests rely on when they index the first and second
    // event of a kind.
    QList<InteractionEvent> eventsOf(InteractionKind kind) const
    {
        QList<InteractionEvent> out;
        for (const auto& e : recorder.recent())
            if (e.kind == kind) out << e;
        return out;
    }
    static InteractionDetailValue detail(const InteractionEvent& e, const char* key)
    {
        // An event without details is read like one with an empty set, so a missing detail shows
        // up as a failed comparison instead of an access to an empty optional.
        return e.detail.value_or(InteractionDetail{}).value(QString::fromLatin1(key));
    }
};

TEST_F(SessionConversationStreamTelemetryTest, AcceptedStreamRecordsRequestOpenAndClose)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", eventJson("e1"));
        stream->close();
    });
    // Starts on another screen so that the switch to "chat" made by the open event can be seen.
    recorder.setScreen(QStringLiteral("sessions"));
    auto s = stream();
    auto frames = s.frames(target, QStringLiteral("c1"));
    // The request counts as in flight as soon as frames() returns, before any answer has been
    // read.
    EXPECT_EQ(recorder.signature().requestsInFlight, 1);
    const Drained drained = drain(*frames);
    ASSERT_FALSE(drained.error);
    // The socket events are waited for because drain() returning does not by itself promise that
    // the close has been recorded.
    ASSERT_TRUE(test::waitUntil([&] { return eventsOf(InteractionKind::socket).size() == 2; }));

    const auto requests = eventsOf(InteractionKind::request);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(detail(requests[0], "path"), InteractionDetailValue("/api/home/chat/stream")); // no query
    EXPECT_EQ(detail(requests[0], "method"), InteractionDetailValue("GET"));
    EXPECT_EQ(detail(requests[0], "status"), InteractionDetailValue::integer(200));
    EXPECT_EQ(recorder.signature().requestsInFlight, 0);

    const auto sockets = eventsOf(InteractionKind::socket);
    EXPECT_EQ(detail(sockets[0], "state"), InteractionDetailValue("open"));
    EXPECT_EQ(detail(sockets[1], "state"), InteractionDetailValue("close"));
    // The open made the chat of this session the place later events refer to.
    EXPECT_EQ(sockets[0].view.screen, "chat");
    // Must stop the test when there is no session, since the next check dereferences it.
    ASSERT_TRUE(sockets[0].view.session);
    EXPECT_EQ(*sockets[0].view.session, (InteractionEvent::Session{"mac", "claude", "s 1"}));
    EXPECT_EQ(recorder.signature().activeSession, "s 1");
}

// A socket event needs an accepted stream. A 401 and a closed server each leave one request event,
// no socket event, and the current screen as it was.
TEST_F(SessionConversationStreamTelemetryTest, RefusedOrUnansweredRequestsRecordOnlyTheRequest)
{
    server().route("GET", kPath, [](const homesim::SimRequest&) { return homesim::SimResponse::error(401, "no"); });
    recorder.setScreen(QStringLiteral("settings"));
    auto s = stream();
    {
        // The inner scope destroys the first sequence before the server is closed, so the two
        // attempts do not overlap.
        auto frames = s.frames(target, std::nullopt);
        EXPECT_TRUE(drain(*frames).error);
    }
    // Nothing was served: the request is still recorded once, with status 0.
    server().close();
    {
        auto frames = s.frames(target, std::nullopt);
        EXPECT_TRUE(drain(*frames).error);
    }
    // Lets events that are still pending run, so that anything recorded late is included in the
    // counts below.
    QCoreApplication::processEvents();
    const auto requests = eventsOf(InteractionKind::request);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(detail(requests[0], "status"), InteractionDetailValue::integer(401));
    EXPECT_EQ(detail(requests[1], "status"), InteractionDetailValue::integer(0));
    EXPECT_TRUE(eventsOf(InteractionKind::socket).isEmpty());
    EXPECT_EQ(recorder.signature().requestsInFlight, 0);
    // Only an accepted stream moves the recorder to the chat, so the screen set at the start is
    // still there.
    EXPECT_EQ(recorder.signature().screen, "settings");
}

} // namespace
} // namespace tolvane
