// The slash command catalog against the stand-in server: a live list is
// kept in the cache file; an empty answer, a failure or a wrongly shaped
// answer falls back to the cache, then to the CLI's built-in list; file
// names stay inside the cache folder.
#include "TolvaneKit/stores/composer/CommandCatalog.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/ComposerDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using tolvane::homesim::SimRequest;
using tolvane::homesim::SimResponse;

namespace {

// Scripted answers and request checks both go by this path, so it must match the one the catalog
// asks for.
const QString kCommandsPath = QStringLiteral("/api/home/commands");

// GoogleTest builds a new fixture for each test, so a test starts with its own empty cache folder
// and can count files in it.
class CommandCatalogTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run before server() is used on the next line.
        HomesimTest::SetUp();
        // The demo's handlers are installed through a wrapper that hands each one back unchanged.
        homesim::installComposerDemo(server(), [](auto handler) { return handler; });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(cache.isValid());
    }
    // Builds a new catalog on each call. Nothing held inside one object can reach the next fetch,
    // so a list that comes back later was read from the folder they share.
    CommandCatalog catalog() const
    {
        return CommandCatalog(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), cache.path());
    }
    // Runs one request to its end. The catalog is kept in a local because the task may still use
    // it until runTask returns. Leaving out machine and id asks for the default machine's list
    // without a session.
    CommandCatalog::Result fetch(std::optional<QString> machine = std::nullopt, std::optional<QString> id = std::nullopt,
                                 const QString& cli = QStringLiteral("claude"))
    {
        const CommandCatalog c = catalog();
        return test::runTask(c.commands(CLIKind(cli), machine, id));
    }
    // Gives an empty object when the file is missing, cannot be opened or holds no JSON object, so
    // a check for emptiness does not tell these apart.
    QJsonObject cacheFile(const QString& name) const
    {
        QFile file(cache.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // The ASSERT here leaves only this helper, not the calling test, though the test is still
    // marked as failed. The QFile closes on return, so the catalog can read the whole file
    // straight after.
    void writeCache(const QString& name, const QJsonObject& object) const
    {
        QFile file(cache.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    // Removed from disk together with the fixture.
    QTemporaryDir cache;
};

TEST_F(CommandCatalogTest, ALiveListIsCachedPerMachineAndSession)
{
    const CommandCatalog::Result result = fetch();
    ASSERT_TRUE(std::holds_alternative<CommandCatalog::Live>(result.provenance));
    EXPECT_FALSE(std::get<CommandCatalog::Live>(result.provenance).curated);
    EXPECT_GE(result.commands.size(), 5);
    EXPECT_TRUE(result.interactiveNames().contains(QStringLiteral("/clear")));
    EXPECT_FALSE(result.interactiveNames().contains(QStringLiteral("/help")));
    const SimRequest request = server().requestsTo(kCommandsPath).last();
    // With no machine given, the query says "server", and the same word becomes part of the cache
    // file's name below.
    EXPECT_EQ(request.queryValue(QStringLiteral("machine")), QStringLiteral("server"));
    // An absent session leaves the item out altogether instead of sending it empty.
    EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("id")));
    const QJsonObject saved = cacheFile(QStringLiteral("commands-claude-server.json"));
    ASSERT_EQ(saved.value(QStringLiteral("commands")).toArray().size(), result.commands.size());
    // Checks that the key is there, whatever its value, so a saved entry states whether it is
    // interactive.
    EXPECT_TRUE(saved.value(QStringLiteral("commands")).toArray().first().toObject().contains(QStringLiteral("interactive")));

    // With a session the file name gains a third part: claude, workstation and s1 give
    // commands-claude-workstation-s1.json, apart from the file of the first fetch.
    fetch(QStringLiteral("workstation"), QStringLiteral("s1"));
    EXPECT_EQ(server().requestsTo(kCommandsPath).last().queryValue(QStringLiteral("id")), QStringLiteral("s1"));
    EXPECT_FALSE(cacheFile(QStringLiteral("commands-claude-workstation-s1.json")).isEmpty());
}

// The cache names machines and sessions: its folders are made 0700 and its
// files 0600, and a file left wider by an older version is narrowed when it
// is written again.
TEST_F(CommandCatalogTest, TheCacheIsPrivate)
{
    // Neither level exists yet, so the catalog has to make both, and the mode of the parent is
    // checked as well as that of the folder itself.
    const QString folder = cache.filePath(QStringLiteral("cache/Tolvane"));
    const CommandCatalog nested(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), folder);
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const auto ownerFolder = owner | QFile::ExeOwner;
    // On Unix, Qt reports the current user's rights in the User flags besides the Owner flags.
    // They are masked out so that the result can be compared for equality with owner flags alone.
    const auto modes = [](const QString& path) { return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser); };

    test::runTask(nested.commands(CLIKind(QStringLiteral("claude")), QStringLiteral("workstation"), QStringLiteral("s1")));
    const QString file = folder + QStringLiteral("/commands-claude-workstation-s1.json");
    ASSERT_TRUE(QFile::exists(file));
    // Equality, not a test for single bits: one extra group or other right makes it fail.
    EXPECT_EQ(modes(file), owner);
    EXPECT_EQ(modes(folder), ownerFolder);
    EXPECT_EQ(modes(cache.filePath(QStringLiteral("cache"))), ownerFolder);

    // This is the name used when neither machine nor session is given, so the last fetch of this
    // test writes over this very file.
    const QString older = folder + QStringLiteral("/commands-claude-server.json");
    {
        // The block closes the file before its mode is changed.
        QFile wide(older);
        ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
        wide.write("{}");
    }
    // The file becomes 0644 and the folder 0705, both wider than the catalog's own modes.
    ASSERT_TRUE(QFile::setPermissions(older, owner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(folder, ownerFolder | QFile::ReadOther | QFile::ExeOther));
    // Needs a live answer from the demo, because a fallback writes nothing and would leave the
    // modes as they are.
    test::runTask(nested.commands(CLIKind(QStringLiteral("claude")), std::nullopt, std::nullopt));
    EXPECT_EQ(modes(older), owner);
    EXPECT_EQ(modes(folder), ownerFolder);
}

TEST_F(CommandCatalogTest, EmptyFailedOrMisshapenAnswersFallBackToTheCacheThenTheBuiltInList)
{
    // Empty answer, no cache: the built-in list.
    server().script("GET", kCommandsPath, SimResponse::json(QJsonObject{{"ok", true}, {"commands", QJsonArray{}}}));
    CommandCatalog::Result result = fetch();
    ASSERT_TRUE(std::holds_alternative<CommandCatalog::Fallback>(result.provenance));
    // The reason separates an empty answer from a failed request, which carries the error's text
    // instead.
    EXPECT_EQ(std::get<CommandCatalog::Fallback>(result.provenance).reason, QStringLiteral("no commands returned"));
    EXPECT_EQ(result.commands, CommandCatalog::fallback(CLIKind(QStringLiteral("claude"))));
    EXPECT_FALSE(result.commands.isEmpty());
    // Built-in entries carry the source "static", so they can be told from scanned ones.
    for (const CLICommand& c : result.commands) EXPECT_EQ(c.source, QStringLiteral("static"));

    // 503 without a cache: the built-in list with the error's text, not cancelled.
    server().script("GET", kCommandsPath, SimResponse::error(503, QStringLiteral("down")));
    result = fetch();
    ASSERT_TRUE(std::holds_alternative<CommandCatalog::Fallback>(result.provenance));
    EXPECT_FALSE(std::get<CommandCatalog::Fallback>(result.provenance).reason.isEmpty());
    EXPECT_FALSE(result.wasCancelled);

    // A cache file: an empty answer, a failure and an answer without "commands" all read it, and leave it alone.
    const QJsonObject file{{"commands", QJsonArray{QJsonObject{{"name", "/a"}}, QJsonObject{{"name", "/b"}, {"interactive", true}},
                                                   QJsonObject{{"name", "/c"}}}},
                           {"scannedAt", "2026-12-01T10:00:00Z"},
                           {"borrowedFrom", "mini"},
                           {"reason", "scan old"}};
    // The name has to be the one fetch() reads without arguments: claude, server, no session.
    writeCache(QStringLiteral("commands-claude-server.json"), file);
    // Five ways to get no usable list: an empty array, an HTTP error, no "commands" key, an entry
    // without a "name", and a body that is not JSON. The fourth shows that a list whose entries
    // all fail to parse counts as no list, although the array is not empty.
    for (const SimResponse& answer : {SimResponse::json(QJsonObject{{"commands", QJsonArray{}}}), SimResponse::error(503, "down"),
                                      SimResponse::json(QJsonObject{{"ok", true}}),
                                      SimResponse::json(QJsonObject{{"commands", QJsonArray{QJsonObject{{"nom", "/x"}}}}}),
                                      SimResponse::text("not json")}) {
        server().script("GET", kCommandsPath, answer);
        result = fetch();
        ASSERT_TRUE(std::holds_alternative<CommandCatalog::Cached>(result.provenance));
        const auto& cached = std::get<CommandCatalog::Cached>(result.provenance);
        // The scan time and the lending machine come out of the file, so the caller can say how
        // old the list is and where it came from.
        EXPECT_EQ(cached.scannedAt, QStringLiteral("2026-12-01T10:00:00Z"));
        EXPECT_EQ(cached.borrowedFrom, QStringLiteral("mini"));
        EXPECT_EQ(result.commands.size(), 3);
        // Only /b says interactive; an entry without the key counts as not interactive.
        EXPECT_EQ(result.interactiveNames(), QSet<QString>{QStringLiteral("/b")});
        // Compares the whole object, so a rewrite that dropped "reason" or "scannedAt" would show.
        EXPECT_EQ(cacheFile(QStringLiteral("commands-claude-server.json")), file);
    }

    // A cache holding no commands, or unreadable, counts as none.
    writeCache(QStringLiteral("commands-claude-server.json"), QJsonObject{{"commands", QJsonArray{}}});
    server().script("GET", kCommandsPath, SimResponse::error(502, "bad gateway"));
    EXPECT_TRUE(std::holds_alternative<CommandCatalog::Fallback>(fetch().provenance));

    // A curated live list.
    QJsonObject curated{{"origin", "static"}, {"lastShortScan", QJsonObject{{"at", "2026-12-16"}}},
                        {"commands", QJsonArray{QJsonObject{{"name", "/x"}}}}};
    // The origin "static" makes a live list curated, and the time in lastShortScan.at becomes
    // staleSince.
    server().script("GET", kCommandsPath, SimResponse::json(curated));
    result = fetch();
    ASSERT_TRUE(std::holds_alternative<CommandCatalog::Live>(result.provenance));
    EXPECT_TRUE(std::get<CommandCatalog::Live>(result.provenance).curated);
    EXPECT_EQ(std::get<CommandCatalog::Live>(result.provenance).staleSince, QStringLiteral("2026-12-16"));
}

TEST_F(CommandCatalogTest, OpenRouterHasNoBuiltInCommandsAndNamesStayInTheFolder)
{
    // The provenance is still Fallback when the list it falls back to is empty, so callers must
    // not expect commands there.
    const CommandCatalog::Result result = fetch(std::nullopt, std::nullopt, QStringLiteral("openrouter"));
    EXPECT_TRUE(result.commands.isEmpty());
    EXPECT_TRUE(std::holds_alternative<CommandCatalog::Fallback>(result.provenance));

    // Letters, digits, dash and underscore pass unchanged.
    EXPECT_EQ(CommandCatalog::safeNamePart(QStringLiteral("mac-mini_2")), QStringLiteral("mac-mini_2"));
    // A name of dots alone would mean a folder, so its dots are coded, 2E being the dot's hex
    // value. Dots beside other characters stay, as the last check of this test shows.
    EXPECT_EQ(CommandCatalog::safeNamePart(QStringLiteral("..")), QStringLiteral("%2E%2E"));
    EXPECT_EQ(CommandCatalog::safeNamePart(QStringLiteral(".")), QStringLiteral("%2E"));
    EXPECT_FALSE(CommandCatalog::safeNamePart(QStringLiteral("../../etc")).contains(QLatin1Char('/')));
    // A NUL would end the path early wherever it is handled as a C string.
    EXPECT_FALSE(CommandCatalog::safeNamePart(QString(QChar(0))).contains(QChar(0)));
    // A hostile machine and session write inside the cache folder only.
    fetch(QStringLiteral("../up"), QStringLiteral("/abs"));
    // Lists files directly inside the folder. One file means that the openrouter fallback saved
    // nothing and that the "../up" list did not land elsewhere.
    const QStringList files = QDir(cache.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The slash becomes %2F: "../up" gives ..%2Fup, "/abs" gives %2Fabs, and dashes join the
    // parts.
    EXPECT_EQ(files.first(), QStringLiteral("commands-claude-..%2Fup-%2Fabs.json"));
}

// A published caret is tied to its text and lives in state shared by the whole process, not in an
// object.
TEST(DictationCaretHint, APublishedCaretIsTakenOnceAndAnEchoReportKeepsIt)
{
    // Clears whatever an earlier test in the same process may have left behind.
    DictationCaretHint::reset();
    // Times are in nanoseconds: the report below comes 1'100'000'000 - 1'000'000'000 = 100'000'000
    // ns later, which is 100 ms.
    DictationCaretHint::publishCaret(QStringLiteral("hello world"), 5, 1'000'000'000);
    DictationCaretHint::report(QStringLiteral("hello world"), 11, 0, 1'100'000'000); // within 250 ms: ignored
    // Asking with another text gets nothing and does not use up the caret, which the next line
    // still receives.
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(QStringLiteral("other")), std::nullopt);
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(QStringLiteral("hello world")), 5);
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(QStringLiteral("hello world")), std::nullopt);
    DictationCaretHint::publishCaret(QStringLiteral("abc"), 99, 0);
    // Only 10 ns have passed, so the echo window would cover this report, but a selection length
    // of 1 overrides the window.
    DictationCaretHint::report(QStringLiteral("abc"), 1, 1, 10); // a selection drops it
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(QStringLiteral("abc")), std::nullopt);
    DictationCaretHint::publishCaret(QStringLiteral("abc"), 99, 0);
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(QStringLiteral("abc")), 3); // clamped
    DictationCaretHint::reset();
}

} // namespace
