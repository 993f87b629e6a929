// The rail's session action performer, its context menu, its card and the
// session action sheet: the list each builds from a row and the continuity
// store, what each choice does through a recording bundle, the card's
// confirmations, delays on an injected clock and its height rule.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/components/filterable/FilterableListContainerBase.h"
#include "TolvaneKit/models/sessionactions/SessionActionList.h"
#include "TolvaneKit/views/continuity/SessionRestartBusyConfirm.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sessionactions/MacSessionActionCardRules.h"
#include "TolvaneMac/sessionactions/MacSessionActionContextMenu.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "tests/TolvaneMac/sessionactions/RailActionTestRows.h"
#include "tests/support/FakeContinuityStore.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QStringList titles(const QList<SessionActionItem>& items)
{
    QStringList out;
    for (const SessionActionItem& item : items) out << item.title();
    return out;
}

// Returns the first item of the kind as a pointer into the given list, or null. The list must
// outlive the pointer, which is why callers that read the item keep the list in a local; a
// temporary list is used only where the pointer is tested for null within the same expression.
const SessionActionItem* find(const QList<SessionActionItem>& items, SessionActionID::Case kind)
{
    for (const SessionActionItem& item : items)
        if (item.id().kind() == kind) return &item;
    return nullptr;
}

/// The shown item of a kind (a copy); the test fails when it is missing.
SessionActionItem shownItem(const MacSessionActionCard& card, SessionActionID::Case kind)
{
    // Kept in a local because the found pointer refers into it until the return has copied the
    // item.
    const QList<SessionActionItem> shown = card.shownItems();
    const SessionActionItem* item = find(shown, kind);
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void. After the failure a placeholder item titled "missing" is returned, so the caller never
    // dereferences null.
    EXPECT_TRUE(item) << "no item " << SessionActionID(kind).debugName().toStdString() << " among "
                      << titles(shown).join(", ").toStdString();
    return item ? *item : SessionActionItem(SessionActionID::Case::open, QStringLiteral("missing"), QString(),
                                            SessionActionItem::Role::normal, QStringLiteral("missing"));
}

// Gives each test a fresh recording log, continuity store, clipboard and hand-driven clock.
// Performers built here point at the store and the clipboard of the fixture, so they must not
// outlive the test; the log is shared by pointer with the callbacks that write to it.
class RailActionTest : public ::testing::Test {
protected:
    // Builds a performer whose outside effects can be observed: actions and row callbacks append
    // lines to the log, copies go to the fake clipboard and restarts to the fake store. The lookup
    // knows this one row only, and both move flags keep their defaults until a test sets them.
    MacSessionActionPerformer performer(OrganizedSession row)
    {
        MacSessionActionPerformer p;
        p.row = std::move(row);
        // Reads p.row and not the parameter, which has been moved from by now.
        p.lookup = std::make_shared<const SessionOrganizerLookup>(QList<OrganizedSession>{p.row});
        p.actions = recordingActions(log);
        p.continuity = &store;
        p.clipboard = &clipboard;
        recordRowCallbacks(p, log);
        return p;
    }
    // Runs the events that are already pending and returns. It does not wait, so it suits checks
    // that nothing has happened, while waitUntil suits results that arrive later.
    void settle() { QCoreApplication::processEvents(); }

    std::shared_ptr<RailActionLog> log = std::make_shared<RailActionLog>();
    FakeContinuityStore store;
    FakeClipboard clipboard;
    ManualClock clock;
};

} // namespace

TEST_F(RailActionTest, ContextFollowsTheRowThePinnedOrderAndTheCLI)
{
    const FleetSearchSession claude = railSession("workstation", "claude", "c-1", true, "Tidy the logs");
    // Another CLI: rename is offered disabled with the reason.
    MacSessionActionPerformer p = performer(railRow(claude, railEntry(claude, true)));
    // Just this flag is set, which describes a first pinned row with another one below it.
    p.canMoveDown = true;
    QList<SessionActionItem> items = p.items(std::nullopt);
    const SessionActionItem* rename = find(items, SessionActionID::Case::rename);
    ASSERT_TRUE(rename);
    EXPECT_TRUE(rename->isDisabled);
    // The reason is optional, so it is checked before it is dereferenced on the next line.
    ASSERT_TRUE(rename->disabledReason);
    EXPECT_TRUE(rename->disabledReason->startsWith("Rename isn't available for ")) << rename->disabledReason->toStdString();
    EXPECT_TRUE(titles(items).contains("Unpin"));
    EXPECT_TRUE(titles(items).contains("Move down"));
    EXPECT_FALSE(titles(items).contains("Move up")) << "the first pinned row cannot move up";
    EXPECT_TRUE(titles(items).contains("Restart session")) << "no availability answer keeps the restart entry";
    EXPECT_TRUE(titles(items).contains("Hand off"));
    EXPECT_TRUE(titles(items).contains("Share link…"));

    // Unpinned: "Pin" and no move entries, whatever the flags say.
    MacSessionActionPerformer unpinned = performer(railRow(claude));
    unpinned.canMoveUp = unpinned.canMoveDown = true;
    items = unpinned.items(std::nullopt);
    EXPECT_TRUE(titles(items).contains("Pin"));
    EXPECT_FALSE(titles(items).contains("Move up"));
    EXPECT_FALSE(titles(items).contains("Move down"));

    // OpenCode renames for real; a UUID id renames only the display name.
    const FleetSearchSession oc = railSession("server", "opencode", "0b8f8a4e-3c1d-4a53-9b0e-6a4c2f1d9e77", false);
    // Assigning the new list ends the life of the items that rename pointed into, so it is looked
    // up again before it is read.
    items = performer(railRow(oc)).items(std::nullopt);
    rename = find(items, SessionActionID::Case::rename);
    ASSERT_TRUE(rename);
    EXPECT_FALSE(rename->isDisabled);
    EXPECT_EQ(rename->title(), "Rename display name");

    // Unsupported availability drops both restart entries; a behind version offers the update.
    SessionRestartAvailability unsupported;
    unsupported.supported = false;
    // The same pinned performer is asked again with an availability answer. The answer is an
    // argument of items() and not state of the performer, so each call stands for itself.
    items = p.items(unsupported);
    EXPECT_FALSE(find(items, SessionActionID::Case::restart));
    SessionRestartAvailability behind;
    behind.supported = true;
    // Supported and behind together bring the update entry, and the version goes into its title:
    // "2.1.0" becomes "Update to v2.1.0 & restart".
    behind.behind = true;
    behind.version = "2.1.0";
    items = p.items(behind);
    ASSERT_TRUE(find(items, SessionActionID::Case::restartUpdate));
    EXPECT_EQ(find(items, SessionActionID::Case::restartUpdate)->title(), "Update to v2.1.0 & restart");
}

// A running restart is read from the store and not from the row: one progress label changes the
// restart entry of two sessions on different machines and with different CLIs. The second half
// covers the entries that depend on the state of a single session.
TEST_F(RailActionTest, RunningRestartShowsItsLabelOnEveryLiveRowUntilBackOnline)
{
    const FleetSearchSession a = railSession("workstation", "claude", "a", true);
    const FleetSearchSession b = railSession("studio-mac", "codex", "b", true);
    store.progress = "Updating…";
    store.percent = 40;
    for (const FleetSearchSession& s : {a, b}) {
        const QList<SessionActionItem> items = performer(railRow(s)).items(std::nullopt);
        const SessionActionItem* restart = find(items, SessionActionID::Case::restart);
        ASSERT_TRUE(restart);
        EXPECT_EQ(restart->title(), "Updating…");
        EXPECT_TRUE(restart->isDisabled);
        EXPECT_EQ(restart->progress, 40);
    }
    // The back online label counts as finished although it is still a progress text, so the entry
    // can be chosen again.
    store.progress = ContinuityStore::backOnlineLabel();
    const QList<SessionActionItem> afterRestart = performer(railRow(a)).items(std::nullopt);
    const SessionActionItem* restart = find(afterRestart, SessionActionID::Case::restart);
    ASSERT_TRUE(restart);
    EXPECT_FALSE(restart->isDisabled);

    // Only a pending update offers the continuity entries; auto sends the opposite.
    EXPECT_FALSE(find(performer(railRow(a)).items(std::nullopt), SessionActionID::Case::restartNow));
    // States are stored under a key made from the state itself, so machine, cli and id must match
    // row "a" before the insert; with another id the row would find no pending update.
    ContinuitySessionState pending = ContinuitySessionState::make(ContinuitySessionState::Kind::updatePending);
    pending.machine = "workstation";
    pending.cli = "claude";
    pending.id = "a";
    pending.autoUpdate = true;
    store.states.insert(pending.key(), pending);
    const MacSessionActionPerformer p = performer(railRow(a));
    const QList<SessionActionItem> items = p.items(std::nullopt);
    ASSERT_TRUE(find(items, SessionActionID::Case::restartNow));
    ASSERT_TRUE(find(items, SessionActionID::Case::autoUpdate));
    // The item shows the current setting, and performing it sends the negated value: auto update
    // is on here, so the store must receive false.
    EXPECT_EQ(find(items, SessionActionID::Case::autoUpdate)->isOn, true);
    p.perform(SessionActionID::Case::autoUpdate);
    // The request reaches the store asynchronously, so the list must be non-empty before first()
    // is called.
    ASSERT_TRUE(waitUntil([&] { return !store.autos.isEmpty(); }));
    EXPECT_EQ(store.autos.first().second, false) << "showing on sends off";
}

TEST_F(RailActionTest, LocalSessionsOfferNoHandOffOrShareAndWaitingCLIsAreDisabledChildren)
{
    FleetSearchSession local = railSession("workstation", "claude", "l", true);
    // The local flag alone removes both entries; the machine and CLI are the same as for the
    // remote session below, which keeps its hand-off entry.
    local.local = true;
    QList<SessionActionItem> items = performer(railRow(local)).items(std::nullopt);
    EXPECT_FALSE(titles(items).contains("Hand off"));
    EXPECT_FALSE(titles(items).contains("Share link…"));

    const FleetSearchSession remote = railSession("workstation", "claude", "r", true);
    MacSessionActionPerformer p = performer(railRow(remote));
    // An empty target list disables the hand-off entry but does not remove it, unlike the local
    // case above.
    p.actions.handoffTargets = [](const SessionHandoffSource&) { return QList<CLIKind>{}; };
    const QList<SessionActionItem> remoteItems = p.items(std::nullopt);
    const SessionActionItem* handoff = find(remoteItems, SessionActionID::Case::handoff);
    ASSERT_TRUE(handoff);
    EXPECT_TRUE(handoff->isDisabled) << "no targets";
}

// perform() works from the id alone and does not ask whether the row's list offers that entry, so
// pin and unpin, or kill and delete, can all be run on one row. The table holds the single log
// line expected for each id.
TEST_F(RailActionTest, PerformCarriesEachActionToItsCallback)
{
    FleetSearchSession live = railSession("workstation", "claude", "p-1", true, "Ship it");
    live.type = SessionType::main;
    const QString key = live.id();
    const MacSessionActionPerformer p = performer(railRow(live, railEntry(live, true, true)));
    struct Case {
        SessionActionID id;
        QString line;
    };
    // Open and chat share one callback. A move passes a direction, -1 for up and 1 for down, and a
    // hand-off target carries its CLI inside the id.
    const Case cases[] = {
        {SessionActionID::Case::open, "open " + key},
        {SessionActionID::Case::chat, "open " + key},
        {SessionActionID::Case::control, "control " + key},
        {SessionActionID::Case::viewOnly, "viewOnly " + key},
        {SessionActionID::Case::resumeOn, "resumeOn " + key},
        {SessionActionID::Case::pin, "organize pin " + key},
        {SessionActionID::Case::unpin, "organize unpin " + key},
        {SessionActionID::Case::restore, "organize restore " + key},
        {SessionActionID::Case::moveUp, "move -1"},
        {SessionActionID::Case::moveDown, "move 1"},
        {SessionActionID::Case::archive, "archiveConfirm"},
        {SessionActionID::Case::shareLink, "shareLink"},
        {SessionActionID::Case::rudezLink, "rudez"},
        {SessionActionID::Case::cleanUpAgents, "cleanUp"},
        {SessionActionID::Case::kill, "kill " + key},
        {SessionActionID::Case::deleteSession, "deleteSaved " + key},
        {SessionActionID::Case::rename, "manageOpenCode " + key},
        {SessionActionID::handoffTarget(CLIKind(QStringLiteral("codex"))), "handoff " + key + " codex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.debugName().toStdString());
        // Cleared for each case, so comparing the whole list also proves that no second callback
        // ran.
        log->lines.clear();
        p.perform(c.id);
        EXPECT_EQ(log->lines, QStringList{c.line});
    }
    // Plain ids that belong to the parent or the header do nothing.
    log->lines.clear();
    for (SessionActionID id : {SessionActionID(SessionActionID::Case::changeType), SessionActionID(SessionActionID::Case::handoff),
                               SessionActionID(SessionActionID::Case::stopTurn)})
        p.perform(id);
    EXPECT_TRUE(log->lines.isEmpty());

    p.perform(SessionActionID::Case::copyID);
    // The row's key also holds the machine and the CLI; the clipboard gets just the last part,
    // "p-1".
    EXPECT_EQ(clipboard.contents, "p-1") << "only the session id";

    // The confirmed kill, else the plain kill.
    log->lines.clear();
    p.killConfirmed();
    EXPECT_EQ(log->lines, QStringList{"killConfirmed " + key});
    MacSessionActionPerformer noConfirmed = p;
    // The copy loses its confirmed callback and must fall back to the plain one, so a confirmed
    // kill still reaches the session.
    noConfirmed.actions.killConfirmed = nullptr;
    log->lines.clear();
    noConfirmed.killConfirmed();
    EXPECT_EQ(log->lines, QStringList{"kill " + key});
}

// Follows asynchronous actions to the status line of the row. Type change and resume on restart
// fail through the log's failure text, while restarts take their result from the store's next
// outcome, so the failure text left set does not touch them.
TEST_F(RailActionTest, FailuresAndRestartOutcomesBecomeTheRowStatus)
{
    FleetSearchSession live = railSession("workstation", "claude", "f-1", true, "Nightly build");
    live.type = SessionType::main;
    const MacSessionActionPerformer p = performer(railRow(live));
    log->failure = "The session type was not changed.";
    p.perform(SessionActionID::setType(SessionType::worker));
    // Two lines are expected in a fixed order: the call itself, then the status that reports its
    // failure with the cause in it.
    ASSERT_TRUE(waitUntil([&] { return log->lines.size() == 2; }));
    EXPECT_EQ(log->lines.at(0), "changeType " + live.id() + " Worker");
    EXPECT_TRUE(log->lines.at(1).startsWith("status Session type change failed: ")) << log->lines.at(1).toStdString();
    EXPECT_TRUE(log->lines.at(1).contains("The session type was not changed.")) << log->lines.at(1).toStdString();

    log->lines.clear();
    p.perform(SessionActionID::Case::resumeOnRestart);
    ASSERT_TRUE(waitUntil([&] { return log->lines.size() == 2; }));
    EXPECT_TRUE(log->lines.at(1).startsWith("status Resume on restart update failed: "));

    // Restart: the progress line at once, then the outcome.
    const struct {
        // Three outcomes end in a status text, with the title or the failure reason filled in.
        // Busy does not: it calls the row's busy callback, so the user can decide.
        SessionRestartOutcome outcome;
        QString last;
    } outcomes[] = {
        {SessionRestartOutcome{SessionRestartOutcome::Resumed{}}, "status Nightly build is back"},
        {SessionRestartOutcome{SessionRestartOutcome::Failed{"tmux is gone"}}, "status Restart failed: tmux is gone"},
        {SessionRestartOutcome{SessionRestartOutcome::StillStarting{}}, "status Still starting Nightly build — big conversation"},
        {SessionRestartOutcome{SessionRestartOutcome::Busy{}}, "restartBusy"},
    };
    for (const auto& o : outcomes) {
        log->lines.clear();
        // Set before perform(), as the fake store answers the next restart with it.
        store.nextOutcome = o.outcome;
        p.perform(SessionActionID::Case::restartUpdate);
        // Checked without waiting, which proves the progress line is written before perform()
        // returns. value(0) gives an empty string on an empty list, so a missing line fails the
        // check and does not crash.
        EXPECT_EQ(log->lines.value(0), "status Restarting Nightly build…");
        ASSERT_TRUE(waitUntil([&] { return log->lines.size() == 2; }));
        EXPECT_EQ(log->lines.at(1), o.last);
        // The update entry asks for an update but never forces by itself; force stays false even
        // when the outcome is busy.
        EXPECT_TRUE(store.restarts.last().update);
        EXPECT_FALSE(store.restarts.last().force);
    }
    p.forceRestart(true);
    // The restarts recorded so far all had force false, so a true value in the last entry shows
    // that the new request has arrived. The list is already filled by the loop, which makes last()
    // valid here.
    ASSERT_TRUE(waitUntil([&] { return store.restarts.last().force; }));
}

// Fills a real QMenu and drives its actions. Kill goes to the callback given to fill() and not to
// the performer, which leaves the confirmation to the row.
TEST_F(RailActionTest, ContextMenuShowsTheListAndNeverKillsDirectly)
{
    FleetSearchSession live = railSession("workstation", "claude", "m-1", true, "Fix & ship");
    live.type = SessionType::main;
    const MacSessionActionPerformer p = performer(railRow(live));
    int killAsks = 0;
    QMenu menu;
    MacSessionActionContextMenu::fill(menu, p, [&killAsks] { ++killAsks; });
    QStringList texts;
    QAction* kill = nullptr;
    QAction* renameReason = nullptr;
    QMenu* changeType = nullptr;
    for (QAction* a : menu.actions()) {
        // One text is added for each action, also for those without any, so an index in texts is
        // the same index in menu.actions(). The check of the reason line below depends on that.
        texts << a->text();
        if (a->text() == "Kill session") kill = a;
        // Only the first reason line is kept, since other disabled entries may have one too.
        if (a->property("reasonLine").toBool() && !renameReason) renameReason = a;
        if (a->menu() && a->text() == "Change type…") changeType = a->menu();
    }
    ASSERT_TRUE(kill);
    kill->trigger();
    EXPECT_EQ(killAsks, 1);
    EXPECT_FALSE(log->lines.contains("kill " + live.id())) << "the menu asks the row first";
    // A disabled entry's reason is its own line right under it.
    const int renameAt = int(texts.indexOf("Rename"));
    ASSERT_GE(renameAt, 0);
    EXPECT_FALSE(menu.actions().at(renameAt)->isEnabled());
    ASSERT_TRUE(renameReason);
    EXPECT_EQ(menu.actions().at(renameAt + 1), renameReason);
    // Submenus: the current type cannot be chosen.
    ASSERT_TRUE(changeType);
    // value(0) returns null for an empty submenu, which the assertion reports before anything is
    // dereferenced.
    QAction* main = changeType->actions().value(0);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->text(), "Main");
    // The session is of type Main, so choosing Main again would change nothing.
    EXPECT_FALSE(main->isEnabled());
    // The toggle performs its item whatever its new state.
    for (QAction* a : menu.actions())
        if (a->text() == "Resume on restart") {
            EXPECT_TRUE(a->isCheckable());
            a->trigger();
        }
    // The log is searched and not compared as a whole, because other lines may have been written
    // by then.
    ASSERT_TRUE(waitUntil([&] { return log->lines.contains("applyResumeOnRestart " + live.id()); }));
    // Not live: no availability is used; live and never fetched: "Restart session" stays.
    EXPECT_FALSE(MacSessionActionContextMenu::availability(performer(railRow(railSession("w", "claude", "x", false)))));
    EXPECT_TRUE(texts.contains("Restart session"));
}

TEST_F(RailActionTest, MenuTextsAreEscaped)
{
    FleetSearchSession live = railSession("workstation", "claude", "e-1", true, "A & B");
    live.type = SessionType::main;
    // The machine name becomes part of the control entry, so the escaping must cover text taken
    // from the session and not only fixed titles. "Lab & Co" has to reach the menu as "Lab && Co",
    // which Qt draws with one ampersand.
    live.machineName = "Lab & Co";
    QMenu menu;
    MacSessionActionContextMenu::fill(menu, performer(railRow(live)), {});
    QStringList control;
    for (QAction* a : menu.actions())
        if (a->text().contains("Lab")) control << a->text();
    EXPECT_EQ(control, QStringList{"Control here — session stays on Lab && Co"}) << "a single & would become a mnemonic";
}

// The height is a sum with a cap of 720. An empty section gives 52, the 8 and 44 that every case
// here contains, and each plain row adds 36, so 20 rows make 720 on their own.
TEST(RailActionCardRules, HeightFollowsRowsDetailsSectionsAndConfirmations)
{
    QList<SessionActionItem> twenty;
    for (int i = 0; i < 20; ++i)
        twenty << SessionActionItem(SessionActionID::Case::open, QStringLiteral("Row %1").arg(i), QString());
    EXPECT_EQ(MacSessionActionCardRules::height({twenty}, false, false), 720) << "8 + 720 + 44 = 772 is capped";
    SessionActionItem withSubtitle(SessionActionID::Case::rudezLink, "RUDEZ: None", QString());
    withSubtitle.subtitle = "linked";
    // 118 less the fixed 52 leaves 66 for the row: 36 as for a plain one and 30 more for its
    // subtitle.
    EXPECT_EQ(MacSessionActionCardRules::height({{withSubtitle}}, false, false), 118);
    EXPECT_EQ(MacSessionActionCardRules::height({{}}, false, false), 52);
    const SessionActionItem one(SessionActionID::Case::open, "Open", QString());
    // Two rows make 72, the break between the two sections adds 9 and each of the two open
    // confirmations 96. The total is 325, well below the cap.
    EXPECT_EQ(MacSessionActionCardRules::height({{one}, {one}}, true, true), 8 + 72 + 44 + 9 + 96 + 96);
}

// The last argument selects the header form. There a title such as the take-over one is split into
// a short title and a detail, and both halves can be searched.
TEST(RailActionCardRules, FilterSearchesReasonsBeforeSubtitlesAndSplitsHeaderTitles)
{
    SessionActionItem rename(SessionActionID::Case::rename, "Rename", QString(), SessionActionItem::Role::normal,
                             QStringLiteral("the CLI keeps its own title"));
    // A disabled item with a reason is searched by that reason, so its subtitle must not produce a
    // match.
    rename.subtitle = "never searched";
    const SessionActionItem takeOver(SessionActionID::Case::control, SessionActionList::takeOverTitle(), QString());
    const QList<QList<SessionActionItem>> sections{{rename}, {takeOver}};
    auto shown = MacSessionActionCardRules::filtered(sections, "keeps its own", false);
    // One section is left although two went in: a section without matching rows is dropped, not
    // kept empty.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().items.first().item.title(), "Rename") << "reason searched";
    EXPECT_TRUE(MacSessionActionCardRules::filtered(sections, "never searched", false).isEmpty());
    EXPECT_EQ(MacSessionActionCardRules::filterFields(takeOver, true).at(1), "Take over here");
    EXPECT_EQ(MacSessionActionCardRules::filterFields(takeOver, true).at(2), "interrupts the owner window");
    EXPECT_EQ(MacSessionActionCardRules::filtered(sections, "owner window", true).size(), 1);
    EXPECT_TRUE(MacSessionActionCardRules::filtered(sections, "zzzz", true).isEmpty()) << "the section goes with its rows";
}

// Walks through the kill entry of the card: choosing it opens or closes a confirmation, and the
// confirm button closes the card first and kills later. The injected clock makes the delay exact
// and keeps the test from sleeping.
TEST_F(RailActionTest, CardKillConfirmsThenKills200MsLaterOnTheClock)
{
    FleetSearchSession live = railSession("workstation", "claude", "k-1", true, "Deploy");
    live.type = SessionType::main;
    int closes = 0;
    MacSessionActionCard::Options o;
    o.title = live.displayTitle();
    o.performer = performer(railRow(live));
    // The card keeps a pointer to the clock of the fixture, which outlives it.
    o.clock = &clock;
    o.onClose = [&closes] { ++closes; };
    MacSessionActionCard card(std::move(o));
    card.show();
    // A copy is kept, so the pointer to the kill item stays valid while the choices below change
    // what the card shows.
    const QList<SessionActionItem> shown = card.shownItems();
    const SessionActionItem* kill = find(shown, SessionActionID::Case::kill);
    ASSERT_TRUE(kill);
    const int closedHeight = card.listHeight();
    card.choose(*kill);
    EXPECT_TRUE(card.confirmingKill());
    // The confirmation adds 96 to the list, and the sum is held to the same cap of 720 as in the
    // height rule.
    EXPECT_EQ(card.listHeight(), std::min(720, closedHeight + 96));
    card.choose(*kill);
    EXPECT_FALSE(card.confirmingKill()) << "choosing Kill again closes the confirmation";
    // The second choice closed the confirmation, so a third one opens it again before the button
    // is pressed.
    card.choose(*kill);
    auto* confirm = card.findChild<QAbstractButton*>("session-action-kill-confirm");
    ASSERT_TRUE(confirm);
    // isVisibleTo asks whether the button would show along with the card, so the answer does not
    // depend on the state of the window itself.
    EXPECT_TRUE(confirm->isVisibleTo(&card));
    confirm->click();
    EXPECT_EQ(closes, 1) << "closed at once";
    settle();
    // Closing and killing are separate steps: onClose has run, but nothing may have reached the
    // log yet.
    EXPECT_TRUE(log->lines.isEmpty());
    // 199 ms is one short of the delay. Pending events are run as well, so the empty log means the
    // kill is not due and not merely waiting in the queue; one more millisecond makes it due.
    clock.advance(199);
    settle();
    EXPECT_TRUE(log->lines.isEmpty());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !log->lines.isEmpty(); }));
    EXPECT_EQ(log->lines, QStringList{"killConfirmed " + live.id()});
}

TEST_F(RailActionTest, CardChoicesCopyFeedbackSubListsAndHeaderItems)
{
    FleetSearchSession live = railSession("workstation", "claude", "h-1", true, "Header");
    live.type = SessionType::main;
    int closes = 0;
    QList<SessionActionID> headerRuns;
    MacSessionActionCard::Options o;
    o.title = live.displayTitle();
    o.performer = performer(railRow(live));
    o.clock = &clock;
    // With this off, a choice leaves the card open, so one card can serve the whole sequence
    // below. Its closes counter is carried through all steps.
    o.closesOnChoose = false;
    SessionHeaderMenuContext context;
    context.showToolSteps = false;
    context.canStop = true;
    // Setting a header context turns the card into the header form. Its own entries, such as tool
    // steps and Stop turn, go to onHeaderAction and not to the performer.
    o.headerContext = context;
    o.onHeaderAction = [&headerRuns](const SessionActionID& id) { headerRuns << id; };
    o.onClose = [&closes] { ++closes; };
    MacSessionActionCard card(std::move(o));
    card.show();
    EXPECT_EQ(card.findChild<QLabel*>("session-action-title")->text(), "Header");
    EXPECT_GT(card.sections().size(), 1) << "the header menu's sections";

    // A toggle of the header form flips and stays open; Stop turn always closes.
    const QList<SessionActionItem> shown = card.shownItems();
    const SessionActionItem* steps = find(shown, SessionActionID::Case::showToolSteps);
    ASSERT_TRUE(steps);
    card.choose(*steps);
    // The card flips the flag in its own copy of the context, from false to true, so the next list
    // shows the new state.
    EXPECT_EQ(card.headerContext()->showToolSteps, true);
    EXPECT_EQ(closes, 0);
    card.choose(shownItem(card, SessionActionID::Case::stopTurn));
    EXPECT_EQ(closes, 1) << "even when the card does not close on choose";
    // The toggle and Stop turn, one call each; the flip inside the card does not replace the call.
    EXPECT_EQ(headerRuns.size(), 2);

    // Copy: at once, "Copied!" kept while open.
    card.choose(shownItem(card, SessionActionID::Case::copyID));
    EXPECT_EQ(clipboard.contents, "h-1");
    // The mark is set within the same call as the copy, without waiting for the clock.
    EXPECT_TRUE(card.copied());
    clock.advance(900);
    settle();
    // The 1 is still the close from Stop turn; the copy has added none, even after 900 ms.
    EXPECT_EQ(closes, 1) << "a card that does not close on choose stays";

    // A sub-list: its children, Back returns to the session's own list.
    card.choose(shownItem(card, SessionActionID::Case::changeType));
    // step() is set while a sub-list is open and empty on the session's own list, so it tells
    // which of the two shownItems() returns.
    ASSERT_TRUE(card.step());
    EXPECT_EQ(titles(card.shownItems()), (QStringList{"Main", "Worker", "Automation"}));
    EXPECT_TRUE(card.findChild<QAbstractButton*>("session-action-back")->isVisibleTo(&card));
    // Needed before the next choice, because the pin entry belongs to the session's own list and
    // not to the type sub-list.
    card.goBack();
    EXPECT_FALSE(card.step());

    // A plain item is performed 200 ms later.
    card.choose(shownItem(card, SessionActionID::Case::pin));
    EXPECT_TRUE(log->lines.isEmpty());
    // Plain items share the 200 ms delay of the confirmed kill, so the log stays empty until the
    // clock has moved.
    clock.advance(200);
    ASSERT_TRUE(waitUntil([&] { return log->lines.contains("organize pin " + live.id()); }));
}

// The busy prompt follows the state of the store while the card is open, and the card clears that
// state when it is destroyed. A version that is behind gives the list two restart rows, which
// makes the place of the prompt depend on the filter.
TEST_F(RailActionTest, BusyPromptSitsUnderTheLastShownRestartRowAndGoesWithTheCard)
{
    FleetSearchSession live = railSession("workstation", "claude", "b-1", true, "Busy one");
    live.type = SessionType::main;
    SessionRestartAvailability behind;
    behind.supported = true;
    behind.behind = true;
    behind.version = "3.0.0";
    store.availabilities.insert("workstation|claude", behind);
    // Held by pointer so the card can be destroyed in the middle of the test. The options are
    // given by position, so their order must follow the declaration of Options.
    auto card = std::make_unique<MacSessionActionCard>(MacSessionActionCard::Options{
        live.displayTitle(), performer(railRow(live)), true, false, behind, std::nullopt, {}, [] {}, &clock});
    card->show();
    EXPECT_FALSE(card->busyPrompt()->isVisibleTo(card.get()));
    store.busy = SessionRestartBusy{"workstation", "claude", "b-1", true};
    // Changing the field alone tells nobody; the announcement makes the card read the store again.
    store.announce();
    EXPECT_TRUE(card->busyPrompt()->isVisibleTo(card.get()));
    const QList<SessionActionItem> shown = card->shownItems();
    // With both restart rows shown, the update row is the later one, so the prompt belongs under
    // it.
    EXPECT_EQ(MacSessionActionCardRules::lastRestartRow(shown)->kind(), SessionActionID::Case::restartUpdate);
    // A filter that hides the update row keeps the prompt under the plain restart row.
    card->list()->setQuery("Restart session");
    EXPECT_EQ(MacSessionActionCardRules::lastRestartRow(card->shownItems())->kind(), SessionActionID::Case::restart);
    EXPECT_TRUE(card->busyPrompt()->isVisibleTo(card.get()));
    // The empty query brings the full list back before the prompt is used.
    card->list()->setQuery("");
    // Restart anyway forces the update restart.
    card->busyPrompt()->restartAnywayButton()->click();
    // The list is still empty before the click, so any entry in it comes from the prompt's button.
    ASSERT_TRUE(waitUntil([&] { return !store.restarts.isEmpty(); }));
    EXPECT_TRUE(store.restarts.last().force);
    EXPECT_TRUE(store.restarts.last().update);
    // The card goes: the prompt it showed is dropped.
    card.reset();
    // Destroying the card must also take the request out of the store, or the next card for this
    // session would open with an old prompt.
    EXPECT_FALSE(store.busy.has_value());
    EXPECT_TRUE(store.calls.contains("cancelBusy"));

    // A card that never saw one leaves the store alone.
    store.calls.clear();
    {
        MacSessionActionCard quiet(MacSessionActionCard::Options{live.displayTitle(), performer(railRow(live)), true, false,
                                                                 std::nullopt, std::nullopt, {}, [] {}, &clock});
        quiet.show();
    }
    // The inner scope has destroyed the quiet card by now, so its cleanup has run. It showed no
    // prompt and therefore must not cancel one that may belong to another card.
    EXPECT_FALSE(store.calls.contains("cancelBusy"));
}

// The sheet is given a target and looks for its row among the sessions and the organization
// entries. With a match it holds a card, without one a notice with a Done button. Showing the
// sheet asks for a refresh, counted here across two sheets.
TEST_F(RailActionTest, SheetFindsTheRowByMachineCLIAndIdAndRefreshesOncePerShowing)
{
    const FleetSearchSession s = railSession("workstation", "claude", "s-1", true, "Sheet row");
    const FleetSearchSession other = railSession("studio-mac", "claude", "s-1", true, "Other machine");
    const SessionAccessTarget target = SessionAccessTarget::fromRow(s);
    // A session id is only unique together with its machine and CLI. The next check changes the
    // CLI in the same way, and the last one finds the row behind a near match.
    EXPECT_FALSE(MacSessionActionSheet::row(target, {railRow(other)})) << "same id on another machine";
    EXPECT_FALSE(MacSessionActionSheet::row(target, {railRow(railSession("workstation", "codex", "s-1", true))}));
    ASSERT_TRUE(MacSessionActionSheet::row(target, {railRow(other), railRow(s)}));

    int refreshes = 0;
    int closes = 0;
    MacSessionActionSheet::Parts parts;
    parts.target = target;
    parts.rows = {s};
    parts.entries = {railEntry(s, true)};
    parts.actions = recordingActions(log);
    parts.refresh = [&refreshes] { ++refreshes; };
    parts.onClose = [&closes] { ++closes; };
    parts.clock = &clock;
    MacSessionActionSheet found(parts);
    found.show();
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(found.card());
    // The entry is pinned, which elsewhere is what allows the move entries, but the sheet offers
    // neither direction.
    EXPECT_FALSE(titles(found.card()->shownItems()).contains("Move up"));
    EXPECT_FALSE(titles(found.card()->shownItems()).contains("Move down"));

    parts.rows = {other};
    MacSessionActionSheet missing(parts);
    missing.show();
    // The counter is shared by both sheets, so 2 means one refresh for each showing.
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(missing.card());
    auto* text = missing.findChild<QLabel*>("session-actions-missing");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "This session is no longer available. Refresh the session list.");
    missing.findChild<QAbstractButton*>("session-actions-done")->click();
    // The first sheet was never closed, so the one call comes from the Done button.
    EXPECT_EQ(closes, 1);

    // An archived row rebuilt from its snapshot is still found.
    SessionOrganizationEntry archived = railEntry(s, false, true);
    // With no session rows left, the snapshot in the entry is the only source for the row.
    archived.archivedSnapshot = ArchivedSessionSnapshot{};
    parts.rows = {};
    parts.entries = {archived};
    MacSessionActionSheet rebuilt(parts);
    // The sheet was not shown, so the card already exists once the constructor is done.
    EXPECT_TRUE(rebuilt.card());
}

// The refresh a showing asks for comes back as new rows: a session that
// reappears shows its card again, one that goes shows the notice, and a card
// the owner is using is not rebuilt under them.
TEST_F(RailActionTest, SheetFollowsTheRefreshedRows)
{
    FleetSearchSession s = railSession("workstation", "claude", "s-2", true, "Comes back");
    s.type = SessionType::main;
    const FleetSearchSession other = railSession("workstation", "claude", "s-3", true, "Stays");
    int refreshes = 0;
    MacSessionActionSheet::Parts parts;
    parts.target = SessionAccessTarget::fromRow(s);
    parts.rows = {other};
    parts.actions = recordingActions(log);
    parts.refresh = [&refreshes] { ++refreshes; };
    parts.clock = &clock;
    MacSessionActionSheet sheet(parts);
    sheet.show();
    ASSERT_FALSE(sheet.card());
    // The label is looked up on each call, because the sheet may replace its content between two
    // checks. isVisible is enough here, as the sheet itself is shown.
    const auto missingShown = [&] {
        auto* text = sheet.findChild<QLabel*>("session-actions-missing");
        return text && text->isVisible();
    };
    EXPECT_TRUE(missingShown());

    sheet.setRows({other}, {});
    EXPECT_FALSE(sheet.card()) << "still missing";
    sheet.setRows({other, s}, {});
    ASSERT_TRUE(sheet.card()) << "the session came back";
    EXPECT_TRUE(sheet.card()->isVisible());
    EXPECT_FALSE(missingShown());
    // setRows delivers the answer to a refresh. If it asked for another one, each answer would
    // start the next request without end.
    EXPECT_EQ(refreshes, 1) << "new rows are no new showing";

    // The same rows again keep the same card; a pinned entry rebuilds it with Unpin.
    MacSessionActionCard* card = sheet.card();
    sheet.setRows({other, s}, {});
    // Compares the object itself: equal rows must not rebuild the card, or an open sub-list or
    // filter would be lost on every refresh.
    EXPECT_EQ(sheet.card(), card);
    sheet.setRows({other, s}, {railEntry(s, true)});
    ASSERT_TRUE(sheet.card());
    // The old pointer is only compared, never dereferenced, since the rebuilt card has replaced
    // that object.
    EXPECT_NE(sheet.card(), card);
    EXPECT_TRUE(titles(sheet.card()->shownItems()).contains("Unpin"));

    // With the kill confirmation open, a changed row leaves the card alone.
    card = sheet.card();
    // The list is copied so that the kill pointer survives whatever the card does when it is
    // chosen.
    const QList<SessionActionItem> shown = card->shownItems();
    const SessionActionItem* kill = find(shown, SessionActionID::Case::kill);
    ASSERT_TRUE(kill);
    card->choose(*kill);
    ASSERT_TRUE(card->confirmingKill());
    FleetSearchSession renamed = s;
    renamed.title = "Renamed meanwhile";
    // Only the title differs, which would count as a changed row. The open confirmation takes
    // precedence, so the same card and its question remain.
    sheet.setRows({other, renamed}, {railEntry(s, true)});
    EXPECT_EQ(sheet.card(), card);
    EXPECT_TRUE(card->confirmingKill());

    // Gone from the rows: the notice, whatever was open.
    sheet.setRows({other}, {});
    // A missing session overrides the open confirmation: there is nothing left to kill, so the
    // card goes even though it was in use.
    EXPECT_FALSE(sheet.card());
    // Lets pending events run, so the notice is checked after the sheet has finished changing its
    // content.
    QCoreApplication::processEvents();
    EXPECT_TRUE(missingShown());
}
