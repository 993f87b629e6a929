// The terminal mount list and the terminal text loader with its fall-back.
#include "tests/support/CookieAuth.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/TerminalTextLoader.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/terminal/TerminalMountLRU.h"
#include "homesim/DemoFleet.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

namespace tolvane {
namespace {

// Covers two separate parts. The mount list is tested as a plain object whose order and change
// signals are checked after each touch or removal. The text loader runs against the server: a test
// routes an answer, loads through a new APIClient, and compares the text and note with what the
// server sent or, if the load failed, with the screen snapshot passed in. The last test uses the
// demo fleet's own route behind a real login.
TEST(TerminalMountLRU, KeepsTheMostRecentKeys)
{
    TerminalMountLRU lru(2);
    QSignalSpy changed(&lru, &TerminalMountLRU::sessionsChanged);
    lru.touch("a");
    lru.touch("b");
    EXPECT_EQ(lru.sessions(), (QStringList{"b", "a"}));
    // The list holds two keys, newest first, so a third pushes out "a", the one touched longest
    // ago. Touching "b" again only moves it to the front.
    lru.touch("c");
    EXPECT_EQ(lru.sessions(), (QStringList{"c", "b"}));
    lru.touch("b");
    EXPECT_EQ(lru.sessions(), (QStringList{"b", "c"}));
    // Later counts are taken relative to this one, so they do not depend on how often the touches
    // above notified. The two removals below add one each.
    const int before = int(changed.count());
    lru.touch("b");
    EXPECT_EQ(changed.count(), before) << "the first key touched again notifies nobody";
    lru.remove("c");
    EXPECT_EQ(lru.sessions(), QStringList{"b"});
    lru.remove("zzz");
    EXPECT_EQ(changed.count(), before + 2) << "removing an absent key still notifies";
    EXPECT_TRUE(lru.contains("b"));
    EXPECT_FALSE(lru.contains("c"));

    // A capacity below 1 acts as 1: with 0 or -3, "y" displaces "x" and the list never ends up
    // empty.
    for (const int capacity : {0, -3}) {
        TerminalMountLRU small(capacity);
        small.touch("x");
        small.touch("y");
        EXPECT_EQ(small.sessions(), QStringList{"y"});
    }
    EXPECT_EQ(TerminalMountLRU::shared().capacity(), 2);
}

class TerminalTextLoaderTest : public test::HomesimTest {
protected:
    // Routing the path again replaces the earlier answer, so one test can load several answers in
    // a row.
    TerminalTextSnapshot load(const QJsonValue& answer, int status = 200)
    {
        server().routeJson("GET", "/api/home/sessions/terminal-text", answer, status);
        return loadFromServer();
    }
    // Loads from whatever route is installed, which lets load() set one first. The client is a
    // local that lives until runTask has finished the load.
    TerminalTextSnapshot loadFromServer()
    {
        const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(), &session, nullptr, false);
        return test::runTask(TerminalTextLoader::load(client, SessionConversationTarget{"mac", "codex", "w-1"}, screen));
    }
    URLSession session;
    // The trailing blanks and the CRLF are there on purpose: the fall-back must return "on
    // screen\nsecond", which shows that the screen text is tidied as well.
    TerminalTextSnapshot screen{QStringLiteral("on screen   \r\nsecond"), std::nullopt};
};

TEST_F(TerminalTextLoaderTest, UsesTheServersTextAndNotes)
{
    // Blanks at the end of the server's text are cut, while the line break inside it stays.
    TerminalTextSnapshot got = load(QJsonObject{{"ok", true}, {"text", "full\ntext  "}, {"truncated", true}});
    EXPECT_EQ(got.text, "full\ntext");
    EXPECT_EQ(got.note, QString("Older lines are cut."));
    const auto requests = server().requestsTo("/api/home/sessions/terminal-text");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryValue("machine"), "mac");
    EXPECT_EQ(requests[0].queryValue("cli"), "codex");
    EXPECT_EQ(requests[0].queryValue("id"), "w-1");

    // The note has two sources: the server's own comes first, then the sentence about cut lines if
    // truncated is true. With neither, there is no note at all, not an empty one.
    got = load(QJsonObject{{"ok", true}, {"text", "t"}, {"truncated", true}, {"note", "Since noon."}});
    EXPECT_EQ(got.note, QString("Since noon. Older lines are cut."));
    got = load(QJsonObject{{"ok", true}, {"text", "t"}, {"truncated", false}, {"note", "As is."}});
    EXPECT_EQ(got.note, QString("As is."));
    got = load(QJsonObject{{"ok", true}, {"text", "t"}});
    EXPECT_EQ(got.note, std::nullopt);
}

TEST_F(TerminalTextLoaderTest, FallsBackToTheScreenWithTheReason)
{
    // Status 200 is not enough. The text must be there, ok must be present and true, and the
    // answer must be an object; the last case fails by its status.
    const struct {
        QJsonValue answer;
        int status;
        const char* inNote;
    } cases[] = {
        {QJsonObject{{"ok", true}}, 200, "(Network error: No terminal text came back.). Showing the screen only."},
        {QJsonObject{{"ok", false}, {"error", "tmux pane is gone"}}, 200, "tmux pane is gone"},
        {QJsonObject{{"text", "no ok"}}, 200, "Could not load the full terminal text ("},
        {QJsonArray{1, 2}, 200, "Could not load the full terminal text ("},
        {QJsonObject{{"error", "boom"}}, 500, "Could not load the full terminal text ("},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count below stands for exactly one log line per
        // failed load.
        Log::Capture capture;
        const TerminalTextSnapshot got = load(c.answer, c.status);
        EXPECT_EQ(got.text, "on screen\nsecond");
        ASSERT_TRUE(got.note.has_value());
        EXPECT_TRUE(got.note->contains(QString::fromUtf8(c.inNote))) << got.note->toStdString();
        // The reason sits in brackets inside a fixed sentence, as in "Could not load the full
        // terminal text (Network error: No terminal text came back.). Showing the screen only."
        EXPECT_TRUE(got.note->startsWith("Could not load the full terminal text ("));
        EXPECT_TRUE(got.note->endsWith("). Showing the screen only."));
        EXPECT_EQ(capture.lines().filter("DROVANIX terminal text load failed: ").size(), 1);
    }
}

TEST_F(TerminalTextLoaderTest, TheDemoFleetAnswersTheRoute)
{
    homesim::DemoFleet fleet(QStringLiteral("pw"));
    fleet.install(server());
    const Reply login = send("POST", "/api/auth/login", R"({"user":"o","password":"pw"})",
                             {{"Content-Type", "application/json"}});
    const QByteArray setCookie = login.header("Set-Cookie");
    // 12 is the length of "cli_session=". For "cli_session=abc; Path=/" the semicolon is at 15, so
    // three characters from position 12 give "abc".
    const QString cookie = QString::fromLatin1(setCookie.mid(12, setCookie.indexOf(';') - 12));
    const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(cookie), &session, nullptr, false);
    const TerminalTextSnapshot got =
        test::runTask(TerminalTextLoader::load(client, SessionConversationTarget{"mac", "codex", "w-2291"}, screen));
    // This text is not in the screen snapshot, so finding it, with no note, shows that the
    // server's answer was used.
    EXPECT_TRUE(got.text.contains("codex --resume w-2291")) << got.text.toStdString();
    EXPECT_EQ(got.note, std::nullopt);
    // Sent without cli and id, which the route refuses with 400. This call does not use the
    // APIClient, so the login cookie is added by hand, name included.
    const Reply bad = send("GET", "/api/home/sessions/terminal-text?machine=mac", {},
                           {{"Cookie", "cli_session=" + cookie.toLatin1()}});
    EXPECT_EQ(bad.status, 400);
}

} // namespace
} // namespace tolvane
