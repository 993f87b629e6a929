// The plain conversation event reader against the stand-in server's SSE.
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/streams/SessionConversationStream.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "homesim/SseStream.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace tolvane {
namespace {

const QString kStreamPath = QStringLiteral("/api/home/chat/stream");

// The id is inserted without escaping. The member order matters as well: FramesToEvents cuts this
// text after its first comma, which is the one behind eventId.
QByteArray streamEventJson(const QString& id)
{
    return QStringLiteral(R"({"eventId":"%1","type":"assistant.output","source":"native","content":"hi"})")
        .arg(id)
        .toUtf8();
}

// Drives SessionConversationStream, whose sequence hands over a failure as its last element
// instead of throwing it from next(). Each element is therefore either an event or an
// exception_ptr, and an empty result means the end.
class SessionConversationStreamTest : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The id contains a space, a slash, an ampersand and a question mark, characters that would
    // change the query's meaning or form if they were sent unescaped.
    SessionConversationTarget target{QStringLiteral("mac"), QStringLiteral("claude"), QStringLiteral("s 1/&?")};

    struct Drained {
        QStringList ids;               // events, in order
        QList<std::exception_ptr> failures;
        // Also true when there was no failure, so it says something only together with the
        // failures list.
        bool failureWasLast = true;
    };
    // Reads to the end and sorts the elements into event ids and failures. It has no try block
    // because failures are expected as elements; an exception thrown by next() would leave through
    // runTask.
    Drained drain(SessionConversationStream::Events& events)
    {
        return test::runTask([&]() -> QCoro::Task<Drained> {
            Drained out;
            while (auto element = co_await events.next()) {
                // Checked before the new element is stored, so whatever follows a failure, be it
                // an event or a second failure, clears the flag.
                if (!out.failures.isEmpty()) out.failureWasLast = false;
                if (const auto* event = std::get_if<SessionConversationEvent>(&*element)) out.ids << event->eventID;
                else out.failures << std::get<std::exception_ptr>(*element);
            }
            co_return out;
        }());
    }
};

TEST_F(SessionConversationStreamTest, RequestCarriesEscapedQueryAcceptAndCookie)
{
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) { stream->close(); });
    SessionConversationStream stream(client());
    // No cursor, an empty one, and one full of reserved characters. Each sequence is drained
    // before the next request goes out, so the indexes below match this order.
    for (const std::optional<QString>& cursor : {std::optional<QString>(), std::optional<QString>(QString()),
                                                 std::optional<QString>(QStringLiteral("c 1&x=/"))}) {
        auto events = stream.events(target, cursor);
        const Drained drained = drain(*events);
        EXPECT_TRUE(drained.ids.isEmpty());
        EXPECT_TRUE(drained.failures.isEmpty());
    }
    const auto requests = server().requestsTo(kStreamPath);
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests) {
        EXPECT_EQ(request.queryValue("machine"), "mac");
        EXPECT_EQ(request.queryValue("cli"), "claude");
        EXPECT_EQ(request.queryValue("id"), "s 1/&?");
        EXPECT_EQ(request.header("accept"), "text/event-stream");
        EXPECT_EQ(request.header("cookie"), "cli_session=c00kie");
        EXPECT_EQ(request.method, "GET");
    }
    EXPECT_FALSE(requests[0].query.hasQueryItem("cursor"));
    // An empty cursor is treated like a missing one and adds no query item.
    EXPECT_FALSE(requests[1].query.hasQueryItem("cursor"));
    EXPECT_EQ(requests[2].queryValue("cursor"), "c 1&x=/");
    // The raw text is checked as well as the decoded value, to pin the exact escaping: the space
    // is %20 and not a plus, and the slash is escaped too. An unescaped ampersand would have split
    // the value into cursor "c 1" and a second item x.
    EXPECT_TRUE(requests[2].rawPathAndQuery.contains("cursor=c%201%26x%3D%2F")) << requests[2].rawPathAndQuery.toStdString();
    EXPECT_TRUE(requests[2].rawPathAndQuery.contains("id=s%201%2F%26%3F")) << requests[2].rawPathAndQuery.toStdString();
}

// Data lines only; split objects join; cursor frames and undecodable blocks
// are skipped; every line ending counts; a last frame without its empty line
// still arrives; the body's end ends the sequence without a failure.
TEST_F(SessionConversationStreamTest, FramesToEvents)
{
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        const QByteArray e2 = streamEventJson("e2");
        // For e2 the first comma is at index 15, so half is 16 and the first part is
        // {"eventId":"e2", with the comma included. The line feed that joins the parts then falls
        // between two members, where JSON allows whitespace.
        const qsizetype half = e2.indexOf(',') + 1; // the halves join with a line feed between members
        stream->send("session-event", streamEventJson("e1"));
        // The second data line has no space after its colon and ends in a tab and a space. Neither
        // may keep the joined object from decoding.
        stream->sendRaw("event: session-event\ndata: " + e2.left(half) + "\ndata:" + e2.mid(half) + "\t \n\n");
        stream->send("cursor", R"({"nextCursor":"c2","hasMore":false})");
        // This block has a comment, an id and a retry field but no data, so it must give no
        // element.
        stream->sendRaw(": keep-alive comment\nid: 7\nretry: 100\n\n");
        // A block that fails to decode is passed over without a failure element, and reading goes
        // on with e3.
        stream->sendRaw("data: {not json\n\n");
        // One write with two kinds of line end: two bare CRs close e3, and two CRLF pairs close
        // e4.
        stream->sendRaw("data: " + streamEventJson("e3") + "\r\rdata: " + streamEventJson("e4") + "\r\n\r\n");
        stream->sendRaw("event: cursor\ndata: " + streamEventJson("e5") + "\n\n"); // an event is an event, whatever its name
        stream->sendRaw("Data: " + streamEventJson("x") + "\n\n");                   // field names are case-sensitive
        stream->sendRaw("data: " + streamEventJson("e6")); // no closing empty line
        stream->close();
    });
    auto events = SessionConversationStream(client()).events(target, std::nullopt);
    const Drained drained = drain(*events);
    // The id "x" is missing from the list because its line starts with "Data", which is not the
    // data field.
    EXPECT_EQ(drained.ids, (QStringList{"e1", "e2", "e3", "e4", "e5", "e6"}));
    EXPECT_TRUE(drained.failures.isEmpty());
    EXPECT_TRUE(events->isFinished());
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));
}

// decode() takes the data lines of one frame, joins them and returns nothing when they do not form
// an event. It is called directly here, with no server involved.
TEST_F(SessionConversationStreamTest, DecodeOfOneFrame)
{
    EXPECT_FALSE(SessionConversationStream::decode({}));
    EXPECT_FALSE(SessionConversationStream::decode({R"({"nextCursor":"c1","hasMore":true})"}));
    // The three members that are enough for an event are present, yet a number under "at" makes
    // the whole frame be refused.
    EXPECT_FALSE(SessionConversationStream::decode({R"({"eventId":"e","type":"t","source":"s","at":5})"}));
    // Neither line is valid JSON by itself; they decode only once joined. The result also shows
    // that an event needs no content member.
    const auto joined = SessionConversationStream::decode({R"({"eventId":"e",)", R"("type":"t","source":"s"})"});
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->eventID, "e");
}

// A status outside the success range gives exactly one failure element. Success answers without
// events, whatever their content type, just end.
TEST_F(SessionConversationStreamTest, StatusOutsideSuccessIsOneFailureThenTheEnd)
{
    struct Case {
        const char* name;
        homesim::SimResponse response;
        std::optional<int> failedStatus; // none: ends without any element
    };
    const QList<Case> cases = {
        {"signed out", homesim::SimResponse::error(401, "unauthorized"), 401},
        {"server error", homesim::SimResponse::error(500, "boom"), 500},
        {"no content", homesim::SimResponse::empty(204), std::nullopt},
        {"no body at 200", homesim::SimResponse::text("", 200, "text/event-stream"), std::nullopt},
        {"json at 200 is not checked, only skipped", homesim::SimResponse::json(QJsonObject{{"ok", true}}), std::nullopt},
    };
    SessionConversationStream stream(client());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        // The handler keeps its own copy of the response, since the route stays with the fixture's
        // server after the local cases are gone.
        server().route("GET", kStreamPath, [r = c.response](const homesim::SimRequest&) { return r; });
        auto events = stream.events(target, std::nullopt);
        const Drained drained = drain(*events);
        EXPECT_TRUE(drained.ids.isEmpty());
        if (!c.failedStatus) {
            EXPECT_TRUE(drained.failures.isEmpty());
            continue;
        }
        // Has to stop the test here, because the first failure is indexed and rethrown next.
        ASSERT_EQ(drained.failures.size(), 1);
        try {
            std::rethrow_exception(drained.failures[0]);
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Case::httpStatus);
            EXPECT_EQ(error.status(), *c.failedStatus);
            EXPECT_EQ(error.detail(), QString()); // the body is not read
        } catch (...) {
            ADD_FAILURE() << "not an API error";
        }
        EXPECT_EQ(server().hitCount(kStreamPath), 1); // no retry
    }
}

// Covers three ways a transfer breaks: the connection is cut, the server falls silent, or the
// transfer as a whole takes too long. Events received before the break are still handed over ahead
// of the failure.
TEST_F(SessionConversationStreamTest, CutConnectionAndTimeOutAreFailureElementsAfterTheEvents)
{
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", streamEventJson("e1"));
        QPointer<homesim::SseStream> guard(stream);
        // The delay lets e1 reach the reader before the cut. The guard covers the case where the
        // stream is deleted within those 50 ms.
        QTimer::singleShot(50, [guard] {
            if (guard) guard->abort();
        });
    });
    auto cut = SessionConversationStream(client()).events(target, std::nullopt);
    Drained drained = drain(*cut);
    EXPECT_EQ(drained.ids, QStringList{"e1"});
    // Whether a cut reads as a broken body or as its end is the transport's
    // call; when it is a failure, it is the last element and passed on unchanged.
    ASSERT_LE(drained.failures.size(), 1);
    EXPECT_TRUE(drained.failureWasLast);
    if (!drained.failures.isEmpty()) {
        EXPECT_THROW(std::rethrow_exception(drained.failures[0]), URLError);
    }
    EXPECT_TRUE(cut->isFinished());

    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", streamEventJson("e1")); // then silence
    });
    SessionConversationStream::Limits limits;
    // The limit must also act after data has arrived: e1 comes through, and the silence that
    // follows it is what times out.
    limits.requestTimeoutMs = 200;
    auto idle = SessionConversationStream(client(), limits).events(target, std::nullopt);
    drained = drain(*idle);
    EXPECT_EQ(drained.ids, QStringList{"e1"});
    // Unlike the cut above, a time-out has one permitted outcome, a single failure with the
    // timedOut code.
    ASSERT_EQ(drained.failures.size(), 1);
    try {
        std::rethrow_exception(drained.failures[0]);
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::timedOut);
    } catch (...) {
        ADD_FAILURE() << "not a URL error";
    }

    // The whole-transfer limit holds even while data keeps coming.
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        // The timer is a child of the stream, so it is deleted with it and cannot tick on a closed
        // connection.
        auto* timer = new QTimer(stream);
        // Each tick is a comment line, so data keeps arriving but no event is ever formed.
        QObject::connect(timer, &QTimer::timeout, stream, [stream] { stream->sendRaw(": tick\n"); });
        timer->start(20);
    });
    // Clears the 200 ms limit so that it plays no part in this step.
    limits = {};
    // With a tick every 20 ms the connection is never silent for long, yet the transfer must still
    // end after 300 ms.
    limits.resourceTimeoutMs = 300;
    auto busy = SessionConversationStream(client(), limits).events(target, std::nullopt);
    drained = drain(*busy);
    EXPECT_TRUE(drained.ids.isEmpty());
    ASSERT_EQ(drained.failures.size(), 1);
    EXPECT_THROW(std::rethrow_exception(drained.failures[0]), URLError);
}

// Frames ended by a bare CR are read as they arrive, not when the body ends;
// a CRLF split across two chunks is one line end.
TEST_F(SessionConversationStreamTest, BareCarriageReturnsEndFramesAtOnce)
{
    QPointer<homesim::SseStream> open;
    server().sseRoute(kStreamPath, [&open](homesim::SseStream* stream, const homesim::SimRequest&) {
        // The second CR is the empty line that ends the event. The reader has to act on it without
        // waiting to see whether an LF follows, because nothing more is sent until e1 has been
        // read.
        stream->sendRaw("data: " + streamEventJson("e1") + "\r\r"); // no line feed anywhere yet
        open = stream;
    });
    auto events = SessionConversationStream(client()).events(target, std::nullopt);
    auto idOf = [](const std::optional<SessionConversationStream::Element>& element) {
        if (!element || !std::holds_alternative<SessionConversationEvent>(*element)) return QStringLiteral("<none>");
        return std::get<SessionConversationEvent>(*element).eventID;
    };
    EXPECT_EQ(idOf(test::runTask(events->next())), "e1");
    ASSERT_TRUE(open);
    open->sendRaw("data: " + streamEventJson("e2") + "\r");
    // The leading LF belongs to the CR sent just before, and the CRLF after it is the empty line
    // that ends e2.
    open->sendRaw("\n\r\n"); // the CRLF split across chunks ends one line
    EXPECT_EQ(idOf(test::runTask(events->next())), "e2");
    EXPECT_FALSE(events->isFinished()); // read while the body is still open
    open->close();
    // With the body closed and nothing left over, the result is empty: the normal end, not a
    // failure.
    EXPECT_FALSE(test::runTask(events->next()));
}

// Stopping is not an error for this reader. Cancelling after an event, destroying the handle
// during a wait, and cancelling before the first read must each give a plain end.
TEST_F(SessionConversationStreamTest, StoppingCancelsTheRequestWithoutAFailure)
{
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", streamEventJson("e1"));
    });
    SessionConversationStream stream(client());
    auto events = stream.events(target, std::nullopt);
    const auto first = test::runTask(events->next());
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::holds_alternative<SessionConversationEvent>(*first));
    // Confirms that a connection is open, so the later wait for 0 shows that cancel() closed it.
    ASSERT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 1; }));
    events->cancel();
    EXPECT_TRUE(events->isFinished());
    EXPECT_FALSE(test::runTask(events->next())); // the end, no failure element
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));

    // Dropping the handle while a reader waits ends the reader quietly too.
    auto second = stream.events(target, std::nullopt);
    ASSERT_TRUE(test::runTask(second->next()));
    ASSERT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 1; }));
    bool readerEnded = false;
    std::optional<SessionConversationStream::Element> last;
    // The lambda is kept in a named variable because the coroutine goes on using its captures
    // after the call returns. The handle is passed as a raw pointer so that the coroutine does not
    // keep the sequence alive.
    auto reader = [&](SessionConversationStream::Events* handle) -> QCoro::Task<void> {
        last = co_await handle->next();
        readerEnded = true;
    };
    // A QCoro task starts running at once, so the reader is already suspended inside next() when
    // the handle is destroyed on the next line. The task object is held until the reader has
    // finished.
    auto waiting = reader(second.get());
    second.reset();
    // The flag is needed because "last" is empty from the start; without it, a reader that never
    // resumed would look the same as one that ended quietly.
    EXPECT_TRUE(test::waitUntil([&] { return readerEnded; }));
    EXPECT_FALSE(last);
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));

    // Cancelled at once: the end, no failure element.
    auto early = stream.events(target, std::nullopt);
    // Cancelled before anything was read, right after the sequence was made.
    early->cancel();
    EXPECT_FALSE(test::runTask(early->next()));
}

TEST_F(SessionConversationStreamTest, OverlongLineEndsWithAFailure)
{
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", streamEventJson("e1"));
        // A line of 206 bytes with no line end, against a limit of 128. The JSON of e1 is 75
        // bytes, so its data line fits and the event is delivered first.
        stream->sendRaw("data: " + QByteArray(200, 'x'));
    });
    SessionConversationStream::Limits limits;
    limits.maxLineBytes = 128;
    auto events = SessionConversationStream(client(), limits).events(target, std::nullopt);
    const Drained drained = drain(*events);
    EXPECT_EQ(drained.ids, QStringList{"e1"});
    ASSERT_EQ(drained.failures.size(), 1);
    EXPECT_THROW(std::rethrow_exception(drained.failures[0]), SSELineTooLongError);
}

TEST_F(SessionConversationStreamTest, DataLinesPastTheEventBoundEndWithAFailure)
{
    // Many short data lines and never the empty line that ends the event: the
    // event's data is bounded as a whole, not only line by line.
    server().sseRoute(kStreamPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", streamEventJson("e1"));
        // Each line is 56 bytes and passes the line limit of 128. The data adds up to 50 bytes a
        // line, so 20 lines stay under the 1024-byte bound and the 21st goes over it.
        for (int i = 0; i < 40; ++i) stream->sendRaw("data: " + QByteArray(50, 'x') + "\n");
    });
    SessionConversationStream::Limits limits;
    limits.maxLineBytes = 128;
    limits.maxEventDataBytes = 1024;
    auto events = SessionConversationStream(client(), limits).events(target, std::nullopt);
    const Drained drained = drain(*events);
    EXPECT_EQ(drained.ids, QStringList{"e1"});
    ASSERT_EQ(drained.failures.size(), 1);
    // The error type differs from the one for an overlong line, which shows that the bound on the
    // event's data was the one that ended the stream.
    EXPECT_THROW(std::rethrow_exception(drained.failures[0]), SSEEventTooLargeError);
}

} // namespace
} // namespace tolvane
