#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "homesim/SseStream.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <QtCore/QPointer>

namespace tolvane {
namespace {

const QString kPath = QStringLiteral("/api/home/chat/stream");

QByteArray eventJson(const QString& id)
{
    return QStringLiteral(R"({"eventId":"%1","type":"assistant.output","source":"agent","content":"hi"})").arg(id).toUtf8();
}

class SessionConversationFrameStreamTest : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    SessionConversationTarget target{QStringLiteral("mac"), QStringLiteral("claude"), QStringLiteral("s 1")};

    /// Reads every frame until the end; returns the error text when it failed.
    struct Drained {
        QList<SessionConversationStreamFrame> frames;
        std::exception_ptr error;
    };
    Drained drain(SessionConversationFrameSequence& sequence)
    {
        return test::runTask([&]() -> QCoro::Task<Drained> {
            Drained out;
            try {
                while (auto frame = co_await sequence.next()) out.frames.append(*frame);
            } catch (...) {
                out.error = std::current_exception();
            }
            co_return out;
        }());
    }
};

TEST_F(SessionConversationFrameStreamTest, RequestCarriesQueryAcceptAndCookie)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) { stream->close(); });
    SessionConversationFrameStream stream(client());
    for (const std::optional<QString>& cursor : {std::optional<QString>(), std::optional<QString>(QString()),
                                                 std::optional<QString>(QStringLiteral("c 1"))}) {
        auto frames = stream.frames(target, cursor);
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
    EXPECT_FALSE(requests[1].query.hasQueryItem("cursor"));
    EXPECT_EQ(requests[2].queryValue("cursor"), "c 1");
}

TEST_F(SessionConversationFrameStreamTest, RunOfEventsIsWarmedOnceBeforeItsCursor)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", eventJson("e1"));
        stream->sendRaw("event: session-event\r\ndata: " + eventJson("e2") + "\r\n\r\n");
        stream->send("session-event", eventJson("e3"));
        stream->send("cursor", R"({"nextCursor":"c2","hasMore":false})");
        stream->send("session-event", eventJson("e4"));
        stream->send("cursor", R"({"nextCursor":"c3","hasMore":true,"resetCursor":true})");
        stream->close();
    });
    SessionConversationFrameStream stream(client());
    QList<QStringList> warmed;
    int framesSeenAtWarm = -1;
    SessionConversationFrameSequence* live = nullptr;
    stream.setWarmStreamBatch([&](const QList<SessionConversationEvent>& batch, const QString& machine) {
        QStringList ids;
        for (const auto& e : batch) ids << e.eventID;
        warmed << ids;
        EXPECT_EQ(machine, "mac");
        framesSeenAtWarm = int(live->queuedCount());
    });
    auto frames = stream.frames(target, std::nullopt);
    live = frames.get();
    const Drained drained = drain(*frames);
    ASSERT_FALSE(drained.error);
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
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 0);
}

TEST_F(SessionConversationFrameStreamTest, NonEventStreamAnswersAreRefusedWithTheirStatus)
{
    struct Case {
        const char* name;
        homesim::SimResponse response;
        int status;
    };
    const QList<Case> cases = {
        {"json at 200", homesim::SimResponse::json(QJsonObject{{"ok", true}}), 200},
        {"signed out", homesim::SimResponse::error(401, "unauthorized"), 401},
        {"login page", homesim::SimResponse::html("<html>login</html>"), 200},
    };
    SessionConversationFrameStream stream(client());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        server().route("GET", kPath, [r = c.response](const homesim::SimRequest&) { return r; });
        auto frames = stream.frames(target, std::nullopt);
        const Drained drained = drain(*frames);
        ASSERT_TRUE(drained.error);
        try {
            std::rethrow_exception(drained.error);
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Case::decoding);
            EXPECT_EQ(error.errorDescription(), "Unexpected response shape from conversation stream.");
        }
        EXPECT_EQ(frames->refusedStatus(), c.status);
        EXPECT_TRUE(drained.frames.isEmpty());
        EXPECT_EQ(server().hitCount(kPath), 1); // no loop
    }
}

TEST_F(SessionConversationFrameStreamTest, CancellingClosesTheConnectionAndEmptiesTheRegistry)
{
    QPointer<homesim::SseStream> open;
    server().sseRoute(kPath, [&](homesim::SseStream* stream, const homesim::SimRequest&) {
        open = stream;
        stream->send("session-event", eventJson("e1"));
    });
    SessionConversationFrameStream stream(client());
    auto frames = stream.frames(target, std::nullopt);
    EXPECT_EQ(BackgroundStreamRegistry::shared().count(), 1);
    const auto first = test::runTask(frames->next());
    ASSERT_TRUE(first);
    ASSERT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 1; }));

    BackgroundStreamRegistry::shared().cancelAll(); // the app going to the background
    EXPECT_TRUE(frames->isFinished());
    EXPECT_THROW(test::runTask(frames->next()), CancelledError);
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

TEST_F(SessionConversationFrameStreamTest, OverlongLineAndIdleLimitEndTheStreamWithAnError)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->sendRaw("data: " + QByteArray(200, 'x'));
    });
    SessionConversationStreamLimits limits;
    limits.maxLineBytes = 64;
    auto frames = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    EXPECT_THROW(test::runTask(frames->next()), SSELineTooLongError);

    // A reader that falls behind by more than the queue bound loses the stream, not memory.
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        for (int i = 0; i < 3; ++i) stream->send("session-event", eventJson(QStringLiteral("e%1").arg(i)));
    });
    limits = {};
    limits.maxQueuedFrames = 2;
    auto behind = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return behind->isFinished(); }));
    const Drained drained = drain(*behind);
    EXPECT_EQ(drained.frames.size(), 2); // the frames before the overflow are still handed over
    EXPECT_THROW(std::rethrow_exception(drained.error), SessionConversationFrameQueueFullError);

    server().sseRoute(kPath, [](homesim::SseStream*, const homesim::SimRequest&) {});
    limits = {};
    limits.idleTimeoutMs = 200;
    auto idle = SessionConversationFrameStream(client(), limits).frames(target, std::nullopt);
    try {
        test::runTask(idle->next());
        ADD_FAILURE() << "no time-out";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::timedOut);
    }
}

class SessionConversationStreamTelemetryTest : public SessionConversationFrameStreamTest {
protected:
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
    QList<InteractionEvent> eventsOf(InteractionKind kind) const
    {
        QList<InteractionEvent> out;
        for (const auto& e : recorder.recent())
            if (e.kind == kind) out << e;
        return out;
    }
    static InteractionDetailValue detail(const InteractionEvent& e, const char* key)
    {
        return e.detail.value_or(InteractionDetail{}).value(QString::fromLatin1(key));
    }
};

TEST_F(SessionConversationStreamTelemetryTest, AcceptedStreamRecordsRequestOpenAndClose)
{
    server().sseRoute(kPath, [](homesim::SseStream* stream, const homesim::SimRequest&) {
        stream->send("session-event", eventJson("e1"));
        stream->close();
    });
    recorder.setScreen(QStringLiteral("sessions"));
    auto s = stream();
    auto frames = s.frames(target, QStringLiteral("c1"));
    EXPECT_EQ(recorder.signature().requestsInFlight, 1);
    const Drained drained = drain(*frames);
    ASSERT_FALSE(drained.error);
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
    ASSERT_TRUE(sockets[0].view.session);
    EXPECT_EQ(*sockets[0].view.session, (InteractionEvent::Session{"mac", "claude", "s 1"}));
    EXPECT_EQ(recorder.signature().activeSession, "s 1");
}

TEST_F(SessionConversationStreamTelemetryTest, RefusedOrUnansweredRequestsRecordOnlyTheRequest)
{
    server().route("GET", kPath, [](const homesim::SimRequest&) { return homesim::SimResponse::error(401, "no"); });
    recorder.setScreen(QStringLiteral("settings"));
    auto s = stream();
    {
        auto frames = s.frames(target, std::nullopt);
        EXPECT_TRUE(drain(*frames).error);
    }
    // Nothing was served: the request is still recorded once, with status 0.
    server().close();
    {
        auto frames = s.frames(target, std::nullopt);
        EXPECT_TRUE(drain(*frames).error);
    }
    QCoreApplication::processEvents();
    const auto requests = eventsOf(InteractionKind::request);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(detail(requests[0], "status"), InteractionDetailValue::integer(401));
    EXPECT_EQ(detail(requests[1], "status"), InteractionDetailValue::integer(0));
    EXPECT_TRUE(eventsOf(InteractionKind::socket).isEmpty());
    EXPECT_EQ(recorder.signature().requestsInFlight, 0);
    EXPECT_EQ(recorder.signature().screen, "settings");
}

} // namespace
} // namespace tolvane
