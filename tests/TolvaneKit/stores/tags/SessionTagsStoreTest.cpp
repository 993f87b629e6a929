// The tags store against the stand-in server: what a refresh keeps and
// replaces, confirmed adds and removes under the echoed identity, failure
// texts logged once, and clean-ups that refresh after success only.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"

#include "../../networking/tags/TagsTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Each test builds its own SessionTagsStore on the fixture's client, scripts the index (GET) or
// the answer to a change (POST) on this one path, runs the task to its end and reads the store
// back. Entries are looked up by a "machine|cli|id" key or by the three parts. A refresh replaces
// the whole picture, while a change touches only the entry its answer names. Requests with no
// scripted answer get the fixture's own, which is how some tests fill the store or let it recover.
const QString kTags = QStringLiteral("/api/home/session-tags");

// Always sends a colour, so tests of the default colour have to write their tags by hand.
QJsonObject tag(const char* name, bool system = false)
{
    return QJsonObject{{"name", name}, {"system", system}, {"color", "blue"}};
}

// Gives identity and tags only. A row with a parent or status has to be spelled out.
QJsonObject entry(const char* machine, const char* cli, const char* id, QJsonArray tags)
{
    return QJsonObject{{"machine", machine}, {"cli", cli}, {"id", id}, {"tags", tags}};
}

class SessionTagsStoreTest : public test::TagsUsageTest {
protected:
    // Scripts the answer for the next refresh, so it is called again before each one. Without
    // limits the key is left out altogether, which is the case where the store keeps the limits it
    // has.
    void index(QJsonArray entries, std::optional<QJsonObject> limits = std::nullopt)
    {
        QJsonObject body{{"ok", true}, {"tags", entries}};
        if (limits) body.insert("limits", *limits);
        server().script("GET", kTags, SimResponse::json(body));
    }
};

// The spies count over the whole test: entriesChanged goes from 1, through an unchanged refresh,
// to 2, while limitsChanged stays at 1.
TEST_F(SessionTagsStoreTest, RefreshReplacesOnlyOnChangeAndKeepsLimitsWithoutThem)
{
    SessionTagsStore store(client(), session.get());
    EXPECT_EQ(store.limits(), SessionTagLimits::fallback());
    EXPECT_EQ(store.limits().palette.first(), "blue");
    EXPECT_EQ(store.limits().palette.last(), "slate");
    EXPECT_TRUE(store.tags("server|claude|x").isEmpty());
    QSignalSpy entries(&store, &SessionTagsStore::entriesChanged);
    QSignalSpy limits(&store, &SessionTagsStore::limitsChanged);

    const QJsonObject custom{{"maxUserTags", 3}, {"system", QJsonArray{"worker"}}, {"palette", QJsonArray{"teal"}}};
    // The same identity appears twice and the later row wins, so three rows become two entries and
    // "a" carries the tag "new".
    const QJsonArray twice{entry("server", "claude", "a", {tag("old")}), entry("server", "claude", "a", {tag("new")}),
                           entry("server", "codex", "b", {tag("automation", true)})};
    index(twice, custom);
    test::runTask(store.refresh());
    EXPECT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.tags("server", "claude", "a").first().name, "new");
    EXPECT_EQ(store.limits().maxUserTags, 3);
    EXPECT_EQ(entries.count(), 1);
    EXPECT_EQ(limits.count(), 1);

    // The same index again: nobody is told. An index without limits keeps them.
    index(twice);
    test::runTask(store.refresh());
    EXPECT_EQ(entries.count(), 1);
    EXPECT_EQ(limits.count(), 1);
    EXPECT_EQ(store.limits().maxUserTags, 3);

    // A session the index no longer lists loses its entry.
    index({entry("server", "codex", "b", {tag("automation", true)})});
    test::runTask(store.refresh());
    EXPECT_FALSE(store.entry("server|claude|a"));
    EXPECT_EQ(entries.count(), 2);
}

TEST_F(SessionTagsStoreTest, FailuresKeepThePictureAndLogOncePerText)
{
    SessionTagsStore store(client(), session.get());
    test::runTask(store.refresh());
    // The fixture's own index fills the store first. The assertion below keeps the later
    // comparisons from passing on two empty lists.
    const auto before = store.entries();
    ASSERT_FALSE(before.isEmpty());

    Log::Capture capture;
    // The same HTML page answers two refreshes. It is no usable index, so the store reports the
    // server as not answering, and the repeated text is logged once.
    server().script("GET", kTags, SimResponse::html("<html><body>down</body></html>"), 2);
    test::runTask(store.refresh());
    test::runTask(store.refresh());
    EXPECT_EQ(store.error(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(store.entries(), before);
    EXPECT_EQ(capture.lines().filter("session tags refresh failed").size(), 1);

    // The row has an id but no machine or cli, and that refuses the whole index despite ok being
    // true. The text differs from the last failure, so a second line is logged.
    server().script("GET", kTags, SimResponse::json(QJsonObject{{"ok", true}, {"tags", QJsonArray{QJsonObject{{"id", "x"}}}}}));
    test::runTask(store.refresh());
    EXPECT_EQ(store.error(), "Unexpected answer from /api/home/session-tags.");
    EXPECT_EQ(capture.lines().filter("session tags refresh failed").size(), 2);
    EXPECT_EQ(store.entries(), before);

    test::runTask(store.refresh());
    EXPECT_FALSE(store.error());
}

TEST_F(SessionTagsStoreTest, CancelledRefreshChangesNothing)
{
    SessionTagsStore store(client(), session.get());
    server().script("GET", kTags, SimResponse::faulty(SimResponse::Fault::Stall));
    CancellationToken token;
    QCoro::Task<void> refresh = store.refresh(token);
    // Waits until the request has reached the server, so that the cancel meets a refresh in flight
    // and not one that never started.
    test::waitUntil([&] { return server().hitCount(kTags) == 1; });
    token.cancel();
    test::runTask(std::move(refresh));
    // A cancelled refresh does not count as a failure, so no error is set.
    EXPECT_FALSE(store.error());
    EXPECT_TRUE(store.entries().isEmpty());
}

// The steps build on each other: the "w|codex|n" entry made by the first add is the row that must
// stay untouched in the later ones.
TEST_F(SessionTagsStoreTest, ConfirmedChangesFileUnderTheEchoedIdentity)
{
    SessionTagsStore store(client(), session.get());
    index({QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "p"}, {"tags", QJsonArray{tag("worker", true)}},
                       {"parent", QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "root"}}},
                       {"status", "done"}}});
    test::runTask(store.refresh());

    // A new session gets an entry with identity and tags only.
    scriptJson("POST", kTags, R"({"ok":true,"session":{"machine":"w","cli":"codex","id":"n","tags":[{"name":"keep"}]}})");
    // nullopt means success, and a failure gives its text instead. The tags stored are those in
    // the answer, not the name that was sent.
    EXPECT_EQ(test::runTask(store.add("keep", SessionTagIdentity{"w", "codex", "n"})), std::nullopt);
    const auto fresh = store.entry("w|codex|n");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->parent);
    // The echoed tag has no colour, so it gets "slate".
    EXPECT_EQ(fresh->tags.first().color, "slate");

    // An existing entry keeps its parent and status.
    scriptJson("POST", kTags,
               R"({"ok":true,"session":{"machine":"server","cli":"claude","id":"p","tags":[{"name":"worker","system":true},{"name":"x"}]}})");
    test::runTask(store.add("x", SessionTagIdentity{"server", "claude", "p"}));
    // The echo carries neither parent nor status. Only the tag list is replaced, now with the two
    // echoed tags.
    EXPECT_EQ(store.entry("server|claude|p")->status, "done");
    EXPECT_EQ(store.tags("server|claude|p").size(), 2);

    // An echo of another identity is filed under it; the asked row stays.
    scriptJson("POST", kTags, R"({"ok":false,"session":{"machine":"other","cli":"claude","id":"q","tags":[{"name":"y"}]}})");
    // The echo is filed even though this answer says ok is false.
    test::runTask(store.add("y", SessionTagIdentity{"w", "codex", "n"}));
    EXPECT_EQ(store.tags("other|claude|q").first().name, "y");
    EXPECT_EQ(store.tags("w|codex|n").first().name, "keep");

    // An empty list drops the whole entry.
    scriptJson("POST", kTags, R"({"ok":true,"session":{"machine":"server","cli":"claude","id":"p","tags":[]}})");
    test::runTask(store.remove("x", SessionTagIdentity{"server", "claude", "p"}));
    EXPECT_FALSE(store.entry("server|claude|p"));

    // A failed add returns its text and changes nothing.
    Log::Capture capture;
    const auto before = store.entries();
    // With -1 the connection is closed on every POST from here on.
    server().script("POST", kTags, SimResponse::faulty(SimResponse::Fault::CloseConnection), -1);
    EXPECT_EQ(test::runTask(store.add("z", SessionTagIdentity{"w", "codex", "n"})),
              "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(store.entries(), before);
    // error() speaks for refreshes. A failed add hands its text to the caller and leaves error()
    // alone.
    EXPECT_FALSE(store.error());
    EXPECT_TRUE(capture.contains("session tag add failed: Tolvane is not answering."));
}

TEST_F(SessionTagsStoreTest, DerivedNamesAndAutomation)
{
    SessionTagsStore store(client(), session.get());
    // The same names appear as system and as user tags: worker is system in row 1 and user in row
    // 2, automation is system in row 2 and user in row 3. Row 4 has no tags.
    index({entry("s", "c", "1", {tag("worker", true), tag("keep")}),
           entry("s", "c", "2", {tag("automation", true), tag("worker")}),
           entry("s", "c", "3", {tag("automation")}), entry("s", "c", "4", {})});
    test::runTask(store.refresh());
    // Each name is listed once, system names first. Automation precedes worker although row 1
    // brings worker first.
    EXPECT_EQ(store.presentTagNames(), (QStringList{"automation", "worker", "keep"}));
    // One user tag is enough to list a name here, even if it is a system tag elsewhere. The result
    // is sorted; row order would give keep, worker, automation.
    EXPECT_EQ(store.presentUserTagNames(), (QStringList{"automation", "keep", "worker"}));
    // Only a system tag named automation counts. Row 3 has a user tag of that name, and row 9 has
    // no entry at all.
    EXPECT_TRUE(store.isAutomation("s", "c", "2"));
    EXPECT_FALSE(store.isAutomation("s", "c", "3"));
    EXPECT_FALSE(store.isAutomation("s", "c", "9"));
    const auto names = store.namesByRow();
    // A row listed without tags still counts. The size shows this, because value() would give an
    // empty set for an absent key too.
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.value("s|c|4").isEmpty());
    EXPECT_EQ(names.value("s|c|1"), (QSet<QString>{"worker", "keep"}));
}

TEST_F(SessionTagsStoreTest, CleanupRefreshesAfterSuccessOnly)
{
    SessionTagsStore store(client(), session.get());
    const auto target = SessionTagCleanupTarget::workers();

    const SessionTagCleanupResult preview = test::runTask(store.previewCleanup(target));
    EXPECT_EQ(lastBody(kTags).value("dryRun"), true);
    EXPECT_TRUE(preview.ok);
    // The preview is the only request so far, so a dry run is not followed by a refresh.
    EXPECT_EQ(server().requestsTo(kTags).size(), 1);

    server().script("POST", kTags, SimResponse::json(QJsonObject{{"error", "busy"}}, 409));
    // The task fails with a SessionTagError whose message is the error text of the 409 answer.
    const SessionTagError refused = failureOf<SessionTagError>(store.cleanup(target));
    EXPECT_EQ(refused.message(), "busy");
    EXPECT_EQ(server().requestsTo(kTags).size(), 2); // no refresh after the failure

    test::runTask(store.cleanup(target));
    const auto seen = server().requestsTo(kTags);
    // The four requests are the preview, the refused clean-up, the accepted one and the refresh
    // after it. The count is asserted because the next lines index into the list.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_FALSE(seen[2].json().toObject().contains("dryRun"));
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_FALSE(store.entries().isEmpty());
}

} // namespace
