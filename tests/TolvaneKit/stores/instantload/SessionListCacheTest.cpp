#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include "tests/TolvaneKit/models/organizer/OrganizerTestSupport.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

class SessionListCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        store = InstantLoadStore::create(QDir(tmp.path()).filePath("InstantLoad"));
    }
    QTemporaryDir tmp;
    std::shared_ptr<InstantLoadStore> store;
};

SessionListSnapshot snapshot(std::optional<QString> etag)
{
    const QDateTime at(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);
    FleetSearchSession worker = typed(live(row("mac", "codex", "w1"), SessionActivity::State::working), SessionType::worker);
    worker.tags = QStringList{"a", "b"};
    return SessionListSnapshot(at, {row("mac", "claude", "s1", "2026-03-01T10:00:00Z"), worker},
                               {pinned(entry(std::nullopt, "claude", "s1"), "2026-03-01T11:00:00Z")}, std::move(etag));
}

TEST(SessionListCacheScope, ScopesAndKeys)
{
    EXPECT_EQ(SessionListCache::scope(true), "all");
    EXPECT_EQ(SessionListCache::scope(false), "main");
    EXPECT_EQ(SessionListCache::key("all"), "session-list.all");
}

TEST_F(SessionListCacheTest, RoundTripWithAndWithoutAnEntityTag)
{
    const SessionListSnapshot tagged = snapshot(QStringLiteral("W/\"abc\""));
    SessionListCache::saveLater(tagged, "all", *store);
    SessionListCache::save(snapshot(std::nullopt), "main", *store);
    store->flushWrites();

    const auto all = test::runTask(SessionListCache::loadAsync("all", store));
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, tagged);
    EXPECT_EQ(all->etag, "W/\"abc\"");
    const auto main = SessionListCache::load("main", *store);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->etag, std::nullopt);
    EXPECT_EQ(main->sessions, tagged.sessions);

    const QByteArray bytes = *store->data(SessionListCache::key("all"));
    EXPECT_TRUE(bytes.startsWith("{\"v\":1,\"savedAt\":794136615.25,\"sessions\":[")) << bytes.left(60).toStdString();
    EXPECT_TRUE(bytes.endsWith(",\"etag\":\"W/\\\"abc\\\"\"}"));
    EXPECT_FALSE(store->data(SessionListCache::key("main"))->contains("\"etag\""));
}

TEST_F(SessionListCacheTest, OtherVersionsStayAndBrokenCopiesGo)
{
    store->save(R"({"v":2,"savedAt":0,"sessions":[],"entries":[]})", SessionListCache::key("all"));
    EXPECT_EQ(SessionListCache::load("all", *store), std::nullopt);
    EXPECT_EQ(test::runTask(SessionListCache::loadAsync("all", store)), std::nullopt);
    store->flushWrites();
    EXPECT_TRUE(store->hasValue(SessionListCache::key("all")));

    for (const char* broken : {R"({"v":1,"savedAt":0,"sessions":[]})", R"({"v":1,"savedAt":null,"sessions":[],"entries":[]})",
                               R"({"v":1,"savedAt":1e300,"sessions":[],"entries":[]})", "[]", "{"}) {
        store->save(broken, SessionListCache::key("main"));
        EXPECT_EQ(SessionListCache::load("main", *store), std::nullopt) << broken;
        store->flushWrites();
        EXPECT_FALSE(store->hasValue(SessionListCache::key("main"))) << broken;
    }
}

TEST(SessionListCacheChanges, RowsThatReallyChanged)
{
    const FleetSearchSession base = row("mac", "claude", "s1", "2026-03-01T10:00:00Z", "Title");
    EXPECT_TRUE(SessionListCache::changedKeys({}, {base}).isEmpty()) << "a first list marks nothing";

    struct Case {
        const char* name;
        std::function<void(FleetSearchSession&)> change;
        bool reported;
    };
    const QList<Case> cases{
        {"modified time", [](FleetSearchSession& r) { r.setLastUsedAt(QStringLiteral("2026-03-02T10:00:00Z")); }, false},
        {"tags", [](FleetSearchSession& r) { r.tags = QStringList{"x"}; }, false},
        {"folder", [](FleetSearchSession& r) { r.cwd = QStringLiteral("/elsewhere"); }, false},
        {"title", [](FleetSearchSession& r) { r.title = QStringLiteral("New"); }, true},
        {"live", [](FleetSearchSession& r) { r.live = true; }, true},
        {"activity", [](FleetSearchSession& r) { r.activity = SessionActivity{SessionActivity::State::idle, std::nullopt, std::nullopt, std::nullopt}; }, true},
        {"type", [](FleetSearchSession& r) { r.type = SessionType::main; }, true},
    };
    for (const Case& c : cases) {
        FleetSearchSession changed = base;
        c.change(changed);
        const QSet<QString> result = SessionListCache::changedKeys({base}, {changed});
        EXPECT_EQ(result.contains(base.id()), c.reported) << c.name;
    }

    const FleetSearchSession other = row("pi", "codex", "s2");
    EXPECT_EQ(SessionListCache::changedKeys({base}, {base, other}), QSet<QString>{other.id()}) << "a new row";
    EXPECT_TRUE(SessionListCache::changedKeys({base, other}, {base}).isEmpty()) << "a removed row";

    FleetSearchSession renamed = base;
    renamed.title = QStringLiteral("Second");
    EXPECT_TRUE(SessionListCache::changedKeys({base, renamed}, {base}).isEmpty()) << "the first old row counts";
    EXPECT_EQ(SessionListCache::changedKeys({renamed, base}, {base}), QSet<QString>{base.id()});
}

TEST(SessionListCacheChanges, OrganisationStates)
{
    const SessionOrganizationEntry plain = entry(std::nullopt, "claude", "s1");
    EXPECT_EQ(plain.orgKey(), "server|claude|s1");
    auto archived = [](SessionOrganizationEntry e, std::optional<QString> at) {
        e.archivedAt = std::move(at);
        return e;
    };
    EXPECT_TRUE(SessionListCache::changedOrganization({}, {pinned(plain)}).isEmpty());

    struct Case {
        const char* name;
        QList<SessionOrganizationEntry> old;
        QList<SessionOrganizationEntry> fresh;
        bool reported;
    };
    const SessionOrganizationEntry anchor = entry(QStringLiteral("pi"), "codex", "x");
    const QList<Case> cases{
        {"archived", {anchor, plain}, {anchor, archived(plain, "2026-03-01T00:00:00Z")}, true},
        {"archived as empty text", {anchor, plain}, {anchor, archived(plain, "")}, false},
        {"pinned", {anchor, plain}, {anchor, pinned(plain)}, true},
        {"unpinned", {anchor, pinned(plain)}, {anchor, plain}, true},
        {"pin time only", {anchor, pinned(plain, "1")}, {anchor, pinned(plain, "2")}, false},
        {"appears plain", {anchor}, {anchor, plain}, false},
        {"appears pinned", {anchor}, {anchor, pinned(plain)}, true},
        {"leaves plain", {anchor, plain}, {anchor}, false},
        {"leaves archived", {anchor, archived(plain, "t")}, {anchor}, true},
        {"second duplicate ignored", {anchor, plain, pinned(plain)}, {anchor, plain}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionListCache::changedOrganization(c.old, c.fresh).contains(plain.orgKey()), c.reported) << c.name;
}

} // namespace
