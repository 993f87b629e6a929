// Recordings: the asciicast parser, short names, the fetch from the home
// server, and the player's rhythm on a manual clock.
#include "TolvaneMac/terminal/Recording.h"
#include "TolvaneMac/terminal/RecordingPlayer.h"
#include "TolvaneMac/terminal/RecordingPlayerView.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"
#include "homesim/DemoFleet.h"
#include "homesim/demo/TerminalDemo.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

TEST(Asciicast, ParsesHeaderAndOutputEventsTolerantly)
{
    // The first line is taken as the header whatever it holds, so "first" in the sixth case is no
    // event and one remains. A header value counts only as a whole number: "100" as a string and
    // 30.5 fall back to 80 and 24. In the last case input, resize, marker, short and wrongly typed
    // lines are dropped; only the output line with an extra element is kept.
    const struct {
        const char* text;
        int width;
        int height;
        int events;
    } cases[] = {
        {"", 80, 24, 0},
        {"\n\n  \n", 80, 24, 0},
        {"{\"version\":2,\"height\":40}\n", 80, 40, 0},
        {"{\"width\":\"100\",\"height\":30.5}\n", 80, 24, 0},
        {"not json\n[0.5,\"o\",\"hi\"]\n", 80, 24, 1},
        {"[0.5,\"o\",\"first\"]\n[1,\"o\",\"second\"]\n", 80, 24, 1},
        {"{\"version\":3,\"width\":100,\"height\":30}\n[0.5,\"i\",\"x\"]\n[0.5,\"r\",\"90x20\"]\n[1,\"o\"]\n"
         "[\"1\",\"o\",\"x\"]\n{\"a\":1}\n[1,\"o\",\"x\",\"extra\"]\n[1,\"m\",\"mark\"]\n",
         100, 30, 1},
    };
    for (const auto& c : cases) {
        const Asciicast cast = Asciicast::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cast.width, c.width) << c.text;
        EXPECT_EQ(cast.height, c.height) << c.text;
        EXPECT_EQ(cast.events.size(), c.events) << c.text;
    }
    // Events stay in file order and are not sorted by time. The last time, 1, lies before the
    // first, 2, and the negative span is given as 0.
    const Asciicast backwards = Asciicast::parse("{}\n[2,\"o\",\"b\"]\n[1,\"o\",\"a\"]\n");
    ASSERT_EQ(backwards.events.size(), 2);
    EXPECT_EQ(backwards.events[0], (Asciicast::Event{2, "b"}));
    EXPECT_EQ(backwards.recordedSeconds(), 0) << "times that fall give 0 seconds";
}

TEST(Recording, ShortNames)
{
    // A stamp is eight digits, a dash and at least four digits at the end of the name.
    // 20261217-083015 becomes 2026-12-17 08:30: the seconds are left out, so "0830ab" passes as
    // well. With no such stamp the file name stays, less a final ".cast"; "notes.cast.bak" does
    // not end in it and is unchanged. Digits of other scripts count as digits and are kept as
    // written.
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"build-server-20261217-083015.cast", "2026-12-17 08:30"},
        {"20261217-083015.cast", "2026-12-17 08:30"},
        {"x-20261217-0830ab.cast", "2026-12-17 08:30"},
        {"x-20261217--083015", "2026-12-17 08:30"},
        {"demo.cast", "demo"},
        {"session-2026-12-17.cast", "session-2026-12-17"},
        {"x-2026121a-083015.cast", "x-2026121a-083015"},
        {"notes.cast.bak", "notes.cast.bak"},
        {"x-\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668-083015.cast", "\u0661\u0662\u0663\u0664-\u0665\u0666-\u0667\u0668 08:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ((Recording{QString::fromUtf8(c.file), {}, {}}.shortName()), QString::fromUtf8(c.name)) << c.file;
}

TEST(Recording, DecodesItsRecord)
{
    // Unknown keys such as "other" are ignored, so a server may add fields without breaking the
    // decoder.
    const Recording full = Recording::fromJson(json::parse(R"({"file":"a.cast","size":12,"modified":"x","other":1})"));
    EXPECT_EQ(full, (Recording{"a.cast", 12, QString("x")}));
    // A null size and an absent modified both decode to an empty optional.
    EXPECT_EQ(Recording::fromJson(json::parse(R"({"file":"a","size":null})")), (Recording{"a", {}, {}}));
    // "file" is required. An optional field may be absent but not of the wrong type, and a size of
    // 1.5 is refused and not cut to 1.
    for (const char* bad : {R"({"size":1})", R"({"file":1})", R"({"file":"a","size":"1"})",
                            R"({"file":"a","modified":2})", R"([])", R"({"file":"a","size":1.5})"})
        EXPECT_THROW(Recording::fromJson(json::parse(bad)), JsonError) << bad;
    // One path segment: "/" is escaped too, so a name never reaches another route.
    EXPECT_EQ(RecordingAPI::castPath("my rec/100%?#é.cast"), "/api/recordings/my%20rec%2F100%25%3F%23%C3%A9.cast");
    // Escaping leaves dots as they are, so "." and ".." would act as path steps and change the
    // route; they throw, as do an empty name and control characters.
    for (const char* refused : {"", ".", "..", "a\nb.cast", "tab\t.cast"})
        EXPECT_THROW(RecordingAPI::castPath(QString::fromUtf8(refused)), APIError) << refused;
}

// Prepares what RecordingAPI reads by itself, the server address and the session cookie, because
// its calls take only a recording's name.
class RecordingFetch : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        backing = std::make_shared<KeychainMemoryBacking>();
        // The memory keychain is installed before the cookie is written and removed in TearDown
        // only after the cookie is cleared, so both steps run against it and not against the
        // system's keychain.
        KeychainBacking::setSystem(backing);
        Preferences().remove(FleetAPI::signedOutKey);
        // The address is known only once the base SetUp has started the server.
        Preferences().setValue(ServerConfig::baseURLDefaultsKey, baseUrl().toString());
        SessionCookieCache::write(QStringLiteral("cookie-1"));
    }
    void TearDown() override
    {
        SessionCookieCache::write(std::nullopt);
        Preferences().remove(ServerConfig::baseURLDefaultsKey);
        KeychainBacking::setSystem(nullptr);
        HomesimTest::TearDown();
    }
    std::shared_ptr<KeychainMemoryBacking> backing;
};

TEST_F(RecordingFetch, GetsAndParsesTheCast)
{
    // Routes and requestsTo() use the decoded path. The escaped form that went over the wire is
    // kept in rawPathAndQuery and checked separately.
    server().route("GET", "/api/recordings/my rec.cast", [](const homesim::SimRequest&) {
        return homesim::SimResponse::text("{\"width\":90}\n[0,\"o\",\"hi\"]\n");
    });
    const Asciicast cast = test::runTask(RecordingAPI::recordingCast("my rec.cast"));
    EXPECT_EQ(cast.width, 90);
    ASSERT_EQ(cast.events.size(), 1);
    const auto requests = server().requestsTo("/api/recordings/my rec.cast");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].rawPathAndQuery, "/api/recordings/my%20rec.cast");
    // The value is the one SetUp wrote to the cookie cache; the call itself is given no
    // credentials.
    EXPECT_EQ(requests[0].header("Cookie"), "cli_session=cookie-1");
}

TEST_F(RecordingFetch, TakesTheSharedRecordingRouteAndRefusesNamesThatWouldLeaveIt)
{
    // The slash belongs to the recording's name. On the wire it is %2F within one segment, and the
    // server's decoding turns it back into the path registered here.
    server().route("GET", "/api/recordings/team/a b.cast", [](const homesim::SimRequest&) {
        return homesim::SimResponse::text("{}\n[0,\"o\",\"hi\"]\n");
    });
    const Asciicast cast = test::runTask(RecordingAPI::recordingCast("team/a b.cast"));
    EXPECT_EQ(cast.events.size(), 1);
    const auto requests = server().requestsTo("/api/recordings/team/a b.cast");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].rawPathAndQuery, "/api/recordings/team%2Fa%20b.cast") << "one escaped segment, as the settings player sends";

    // The successful fetch above has left its request in the log, so the log is emptied before the
    // refused names are tried.
    server().clearRequests();
    for (const char* refused : {"", "..", "bell\a.cast"}) {
        EXPECT_THROW(test::runTask(RecordingAPI::recordingCast(QString::fromUtf8(refused))), APIError) << refused;
    }
    EXPECT_TRUE(server().requests().isEmpty()) << "a refused name sends nothing";
}

TEST_F(RecordingFetch, NonTextAndMissingRecordingsFailWithTheirSentences)
{
    server().route("GET", "/api/recordings/bin.cast", [](const homesim::SimRequest&) {
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end: 3 bytes and the 7 letters of "garbage" make 10. The byte 0xff never occurs in
        // UTF-8, so the body cannot be decoded as text.
        return homesim::SimResponse::text(QByteArray("\xff\xfe\x00garbage", 10), 200, "application/octet-stream");
    });
    // The error is caught by hand because its sentence is checked as well. The answer had status
    // 200, and the sentence carries that number although the fetch failed.
    try {
        test::runTask(RecordingAPI::recordingCast("bin.cast"));
        FAIL() << "expected a failure";
    } catch (const FleetError& error) {
        EXPECT_EQ(error.errorDescription(), "fleet API 200: recording is not text");
    }
    try {
        // No route is registered for this name, so the server answers 404. Only the start of the
        // sentence is fixed; the rest is left open.
        test::runTask(RecordingAPI::recordingCast("gone.cast"));
        FAIL() << "expected a failure";
    } catch (const FleetError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_TRUE(error.errorDescription().startsWith("fleet API 404: ")) << error.errorDescription().toStdString();
    }
}

TEST_F(RecordingFetch, TheDemoFleetServesItsRecording)
{
    homesim::DemoFleet fleet(QStringLiteral("pw"));
    fleet.install(server());
    // This request is sent without a cookie, so it shows the route's answer to a caller who has
    // not signed in.
    const Reply refused = get(QStringLiteral("/api/recordings/") + homesim::kDemoRecordingFile);
    EXPECT_EQ(refused.status, 401) << "recordings ask for a signed-in session";
    const Reply login = send("POST", "/api/auth/login", R"({"user":"o","password":"pw"})",
                             {{"Content-Type", "application/json"}});
    const QByteArray setCookie = login.header("Set-Cookie");
    // "cli_session=" is 12 characters long, so the value runs from index 12 to the first ";". For
    // "cli_session=abc; Path=/" the ";" is at 15, and 15 - 12 = 3 characters give "abc". The write
    // replaces the cookie from SetUp, which this fleet did not issue.
    SessionCookieCache::write(QString::fromLatin1(setCookie.mid(12, setCookie.indexOf(';') - 12)));
    const Asciicast cast = test::runTask(RecordingAPI::recordingCast(homesim::kDemoRecordingFile));
    EXPECT_EQ(cast.width, 100);
    EXPECT_EQ(cast.height, 30);
    EXPECT_GE(cast.events.size(), 10);
}

Asciicast castOf(std::initializer_list<double> times)
{
    Asciicast cast;
    int n = 0;
    // Each event's text is its position, e0, e1 and so on, so the order can be checked even where
    // times are equal.
    for (const double time : times) cast.events.append({time, QStringLiteral("e%1").arg(n++)});
    return cast;
}

RecordingPlayer::Loader loaderOf(Asciicast cast)
{
    // The cast is held by the lambda and not by the coroutine it starts, so the loader has to live
    // until its task is through.
    return [cast](QString) -> QCoro::Task<Asciicast> { co_return cast; };
}

class PlayerTest : public ::testing::Test {
protected:
    // The callbacks are set before the load, and the load is finished on return, so a test can
    // call play() straight away.
    void make(Asciicast cast)
    {
        player = std::make_unique<RecordingPlayer>(Recording{"r.cast", {}, {}}, &clock, loaderOf(std::move(cast)));
        player->onFeed = [this](const QString& data) { fed << data; };
        player->onClear = [this] { ++clears; };
        test::runTask(player->load());
    }
    // The clock is declared before the player that points to it, so it is destroyed after it.
    ManualClock clock;
    std::unique_ptr<RecordingPlayer> player;
    QStringList fed;
    int clears = 0;
};

TEST_F(PlayerTest, FeedsInTheRecordedRhythmWithLongPausesCut)
{
    // The gaps are 0.3, 5, 0 and 0.7 s. A gap is cut to at most 1.2 s, so the events are due at 0,
    // 300, 1500, 1500 and 2200 ms. The advances below stop 1 ms short of each due time and then
    // step onto it.
    make(castOf({0, 0.3, 5.3, 5.3, 6}));
    EXPECT_EQ(player->status(), "0/5 events \u00b7 6s recorded");
    player->play();
    // play() feeds within the call itself, before the clock has moved.
    EXPECT_EQ(fed.size(), 1) << "the first event at once";
    clock.advance(299);
    EXPECT_EQ(fed.size(), 1);
    clock.advance(1);
    EXPECT_EQ(fed.size(), 2) << "at 0.3 s";
    clock.advance(1199);
    EXPECT_EQ(fed.size(), 2);
    clock.advance(1);
    EXPECT_EQ(fed.size(), 4) << "at 1.5 s, not 5.3 s: both equal-time events in one turn";
    clock.advance(699);
    EXPECT_EQ(fed.size(), 4);
    clock.advance(1);
    EXPECT_EQ(fed, (QStringList{"e0", "e1", "e2", "e3", "e4"})) << "at 2.2 s";
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->status(), "5/5 events \u00b7 6s recorded");

    // The index stands at the end, so play() clears the terminal and starts over: five events fed
    // before and "e0" again make six.
    player->play(); // after the end: from the start again
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(fed.size(), 6);
    EXPECT_EQ(fed.last(), "e0");
}

TEST_F(PlayerTest, PauseRestartAndStatus)
{
    Asciicast cast;
    // The 120 events run from 0.25 s to 61.75 s, about 517 ms apart. The recorded time of 61.5 s
    // is shown in whole seconds as 62.
    for (int i = 0; i < 120; ++i) cast.events.append({0.25 + i * (61.5 / 119), QStringLiteral("x")});
    make(cast);
    EXPECT_EQ(player->status(), "0/120 events \u00b7 62s recorded");
    player->play();
    // 300 ms is less than one gap, so just the first event has been fed and the second is still
    // waiting on the clock when the pause comes.
    clock.advance(300);
    const int fedBeforePause = int(fed.size());
    player->pause();
    clock.advance(5000);
    EXPECT_EQ(fed.size(), fedBeforePause) << "nothing after a pause";
    // Play does not wait out the rest of the interrupted gap.
    player->play();
    EXPECT_EQ(fed.size(), fedBeforePause + 1) << "Play feeds the next event at once";
    // Restart clears and goes back to index 0 but leaves the player stopped, so the 5 s that
    // follow must bring no further event.
    player->restart();
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->index(), 0);
    EXPECT_EQ(clears, 1);
    clock.advance(5000);
    EXPECT_EQ(fed.size(), fedBeforePause + 1);
}

TEST_F(PlayerTest, AFloodOfEqualTimesLetsTheWindowBreathe)
{
    Asciicast cast;
    cast.events.fill(Asciicast::Event{1.0, QStringLiteral("x")}, 1'000'000);
    make(cast);
    // -1 stands for a timer that never ran. The timer is queued before play(), so it fires at the
    // event loop's first turn: 1,000,000 would mean that the whole recording was fed without a
    // break.
    qsizetype fedWhenTimerRan = -1;
    QTimer::singleShot(0, [&] { fedWhenTimerRan = fed.size(); });
    player->play();
    // The manual clock is never advanced here, so the player has to carry on through the event
    // loop alone while the times are equal.
    ASSERT_TRUE(test::waitUntil([&] { return !player->playing(); }, std::chrono::seconds(60)));
    EXPECT_EQ(fed.size(), 1'000'000);
    EXPECT_GT(fedWhenTimerRan, 0);
    EXPECT_LT(fedWhenTimerRan, 1'000'000) << "the event loop ran while the events were fed";
}

TEST(PlayerLoad, AFailedLoadKeepsItsSentence)
{
    ManualClock clock;
    RecordingPlayer player(Recording{"r.cast", {}, {}}, &clock, [](QString) -> QCoro::Task<Asciicast> {
        const FleetError error = FleetError::http(200, QStringLiteral("recording is not text"));
        throw error;
        // This is never reached, but a co_return is what makes the lambda a coroutine. Without it
        // the error would be thrown by the call itself and not through the task.
        co_return Asciicast{};
    });
    EXPECT_EQ(player.status(), "");
    // load() catches the error and keeps its text, so running the task does not throw.
    test::runTask(player.load());
    EXPECT_EQ(player.error(), QString("fleet API 200: recording is not text"));
    EXPECT_FALSE(player.cast().has_value());
    // Without a cast there is nothing to play, and play() leaves the player stopped.
    player.play();
    EXPECT_FALSE(player.playing());
}

TEST(RecordingPlayerViewTest, SizesTheTerminalOnceAndSendsNothing)
{
    ManualClock clock;
    // Both events are at time 0, so one click feeds them with no advance of the clock.
    Asciicast cast = castOf({0, 0});
    cast.width = 100;
    cast.height = 30;
    // ESC [6n asks a terminal for its cursor position and prints nothing, so the first row later
    // reads just "hello!".
    cast.events[0].data = QStringLiteral("\x1b[6nhello");
    cast.events[1].data = QStringLiteral("!");
    RecordingPlayer player(Recording{"build-20261217-083015.cast", {}, {}}, &clock, loaderOf(cast));
    RecordingPlayerView view(&player, &clock);
    EXPECT_FALSE(view.playButton()->isEnabled());
    view.show();
    // The test never calls load() itself: the view starts it, and the Play button is enabled only
    // once the cast is there.
    ASSERT_TRUE(test::waitUntil([&] { return player.cast().has_value(); }));
    EXPECT_EQ(view.windowTitle(), "2026-12-17 08:30");
    EXPECT_TRUE(view.playButton()->isEnabled());
    EXPECT_EQ(view.playButton()->text(), "Play");
    // The one change is to the recording's own 100 by 30. The later restart must leave this count
    // alone.
    EXPECT_EQ(view.sizeChanges(), 1);
    view.playButton()->click();
    // The emulator parses on its own thread, so a frame read without this wait might lack the text
    // just fed.
    view.emulator()->waitForIdle();
    EXPECT_EQ(view.emulator()->latestFrame()->rows, 30);
    EXPECT_EQ(view.emulator()->latestFrame()->columns, 100);
    EXPECT_EQ(view.emulator()->latestFrame()->lines[0]->text(), "hello!");
    EXPECT_EQ(view.statusLabel()->text(), "2/2 events \u00b7 0s recorded");
    view.restartButton()->click();
    EXPECT_EQ(view.sizeChanges(), 1) << "the same size is not applied again";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The event is handed straight to the terminal, so the check does not depend on which widget
    // has the focus.
    QApplication::sendEvent(view.terminal(), &key);
    view.emulator()->waitForIdle();
    EXPECT_EQ(view.emulator()->latestFrame()->lines[0]->text(), "") << "restart cleared it; typing changes nothing";
}

} // namespace
} // namespace tolvane
