// Arrival routing on its own: which arrivals raise the corner banner, for how
// long, and what ends one.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneMac/arrivals/ArrivalBanner.h"
#include "TolvaneMac/arrivals/ArrivalController.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtCore/QJsonArray>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Runs an ArrivalController against scripted search replies and a manual clock, so a test decides
// both what the type lookup says and when time passes. searchAnswers sets the reply, then arrive
// lists tmux sessions, the store reports the newcomer as appeared, and the controller looks up its
// type and either shows the banner or ends the arrival. The reply has to be set before the
// listing, because the listing starts the lookup. The outcome is read from the banner, the store's
// appeared value and the number of search requests.
class ArrivalControllerTest : public test::WindowFeatureTest {
protected:
    void SetUp() override
    {
        WindowFeatureTest::SetUp();
        Preferences().remove(ArrivalController::notifyElsewhereKey);
        // Without this empty listing, a test's own arrive would be the first one and its session
        // would announce nothing.
        listTmux({}); // the first listing announces nothing
    }
    void TearDown() override
    {
        // The last test stores false here; left behind, it would silence arrivals for later users
        // of the same preferences.
        Preferences().remove(ArrivalController::notifyElsewhereKey);
        WindowFeatureTest::TearDown();
    }
    // Answers with one row whatever was searched for, so an `id` other than the arriving one plays
    // a session the search does not know.
    void searchAnswers(const QString& id, const QString& type)
    {
        server().routeJson("GET", "/api/home/session-search",
                           QJsonObject{{"ok", true},
                                       {"errors", QJsonObject{}},
                                       {"sessions", QJsonArray{QJsonObject{
                                                        {"machine", "mac"}, {"machineName", "This Mac"}, {"cli", "claude"},
                                                        {"cliName", "Claude Code"}, {"id", id}, {"title", "Arrived"},
                                                        {"live", true}, {"resumable", true}, {"local", true},
                                                        {"attached", false}, {"cwd", "/tmp"}, {"type", type}}}}});
    }
    /// Lists `ids` (claude sessions) and waits until the controller has dealt with the arrival.
    void arrive(const QStringList& ids)
    {
        // `ids` is the whole listing, not just the newcomer: after arrive({"a1"}), arrive({"a1",
        // "a2"}) keeps a1 listed and makes a2 the arrival.
        QList<LocalSession> sessions;
        for (const QString& id : ids) sessions.append(tmuxSession("claude", id));
        // Connected before the listing, since a signal sent during it would otherwise be missed.
        QSignalSpy appeared(&app->store(), &TmuxStore::appearedChanged);
        listTmux(sessions);
        ASSERT_GE(appeared.count(), 1) << "the last session arrived";
    }
};

TEST_F(ArrivalControllerTest, AMainSessionRaisesTheCornerBannerForSixSeconds)
{
    ArrivalController arrivals(*app, *host);
    ASSERT_EQ(host->overlays.size(), 1);
    EXPECT_EQ(host->overlays[0], arrivals.banner());
    EXPECT_TRUE(arrivals.banner()->isHidden());
    searchAnswers("a1", "Main");
    arrive({"a1"});
    // The type comes from a server request, so the banner can only be waited for, not expected
    // straight after the listing.
    ASSERT_TRUE(test::waitUntil([&] { return !arrivals.banner()->isHidden(); }));
    EXPECT_EQ(arrivals.arrivalType(), SessionType::main);
    EXPECT_GT(host->overlayChanges, 0);
    // Waiting above did not move the manual clock, so the full time is still left: one millisecond
    // short the banner stands, and the next one ends it.
    clock.advance(ArrivalController::arrivalBannerMs - 1);
    EXPECT_FALSE(arrivals.banner()->isHidden());
    clock.advance(1);
    EXPECT_TRUE(arrivals.banner()->isHidden());
    EXPECT_FALSE(app->store().appeared());
    EXPECT_FALSE(arrivals.arrivalType());
}

TEST_F(ArrivalControllerTest, OpenSelectsTheLocalTabAndDismissOrSelectingItEndsTheArrival)
{
    ArrivalController arrivals(*app, *host);
    searchAnswers("a1", "Main");
    arrive({"a1"});
    ASSERT_TRUE(test::waitUntil([&] { return !arrivals.banner()->isHidden(); }));
    arrivals.banner()->openButton()->click();
    // Opening ends the arrival within the click itself, so there is no wait here.
    EXPECT_FALSE(app->store().appeared());
    ASSERT_TRUE(host->state->selected() && host->state->selected()->isLocal());
    EXPECT_EQ(std::get<LocalSession>(host->state->selected()->payload()).name, "claude-a1");
    EXPECT_TRUE(arrivals.banner()->isHidden());

    searchAnswers("a2", "Main");
    arrive({"a1", "a2"});
    ASSERT_TRUE(test::waitUntil([&] { return !arrivals.banner()->isHidden(); }));
    arrivals.banner()->dismissButton()->click();
    EXPECT_FALSE(app->store().appeared());
    EXPECT_TRUE(arrivals.banner()->isHidden());

    // The owner selecting the arrived session's tab ends its arrival.
    searchAnswers("a3", "Main");
    arrive({"a1", "a2", "a3"});
    ASSERT_TRUE(test::waitUntil([&] { return !arrivals.banner()->isHidden(); }));
    // The selection goes through the window state and not the banner, so the controller has to
    // notice it by itself.
    host->state->setSelected(SelectedTerminal::local(tmuxSession("claude", "a3")));
    EXPECT_FALSE(app->store().appeared());
    EXPECT_TRUE(arrivals.banner()->isHidden());
}

TEST_F(ArrivalControllerTest, WorkersUnknownSessionsAndFailedLookupsAreConsumedWithoutABanner)
{
    struct Case {
        const char* name;
        /// How the search answers for the arriving session `id`.
        std::function<void(const QString& id)> answer;
        bool logged;
    };
    const QList<Case> cases{
        {"worker", [this](const QString& id) { searchAnswers(id, "Worker"); }, false},
        {"not listed", [this](const QString&) { searchAnswers("someone-else", "Main"); }, false},
        {"malformed",
         [this](const QString&) {
             // The status is 200 but the JSON is cut short, so this lookup fails in parsing and
             // not on the HTTP status.
             server().script("GET", "/api/home/session-search", homesim::SimResponse::text("{\"ok\": tru", 200, "application/json"));
         },
         true},
        {"refused",
         [this](const QString&) { server().script("GET", "/api/home/session-search", homesim::SimResponse::error(503, "busy")); },
         true},
    };
    ArrivalController arrivals(*app, *host);
    QStringList ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the append, so the third case gets "b2" and lists b0, b1 and b2.
        const QString id = QString("b%1").arg(ids.size());
        c.answer(id);
        ids.append(id);
        // A fresh capture for each case keeps one case's failure line from counting for the next.
        Log::Capture log;
        const int lookups = server().hitCount("/api/home/session-search");
        arrive(ids);
        // The banner is hidden from the start, so only the cleared arrival shows that the lookup
        // has finished.
        ASSERT_TRUE(test::waitUntil([&] { return !app->store().appeared(); }));
        // Exactly one more request: a failed lookup is not tried again.
        EXPECT_EQ(server().hitCount("/api/home/session-search"), lookups + 1);
        EXPECT_TRUE(arrivals.banner()->isHidden());
        EXPECT_EQ(log.contains("session arrival type lookup failed: "), c.logged);
    }
}

TEST_F(ArrivalControllerTest, WithTheSettingOffArrivalsEndAtOnceWithoutALookup)
{
    ArrivalController arrivals(*app, *host);
    EXPECT_TRUE(arrivals.notifySessionStartsElsewhere());
    searchAnswers("c1", "Main");
    arrive({"c1"});
    ASSERT_TRUE(test::waitUntil([&] { return !arrivals.banner()->isHidden(); }));
    // Turning it off ends the shown arrival.
    arrivals.setNotifySessionStartsElsewhere(false);
    EXPECT_FALSE(Preferences().value(ArrivalController::notifyElsewhereKey).toBool());
    EXPECT_FALSE(app->store().appeared());
    EXPECT_TRUE(arrivals.banner()->isHidden());

    const int lookups = server().hitCount("/api/home/session-search");
    // The search would call c2 a main session, so only the setting can keep the banner down.
    searchAnswers("c2", "Main");
    QList<LocalSession> sessions{tmuxSession("claude", "c1"), tmuxSession("claude", "c2")};
    listTmux(sessions);
    EXPECT_FALSE(app->store().appeared());
    // Gives a lookup that was wrongly queued the chance to go out before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount("/api/home/session-search"), lookups);
    EXPECT_TRUE(arrivals.banner()->isHidden());
}

} // namespace
} // namespace tolvane
