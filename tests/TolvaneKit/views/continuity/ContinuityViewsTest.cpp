// The continuity kit views on a fake store: the restart context action's
// title, reason, enabling and update flag; the update-restart menu section
// per row state and what its items call; the restart header strip's choice
// between the server's status, the centre's result and running progress.
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/views/continuity/ContinuityUpdateMenu.h"
#include "TolvaneKit/views/continuity/RestartHeaderStrip.h"
#include "TolvaneKit/views/continuity/SessionRestartContextAction.h"
#include "tests/support/FakeContinuityStore.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

using namespace tolvane;
using Kind = ContinuitySessionState::Kind;

namespace {

// Only supported and behind are required; version, error and reason may be left out, so a case can
// tell "behind, version unknown" from "behind a named version".
SessionRestartAvailability contextAvailability(bool supported, bool behind, std::optional<QString> version,
                                               std::optional<QString> error = {}, std::optional<QString> reason = {})
{
    SessionRestartAvailability a;
    a.supported = supported;
    a.behind = behind;
    a.version = std::move(version);
    a.error = std::move(error);
    a.reason = std::move(reason);
    return a;
}

} // namespace

TEST(SessionRestartContextActionTest, TitleReasonAndUpdateFollowTheAvailability)
{
    // updateVersion is what the creator of the action already knows, with nullopt for "not known";
    // answer is what the store reports. The remaining four fields are the expected result.
    struct Case {
        const char* what;
        std::optional<QString> updateVersion;
        std::optional<SessionRestartAvailability> answer;
        const char* title;
        const char* reason;
        bool enabled;
        bool update;
    };
    // A known 2.0 is named in the title even though the answer says not behind. An empty string
    // differs from nullopt: it gives the plain title but still sends update. Without a known
    // version, both behind and a version are needed for an update: 0.10.0 with behind gives one,
    // while 1.0 without behind stays a plain restart. When error and reason are both set, the
    // error is shown.
    const QList<Case> cases{
        {"known update", QStringLiteral("2.0"), contextAvailability(true, false, std::nullopt), "Update to v2.0 & restart", "", true, true},
        {"empty update", QString(), contextAvailability(true, false, std::nullopt), "Restart session", "", true, true},
        {"discovered", std::nullopt, contextAvailability(true, true, QStringLiteral("0.10.0")), "Update to v0.10.0 & restart", "", true, true},
        {"behind without version", std::nullopt, contextAvailability(true, true, std::nullopt), "Restart session", "", true, false},
        {"current", std::nullopt, contextAvailability(true, false, QStringLiteral("1.0")), "Restart session", "", true, false},
        {"unsupported", std::nullopt, contextAvailability(false, false, std::nullopt), "Restart session",
         "This harness cannot resume sessions.", false, false},
        {"error wins", std::nullopt, contextAvailability(false, false, std::nullopt, QStringLiteral("E"), QStringLiteral("R")),
         "Restart session", "E", false, false},
        {"check failed", std::nullopt, std::nullopt, "Restart session", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeContinuityStore store;
        // The key is the action's first two arguments joined by a bar. The "check failed" row
        // stores no answer, and the action must then still offer a plain restart.
        if (c.answer) store.availabilities.insert(QStringLiteral("m|codex"), *c.answer);
        SessionRestartContextAction action("m", "codex", "s1", c.updateVersion, &store);
        // Turns the event loop so that an availability delivered through it has arrived before the
        // title and state are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(action.text(), QString::fromUtf8(c.title));
        EXPECT_EQ(action.reasonLine(), QString::fromUtf8(c.reason));
        EXPECT_EQ(action.isEnabled(), c.enabled);
        // QAction ignores trigger() while disabled, so the waits below would run out for these
        // rows.
        if (!c.enabled) continue;
        int busy = 0;
        QObject::connect(&action, &SessionRestartContextAction::busy, [&] { ++busy; });
        // Set before the trigger, because the fake answers the restart from this field. A busy
        // answer lets each enabled row check both the request that is sent and the signal that
        // hands the refusal back.
        store.nextOutcome = SessionRestartOutcome{SessionRestartOutcome::Busy{}};
        action.trigger();
        // An assertion that ends the test, since first() below must not be called on an empty
        // list.
        ASSERT_TRUE(test::waitUntil([&] { return !store.restarts.isEmpty(); }));
        EXPECT_EQ(store.restarts.first().update, c.update);
        EXPECT_FALSE(store.restarts.first().force);
        // The request is recorded before its outcome is handed back, so the signal needs a wait of
        // its own.
        ASSERT_TRUE(test::waitUntil([&] { return busy == 1; }));
    }
}

TEST(SessionRestartContextActionTest, ProgressDisablesEveryEntryOfTheStoreUntilBackOnline)
{
    test::FakeContinuityStore store;
    // Both actions share one store and differ only in the session, so a single progress text must
    // reach both of them.
    SessionRestartContextAction a("m", "claude", "s1", std::nullopt, &store);
    SessionRestartContextAction b("m", "claude", "s2", std::nullopt, &store);
    store.progress = QStringLiteral("Restarting…");
    // Writing the field tells nobody; the actions read the new progress when the store announces
    // it.
    store.announce();
    EXPECT_EQ(b.text(), QStringLiteral("Restarting…"));
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());
    // This label is also progress text and so becomes the title, but unlike "Restarting…" it
    // leaves the action enabled.
    store.progress = ContinuityStore::backOnlineLabel();
    store.announce();
    EXPECT_TRUE(a.isEnabled());
    EXPECT_EQ(a.text(), QStringLiteral("Back online"));
    int busy = 0;
    QObject::connect(&a, &SessionRestartContextAction::busy, [&] { ++busy; });
    store.nextOutcome = SessionRestartOutcome{SessionRestartOutcome::Resumed{}};
    a.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !store.restarts.isEmpty(); }));
    // Gives a stray busy signal the chance to arrive; without this turn the zero below could be
    // read too early to mean anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(busy, 0) << "only a busy refusal is handed back";
}

TEST(ContinuityUpdateMenuTest, SectionPerStateAndItsCalls)
{
    using Item = ContinuityUpdateMenu::Item;
    // A missing section becomes an empty list, so the comparisons below can fail with a readable
    // message instead of reading an empty optional.
    const auto kinds = [](const std::optional<ContinuityUpdateMenu::Section>& s) {
        QList<Item::Kind> out;
        if (s)
            for (const Item& i : s->items) out << i.kind;
        return out;
    };
    EXPECT_FALSE(ContinuityUpdateMenu::make(std::nullopt));
    // Of the kinds tried in this test, updatePending alone produces a section.
    for (Kind k : {Kind::reconnecting, Kind::restored, Kind::failed, Kind::updated, Kind::other})
        EXPECT_FALSE(ContinuityUpdateMenu::make(ContinuitySessionState::make(k)));
    ContinuitySessionState waiting = ContinuitySessionState::make(Kind::updatePending);
    const auto plain = ContinuityUpdateMenu::make(waiting);
    // The order of the items counts too. The outer parentheses keep the preprocessor from
    // splitting the braced list at its comma; the one-item list further down needs none.
    EXPECT_EQ(kinds(plain), (QList<Item::Kind>{Item::Kind::restartNow, Item::Kind::autoToggle}));
    EXPECT_EQ(plain->items.last().on, true) << "no auto reported reads as on";
    EXPECT_EQ(plain->header, QStringLiteral("Update waiting"));
    // Once the restart is under way there is nothing left to start, so just the auto toggle
    // remains.
    EXPECT_EQ(kinds(ContinuityUpdateMenu::make(ContinuitySessionState::make(Kind::updatePending, QStringLiteral("restarting")))),
              QList<Item::Kind>{Item::Kind::autoToggle});
    // With the third argument true, cancelQueue takes the place of restartNow; the two are not
    // offered together here.
    EXPECT_EQ(kinds(ContinuityUpdateMenu::make(ContinuitySessionState::make(Kind::updatePending, QStringLiteral("waiting"), true))),
              (QList<Item::Kind>{Item::Kind::cancelQueue, Item::Kind::autoToggle}));

    // In a menu: first, and each item calls the store for exactly this row.
    test::FakeContinuityStore store;
    QMenu menu;
    // An entry that is already there shows that fill() puts its section in front instead of
    // appending it.
    menu.addAction(QStringLiteral("Open"));
    // Starting from on fixes the direction of the toggle: triggering it must send false.
    waiting.autoUpdate = true;
    ASSERT_TRUE(ContinuityUpdateMenu::fill(menu, waiting, &store));
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Update waiting"));
    // The header is a disabled action, so it reads as a heading and cannot be chosen.
    EXPECT_FALSE(menu.actions().first()->isEnabled());
    // Items are found by object name, so their wording can change freely, but they must stay
    // children of the menu for findChild to reach them.
    menu.findChild<QAction*>("continuity-update-restart-now")->trigger();
    menu.findChild<QAction*>("continuity-update-auto")->trigger();
    // Waits for both calls, since autos.first() below needs an entry.
    ASSERT_TRUE(test::waitUntil([&] { return !store.calls.isEmpty() && !store.autos.isEmpty(); }));
    // The test hands fill() no key, so the row named in the call comes from the state itself.
    EXPECT_EQ(store.calls, QStringList{QStringLiteral("restartNow:server|claude|s1")});
    EXPECT_EQ(store.autos.first(), std::make_pair(QStringLiteral("server|claude|s1"), false)) << "turning it off sends false";
    QMenu empty;
    // A kind without a section returns false and must leave the menu untouched, without even a
    // separator.
    EXPECT_FALSE(ContinuityUpdateMenu::fill(empty, ContinuitySessionState::make(Kind::restored), &store));
    EXPECT_TRUE(empty.actions().isEmpty());
}

TEST(RestartHeaderStripTest, ServerStatusThenResultThenProgress)
{
    // Declared before the strips that refer to it, so it is destroyed after them.
    RestartProgressCenter center;
    RestartHeaderStrip strip(center, "m", "claude", "s1", QStringLiteral("Fix tests"));
    EXPECT_TRUE(strip.isHidden());

    // The key joins the strip's three identifying arguments with bars; this is how the strip finds
    // what is meant for its session.
    center.setKey(QStringLiteral("m|claude|s1"));
    EXPECT_TRUE(strip.isHidden()) << "a key without a label shows nothing";
    center.setLabel(QStringLiteral("Backing up the conversation…"));
    EXPECT_EQ(strip.shownText(), QStringLiteral("Backing up the conversation…"));
    EXPECT_FALSE(strip.shownPercent()) << "no percent, no bar";
    center.setPercent(250);
    // 250 is capped at 100, so the bar cannot run past its end.
    EXPECT_EQ(strip.shownPercent(), 100);

    // The server's own status wins over running progress.
    strip.setServerStatus(SessionRestartStatus{QStringLiteral("restarting"), QStringLiteral("now"), std::nullopt});
    EXPECT_EQ(strip.shownText(), QStringLiteral("Restarting…"));
    // The centre still holds 100 percent here; the bar goes because the server's status has taken
    // over the whole strip.
    EXPECT_FALSE(strip.shownPercent());
    // A server state without a message falls back to progress.
    strip.setServerStatus(SessionRestartStatus{QStringLiteral("idle"), QStringLiteral("now"), std::nullopt});
    // The label was set before the server spoke and returns without being set again, so the
    // centre's state is kept while it is covered.
    EXPECT_EQ(strip.shownText(), QStringLiteral("Backing up the conversation…"));
    strip.setServerStatus(std::nullopt);

    // The end: a bad result stays for its own session only.
    center.setKey(std::nullopt);
    // With key, label and percent all cleared, whatever the strip shows next can only come from
    // the result.
    center.setLabel(std::nullopt);
    center.setPercent(std::nullopt);
    // The result has a key of its own, apart from the progress key, so it can stay after the
    // progress has ended.
    center.setResultKey(QStringLiteral("m|claude|s1"));
    center.setResult(SessionRestartStatus{QStringLiteral("failed"), QStringLiteral("now"), std::nullopt});
    EXPECT_EQ(strip.shownText(), QStringLiteral("Restart failed. Resume the session."));
    // Made after the result was set and differing only in the session, so the strip must compare
    // the key when it is built, not just on later changes.
    RestartHeaderStrip other(center, "m", "claude", "s2", QStringLiteral("Other"));
    EXPECT_TRUE(other.isHidden());
    center.setResultKey(std::nullopt);
    center.setResult(std::nullopt);
    EXPECT_TRUE(strip.isHidden());
}
