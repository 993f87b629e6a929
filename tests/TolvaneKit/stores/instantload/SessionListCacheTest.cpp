/*
 * Checks the saved session list and the two scans that tell which rows and organisation entries
 * differ between an old and a fresh list. A snapshot is written under its scope's key in an
 * InstantLoadStore and must come back equal; copies of another version are left alone and broken
 * ones are removed. Snapshots are also written to and read from bytes directly, and there the JSON
 * value form serves as the reference for the bytes and for the error texts. The row scan is
 * likewise held against a simple version of its rule written out in the test.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include "tests/TolvaneKit/models/organizer/OrganizerTestSupport.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Starts a test with an empty store in a folder of its own. The temporary folder is declared
// first, so the store pointer is released before that folder is removed.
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

// The etag is the one part that varies, so the rows of two snapshots can be compared directly. The
// quarter second in the time shows whether fractions survive a round trip.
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
    // The quotes inside the tag must be escaped in the stored bytes and restored on reading.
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
    // From 2001-01-01 to 2026-03-02 is 9,191 days or 794,102,400 seconds, and 09:30:15.250 adds
    // 34,215.25. The prefix also pins the member order, which a plain QJsonObject would sort by
    // name.
    EXPECT_TRUE(bytes.startsWith("{\"v\":1,\"savedAt\":794136615.25,\"sessions\":[")) << bytes.left(60).toStdString();
    EXPECT_TRUE(bytes.endsWith(",\"etag\":\"W/\\\"abc\\\"\"}"));
    // Without a tag the member is missing from the copy, not present as null.
    EXPECT_FALSE(store->data(SessionListCache::key("main"))->contains("\"etag\""));
}

TEST_F(SessionListCacheTest, OtherVersionsStayAndBrokenCopiesGo)
{
    store->save(R"({"v":2,"savedAt":0,"sessions":[],"entries":[]})", SessionListCache::key("all"));
    EXPECT_EQ(SessionListCache::load("all", *store), std::nullopt);
    EXPECT_EQ(test::runTask(SessionListCache::loadAsync("all", store)), std::nullopt);
    // A removal would wait on the worker, so the queue has to run before the copy can be said to
    // have outlasted both loads.
    store->flushWrites();
    EXPECT_TRUE(store->hasValue(SessionListCache::key("all")));

    // In turn: entries missing, a null time, a time far beyond what a date can hold, a wrong
    // top-level type, and text that is cut off. Where a version is given it is 1, so these are
    // broken copies and not another version's.
    for (const char* broken : {R"({"v":1,"savedAt":0,"sessions":[]})", R"({"v":1,"savedAt":null,"sessions":[],"entries":[]})",
                               R"({"v":1,"savedAt":1e300,"sessions":[],"entries":[]})", "[]", "{"}) {
        store->save(broken, SessionListCache::key("main"));
        EXPECT_EQ(SessionListCache::load("main", *store), std::nullopt) << broken;
        store->flushWrites();
        EXPECT_FALSE(store->hasValue(SessionListCache::key("main"))) << broken;
    }
}

// A row is reported when it is new or when its title, live flag, activity state or type differs.
// The modified time, tags and folder may change unnoticed, and without an old list there is
// nothing to report.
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
        // A new copy of base for each case keeps the changes from adding up.
        FleetSearchSession changed = base;
        c.change(changed);
        const QSet<QString> result = SessionListCache::changedKeys({base}, {changed});
        EXPECT_EQ(result.contains(base.id()), c.reported) << c.name;
    }

    const FleetSearchSession other = row("pi", "codex", "s2");
    // The result holds ids of rows in the fresh list, so a row that has gone is not reported.
    EXPECT_EQ(SessionListCache::changedKeys({base}, {base, other}), QSet<QString>{other.id()}) << "a new row";
    EXPECT_TRUE(SessionListCache::changedKeys({base, other}, {base}).isEmpty()) << "a removed row";

    // A new title leaves the id alone, so base and renamed are duplicates. With base first,
    // "Title" meets "Title" and nothing is reported; with renamed first, "Second" meets "Title"
    // and the id is.
    FleetSearchSession renamed = base;
    renamed.title = QStringLiteral("Second");
    EXPECT_TRUE(SessionListCache::changedKeys({base, renamed}, {base}).isEmpty()) << "the first old row counts";
    EXPECT_EQ(SessionListCache::changedKeys({renamed, base}, {base}), QSet<QString>{base.id()});
}

// What counts is whether an entry is archived and whether it is pinned; a missing entry counts as
// neither. A plain entry can therefore come or go silently, while one that appears pinned or
// leaves archived is reported.
TEST(SessionListCacheChanges, OrganisationStates)
{
    const SessionOrganizationEntry plain = entry(std::nullopt, "claude", "s1");
    // An entry without a machine gets "server" in the machine's place of its key.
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
    // Sits in both lists of each case so that neither is empty. Without it, "appears pinned" would
    // start from an empty old list, and the first-list rule would report nothing.
    const SessionOrganizationEntry anchor = entry(QStringLiteral("pi"), "codex", "x");
    // An empty archivedAt reads as not archived, and two different pin times are the same pinned
    // state. In the last case the first old entry, the plain one, is compared and the pinned
    // duplicate has no say.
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

/// The copy's bytes as the value form writes them: each row's QJsonObject,
/// the entries, the etag, through one ordered writer.
QByteArray referenceBytes(const SessionListSnapshot& s)
{
    QJsonArray rows;
    for (const FleetSearchSession& r : s.sessions) rows.append(r.toJson());
    QJsonArray org;
    for (const SessionOrganizationEntry& e : s.entries) org.append(e.toJson());
    // The order of the set calls is part of the expected bytes: v, savedAt, sessions, entries,
    // then the etag if there is one.
    json::ObjectWriter w;
    w.set(QStringLiteral("v"), s.v);
    w.set(QStringLiteral("savedAt"), instantload::referenceSeconds(s.savedAt));
    w.set(QStringLiteral("sessions"), QJsonValue(rows));
    w.set(QStringLiteral("entries"), QJsonValue(org));
    w.setOptional(QStringLiteral("etag"), s.etag);
    return w.toOrderedBytes();
}

// Rows are written straight to bytes; the bytes must be the value form's to
// the byte, whatever the texts hold, and read back to equal rows.
TEST_F(SessionListCacheTest, BytesAreTheValueFormsAndReadBack)
{
    // Texts where escaping or the conversion to UTF-8 could differ between the two writers:
    // quotes, backslashes, control characters, a surrogate pair, and a lone surrogate, which has
    // no valid UTF-8 form.
    const QStringList texts{
        QString(), QStringLiteral("plain"), QStringLiteral("quote \" and \\ backslash"), QStringLiteral("tab\tnew\nline\u0001"),
        QStringLiteral("\u00C9t\u00E9 \u2028 \u20AC"), QStringLiteral("emoji \U0001F600"), QStringLiteral("lone \xD800 high"),
        QStringLiteral("\uFFFE\uFDD0 non-characters"), QStringLiteral("del \u007F"), QStringLiteral("/"),
    };
    QList<FleetSearchSession> rows;
    // Shifting the index takes each of the ten texts through title, folder, machine name and tag.
    // Row 9, for example, has the title "/", an empty folder, the machine name "plain" and the
    // text with quotes as its first tag.
    for (int i = 0; i < texts.size(); ++i) {
        FleetSearchSession r = row("mac", "claude", QStringLiteral("s%1").arg(i), "2026-03-01T10:00:00Z", texts[i]);
        r.cwd = texts[(i + 1) % texts.size()];
        r.machineName = texts[(i + 2) % texts.size()];
        r.tags = QStringList{texts[(i + 3) % texts.size()], QStringLiteral("t")};
        rows.append(r);
    }
    // Every member present, nested records too, and a creation time sent as a number.
    rows.append(decode<FleetSearchSession>(R"({"machine":"pi","machineName":"Pi","cli":"codex","cliName":"Codex",
        "id":"full","title":"Full","live":true,"resumable":true,"local":true,"attached":true,"cwd":"/w","tags":[],
        "created":1741000000.5,"modified":"2026-03-01T10:00:00Z","lastUsedAt":"2026-03-02T10:00:00Z","type":"worker",
        "parent":{"machine":"mac","cli":"claude","id":"p"},"workers":{"working":2,"idle":1,"total":3},
        "activity":{"state":"working","phrase":"Running \"tests\""}})"));
    rows.append(typed(live(row("server", "gemini", "w"), SessionActivity::State::idle), SessionType::automation));
    const SessionListSnapshot s(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC), rows,
                                {pinned(entry(std::nullopt, "claude", "s1"), "2026-03-01T11:00:00Z")},
                                QStringLiteral("W/\"e\u00E9\""));
    const QByteArray bytes = s.toOrderedBytes();
    EXPECT_EQ(bytes, referenceBytes(s));
    // Covers the other shape of the ends: an empty sessions array and no etag member.
    SessionListSnapshot untagged = s;
    untagged.etag.reset();
    untagged.sessions.clear();
    EXPECT_EQ(untagged.toOrderedBytes(), referenceBytes(untagged));

    const SessionListSnapshot read = SessionListSnapshot::fromBytes(bytes);
    // Both readers get the same bytes, so they must agree even on a text such as the lone
    // surrogate, which cannot come back exactly as it was.
    EXPECT_EQ(read, SessionListSnapshot::fromJson(json::parse(bytes)));
    EXPECT_EQ(read.sessions.size(), rows.size());
    EXPECT_EQ(read.sessions.last(), rows.last());
    EXPECT_EQ(read.etag, s.etag);
}

// A copy the byte reader refuses is named as the value form names it.
TEST(SessionListCacheBytes, FaultsAreNamedAsBefore)
{
    for (const char* broken : {R"({"v":1,"savedAt":0,"sessions":[]})", R"({"v":1,"savedAt":"x","sessions":[],"entries":[]})",
                               R"({"v":1,"savedAt":0,"sessions":[{"id":1}],"entries":[]})", R"({"v":1.5,"savedAt":0,"sessions":[],"entries":[]})",
                               "[]", "{", R"({"v":1,"savedAt":0,"sessions":[],"entries":[]} x)"}) {
        // Stays empty if the value form accepts the text, and the assertion below then stops the
        // test: without a reference message there is nothing to compare.
        std::optional<QString> fromValue;
        try {
            // Parsing belongs inside the try block, because "{" and the text with a trailing x
            // already fail there, while "[]" parses and is refused by the decoding.
            json::decode<SessionListSnapshot>(json::parse(broken), {});
        } catch (const JsonError& e) {
            fromValue = e.text();
        }
        ASSERT_TRUE(fromValue) << broken;
        try {
            SessionListSnapshot::fromBytes(broken);
            ADD_FAILURE() << "read: " << broken;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.text(), *fromValue) << broken;
        }
    }
}

// The change scan against a plain reading of its rule, over shuffled lists
// with duplicates, new and removed rows and every kind of change.
TEST(SessionListCacheChanges, AgreesWithThePlainRuleOnLargeLists)
{
    // A fixed seed gives the same lists on each run, so a failing round can be repeated.
    QRandomGenerator random(7);
    const auto plainRule = [](const QList<FleetSearchSession>& old, const QList<FleetSearchSession>& fresh) {
        QSet<QString> changed;
        if (old.isEmpty()) return changed;
        QHash<QString, FleetSearchSession> first;
        // QHash::insert would replace an earlier row, so the contains check is what makes the
        // first of several duplicates count.
        for (const FleetSearchSession& r : old)
            if (!first.contains(r.id())) first.insert(r.id(), r);
        for (const FleetSearchSession& r : fresh) {
            const auto it = first.constFind(r.id());
            // Takes the state alone: a different phrase is no change, but gaining or losing the
            // activity is.
            const auto state = [](const FleetSearchSession& x) {
                return x.activity ? std::optional(x.activity->state) : std::nullopt;
            };
            // The test for cend has to come first, since the comparisons after it read through the
            // iterator.
            if (it == first.cend() || it->title != r.title || it->live != r.live || state(*it) != state(r) || it->type != r.type)
                changed.insert(r.id());
        }
        return changed;
    };
    QList<FleetSearchSession> old;
    // Rows 2900 to 2999 use id-0 to id-99 again, and for some of them machine and cli match too.
    // Rows 2 and 2902 are both mac, codex, id-2, but have the titles T2 and T12, so it matters
    // which duplicate is compared.
    for (int i = 0; i < 3000; ++i)
        old.append(row(i % 3 ? "mac" : "pi", i % 2 ? "claude" : "codex", QStringLiteral("id-%1").arg(i % 2900), {},
                       QStringLiteral("T%1").arg(i % 17)));
    for (int round = 0; round < 4; ++round) {
        QList<FleetSearchSession> fresh;
        for (const FleetSearchSession& r : old) {
            FleetSearchSession copy = r;
            // Six of the twelve outcomes alter or drop the row and the rest keep it. `break`
            // leaves just the switch, while `continue` moves on to the next row and so skips the
            // append.
            switch (random.bounded(12)) {
            case 0: copy.title += QStringLiteral("!"); break;
            case 1: copy.live = !copy.live; break;
            case 2: copy.type = SessionType::worker; break;
            case 3: copy.activity = SessionActivity{SessionActivity::State::idle, std::nullopt, std::nullopt, std::nullopt}; break;
            case 4: copy.sessionID += QStringLiteral("-new"); break;
            case 5: continue; // removed
            default: break;
            }
            fresh.append(copy);
        }
        // Shuffles from the end, swapping position i with one from 0 to i. This also changes which
        // duplicate comes first, so the scan cannot rely on equal positions.
        for (qsizetype i = fresh.size() - 1; i > 0; --i) fresh.swapItemsAt(i, random.bounded(i + 1));
        const QSet<QString> expected = plainRule(old, fresh);
        EXPECT_EQ(SessionListCache::changedKeys(old, fresh), expected) << "round " << round;
        // Guards against an agreement of two nearly empty sets. Five outcomes in twelve can cause
        // a report, roughly 1,250 of 3,000 rows in the first round, before duplicates are merged.
        EXPECT_GT(expected.size(), 500);
        // The next round starts from the altered, shuffled list, so changes and removals build up
        // over the four rounds.
        old = fresh;
    }
}

} // namespace
