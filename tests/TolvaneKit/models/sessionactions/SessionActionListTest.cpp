// The action vocabulary, the ordered action list built from a session's facts,
// and the header menu with its sizing.
#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/sessionactions/SessionActionList.h"
#include "TolvaneKit/models/sessionactions/SessionActionMenuSizing.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace tolvane;

namespace {

using Case = SessionActionID::Case;
using ActionRole = SessionActionItem::Role;

// Reduces a list to its identifiers' debug names, so one comparison checks both which rows exist
// and their order, and a mismatch prints readable words.
QStringList ids(const QList<SessionActionItem>& items)
{
    QStringList out;
    for (const SessionActionItem& item : items) out.append(item.id().debugName());
    return out;
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out.append(QString::fromLatin1(n));
    return out;
}

/// A copy of the first item with `id`, so that a list built in place may go.
std::optional<SessionActionItem> find(const QList<SessionActionItem>& items, const SessionActionID& id)
{
    // Identifiers are compared with their carried value, and only the top level is searched;
    // children of a row are not visited.
    for (const SessionActionItem& item : items)
        if (item.id() == id) return item;
    return std::nullopt;
}

// The default facts with nothing but the live flag raised, so each test adds just the facts it is
// about.
SessionActionContext liveContext()
{
    SessionActionContext c;
    c.live = true;
    return c;
}

} // namespace

// ---- Items ---------------------------------------------------------------------

TEST(SessionActionItem, DisabledStateDetailLineAndCheck)
{
    // The last argument is the disabled flag. It is false here, so only the reason can have
    // disabled the row.
    const SessionActionItem reasoned(Case::rename, "Rename", "pencil", ActionRole::normal, QString("Not here"), false);
    EXPECT_TRUE(reasoned.isDisabled) << "a reason disables the row even with the flag false";
    EXPECT_EQ(reasoned.detailLine(), QString("Not here"));

    // The reverse case: the flag alone disables the row and no reason is given.
    SessionActionItem flagged(Case::archive, "Archive", "archivebox", ActionRole::normal, std::nullopt, true);
    flagged.subtitle = "Attached now";
    EXPECT_TRUE(flagged.isDisabled);
    EXPECT_EQ(flagged.detailLine(), QString("Attached now")) << "no reason: the subtitle is the detail line";

    // The disabled flag is left at its default, and a subtitle is set as well so that the two
    // texts compete for the detail line.
    SessionActionItem both(Case::deleteSession, "Delete…", "trash", ActionRole::destructive, QString("Kept"));
    both.subtitle = "Subtitle";
    EXPECT_EQ(both.detailLine(), QString("Kept")) << "the reason wins over the subtitle";

    const SessionActionItem plain(Case::copyID, "Copy session ID", "doc.on.doc.fill");
    EXPECT_FALSE(plain.isDisabled);
    EXPECT_EQ(plain.detailLine(), std::nullopt);
    // isOn has three states: unset, false and true. Only true shows the check, as the next two
    // lines confirm.
    EXPECT_FALSE(plain.showsCheck()) << "isOn none";
    EXPECT_FALSE(SessionActionItem(Case::autoUpdate, "x", "y", ActionRole::normal, std::nullopt, false, false).showsCheck());
    EXPECT_TRUE(SessionActionItem(Case::autoUpdate, "x", "y", ActionRole::normal, std::nullopt, false, true).showsCheck());
    EXPECT_EQ(plain.subtitle, std::nullopt);
    EXPECT_FALSE(plain.isPaused);
    EXPECT_EQ(plain.progress, std::nullopt);
}

TEST(SessionActionItem, IdentifiersCompareByCaseAndCarriedValue)
{
    const auto codex = CLIKind::codex();
    // The second kind is built separately from its text, so equality must rest on the value and
    // not on a shared object.
    EXPECT_EQ(SessionActionID::handoffTarget(codex), SessionActionID::handoffTarget(CLIKind("codex")));
    // The same kind under two cases must differ, otherwise a waiting harness could be taken for a
    // usable target.
    EXPECT_NE(SessionActionID::handoffTarget(codex), SessionActionID::handoffWaiting(codex));
    EXPECT_NE(SessionActionID::handoffTarget(codex), SessionActionID::handoffTarget(CLIKind::claude()));
    EXPECT_NE(SessionActionID::setType(SessionType::main), SessionActionID::setType(SessionType::worker));
    EXPECT_EQ(SessionActionID::setType(SessionType::automation), SessionActionID::setType(SessionType::automation));
    EXPECT_NE(SessionActionID(Case::pin), SessionActionID(Case::unpin));

    // Hashing follows equality: 36 plain cases plus values give distinct keys.
    QSet<SessionActionID> set;
    // The cast from int relies on the case values running without gaps from 0 to caseCount - 1.
    for (int i = 0; i < SessionActionID::caseCount; ++i) set.insert(SessionActionID(SessionActionID::Case(i)));
    set.insert(SessionActionID::handoffTarget(codex));
    set.insert(SessionActionID::handoffTarget(CLIKind("codex")));
    set.insert(SessionActionID::setType(SessionType::worker));
    // Three inserts add only two keys, because the two codex targets are equal and must also hash
    // alike to merge. The worker type is the other key.
    EXPECT_EQ(set.size(), SessionActionID::caseCount + 2);
}

TEST(SessionActionItem, ItemsDifferingOnlyInAChildAreNotEqual)
{
    // The child is switched off through the last argument, isOn, and copied below so that the flag
    // is the sole difference.
    const SessionActionItem childOff(Case::showToolSteps, "Show tool steps", "list.bullet", ActionRole::normal, std::nullopt,
                                     false, false);
    SessionActionItem childOn = childOff;
    childOn.isOn = true;
    const SessionActionItem a(Case::changeType, "Change type…", "x", ActionRole::normal, std::nullopt, false, std::nullopt,
                              {childOff});
    const SessionActionItem b(Case::changeType, "Change type…", "x", ActionRole::normal, std::nullopt, false, std::nullopt,
                              {childOn});
    // Equality has to look into the children. If it stopped at the parent's own fields, a changed
    // check mark in a submenu would go unnoticed.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, a);
    EXPECT_EQ(SessionActionFeedback::copiedTitle, "Copied!");
    EXPECT_EQ(SessionActionFeedback::copiedHoldMilliseconds, 900);
}

// ---- The list -------------------------------------------------------------------

TEST(SessionActionList, DefaultContextGivesExactlyNineRows)
{
    const QList<SessionActionItem> items = SessionActionList::build(SessionActionContext());
    // No parent, restart, chat or control row appears, since the default context supplies none of
    // the facts they need.
    EXPECT_EQ(ids(items), names({"open", "rename", "pin", "changeType", "handoff", "shareLink", "archive", "delete", "copyID"}));

    struct Row {
        const char* title;
        const char* symbol;
        bool disabled;
        ActionRole role;
    };
    const Row expected[] = {
        {"Open", "arrow.up.right.square", false, ActionRole::normal},
        {"Rename", "pencil", false, ActionRole::normal},
        {"Pin", "pin", false, ActionRole::normal},
        {"Change type\u2026", "arrow.left.arrow.right", false, ActionRole::normal},
        {"Hand off", "arrow.left.arrow.right", true, ActionRole::normal},
        {"Share link\u2026", "point.3.connected.trianglepath.dotted", false, ActionRole::normal},
        {"Archive", "archivebox", false, ActionRole::normal},
        {"Delete\u2026", "trash", false, ActionRole::destructive},
        {"Copy session ID", "doc.on.doc.fill", false, ActionRole::normal},
    };
    // Stops the test on a wrong count, because the loop and the fixed indexes 3 and 4 below would
    // otherwise read past the list.
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].title(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(items[i].systemImage(), QString::fromLatin1(expected[i].symbol));
        EXPECT_EQ(items[i].isDisabled, expected[i].disabled);
        EXPECT_EQ(items[i].role, expected[i].role);
        // Holds for Hand off too: it is disabled by the flag alone, without a text to explain it.
        EXPECT_EQ(items[i].disabledReason, std::nullopt);
    }
    EXPECT_TRUE(items[4].children.isEmpty()) << "hand off has no children without targets";

    // Change type: three children, none marked.
    const QList<SessionActionItem>& types = items[3].children;
    // The reference points into items, which therefore has to stay alive to the end of the test.
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].id(), SessionActionID::setType(SessionType::main));
    EXPECT_EQ(types[0].title(), "Main");
    EXPECT_EQ(types[1].title(), "Worker");
    EXPECT_EQ(types[2].title(), "Automation");
    for (const SessionActionItem& child : types) {
        // An empty symbol means unmarked. No type is set in the default context, so none of the
        // three is the current one.
        EXPECT_EQ(child.systemImage(), QString());
        EXPECT_FALSE(child.isDisabled);
    }
}

TEST(SessionActionList, TheCurrentTypeIsCheckedAndDisabled)
{
    SessionActionContext c;
    // The children come in the order Main, Worker, Automation, so worker is index 1 below.
    c.type = SessionType::worker;
    const auto change = find(SessionActionList::build(c), Case::changeType);
    ASSERT_TRUE(change);
    ASSERT_EQ(change->children.size(), 3);
    // The current type is marked through its symbol, not through isOn.
    EXPECT_EQ(change->children[1].systemImage(), "checkmark");
    // Choosing the type the session already has would change nothing, so that child cannot be
    // picked.
    EXPECT_TRUE(change->children[1].isDisabled);
    EXPECT_EQ(change->children[1].disabledReason, std::nullopt);
    EXPECT_FALSE(change->children[0].isDisabled);
    EXPECT_EQ(change->children[2].systemImage(), QString());
}

TEST(SessionActionList, NotInCatalogDropsOpenAndResumeOnly)
{
    SessionActionContext saved;
    // Both facts are needed for the "Open on machine…" row; the catalog flag is left at its
    // default, which permits it.
    saved.resumable = true;
    saved.canStartLiveTask = true;
    EXPECT_EQ(ids(SessionActionList::build(saved)),
              names({"open", "rename", "pin", "changeType", "resumeOn", "handoff", "shareLink", "archive", "delete", "copyID"}));
    EXPECT_EQ(find(SessionActionList::build(saved), Case::resumeOn)->title(), QString::fromUtf8("Open on machine…"));
    // Only this flag changes, so the two rows that vanish, open and resumeOn, are due to it alone.
    saved.inCatalog = false;
    EXPECT_EQ(ids(SessionActionList::build(saved)),
              names({"rename", "pin", "changeType", "handoff", "shareLink", "archive", "delete", "copyID"}));

    // Each of the three facts is needed for "Open on machine…".
    for (int drop = 0; drop < 2; ++drop) {
        SessionActionContext c;
        // Pass 0 clears resumable and pass 1 clears canStartLiveTask, with the other fact left
        // true. The catalog flag was covered above.
        c.resumable = drop != 0;
        c.canStartLiveTask = drop != 1;
        EXPECT_FALSE(find(SessionActionList::build(c), Case::resumeOn)) << drop;
    }
}

TEST(SessionActionList, MoveRowsOnlyForPinnedSessions)
{
    // The underscore keeps this struct from hiding the Case alias, which the function still uses
    // further down for Case::unpin.
    struct Case_ {
        bool pinned, up, down;
        QStringList rows;
    };
    // The last row sets both move flags on an unpinned session and expects plain "pin", so the
    // flags have no effect without the pin.
    const Case_ cases[] = {
        {true, false, true, names({"unpin", "moveDown"})},
        {true, true, false, names({"unpin", "moveUp"})},
        {true, true, true, names({"unpin", "moveUp", "moveDown"})},
        {false, true, true, names({"pin"})},
    };
    for (const Case_& t : cases) {
        SessionActionContext c;
        c.isPinned = t.pinned;
        c.canMoveUp = t.up;
        c.canMoveDown = t.down;
        const QList<SessionActionItem> items = SessionActionList::build(c);
        // Keeps only the pin and move rows, so rows added elsewhere in the list don't disturb this
        // test, while their order is still checked.
        QStringList pinRows;
        for (const SessionActionItem& item : items)
            if (QStringList{"pin", "unpin", "moveUp", "moveDown"}.contains(item.id().debugName()))
                pinRows.append(item.id().debugName());
        EXPECT_EQ(pinRows, t.rows) << t.pinned << t.up << t.down;
    }
    SessionActionContext pinned;
    pinned.isPinned = true;
    const auto unpin = find(SessionActionList::build(pinned), Case::unpin);
    ASSERT_TRUE(unpin);
    EXPECT_EQ(unpin->title(), "Unpin");
    // Unpin shares its symbol with Pin; only the title differs.
    EXPECT_EQ(unpin->systemImage(), "pin");
}

TEST(SessionActionList, ResumeOnRestartRowFollowsTheChoice)
{
    struct Row {
        ResumeOnRestartMenuChoice choice;
        bool on, paused;
    };
    // resumeNow is the only choice that marks the row as paused, and it stays on at the same time:
    // the setting remains active while the session is not resumed.
    for (const Row& r : {Row{ResumeOnRestartMenuChoice::turnOn, false, false},
                         Row{ResumeOnRestartMenuChoice::turnOff, true, false},
                         Row{ResumeOnRestartMenuChoice::resumeNow, true, true}}) {
        SessionActionContext c;
        c.resumeChoice = r.choice;
        const auto row = find(SessionActionList::build(c), Case::resumeOnRestart);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title(), "Resume on restart");
        EXPECT_EQ(row->systemImage(), "arrow.clockwise.circle");
        // isOn is an optional, so an unset value would fail here even where false is expected.
        EXPECT_EQ(row->isOn, r.on);
        EXPECT_EQ(row->isPaused, r.paused);
    }
    // Without a choice there is no row at all, rather than a disabled one.
    EXPECT_FALSE(find(SessionActionList::build(SessionActionContext()), Case::resumeOnRestart));
}

TEST(SessionActionList, RudezRowCarriesTitleAndCaption)
{
    SessionActionContext c;
    c.rudezRow = SessionRudezRowInfo{"RUDEZ: night-shift", QString("claude · sonnet")};
    const QList<SessionActionItem> items = SessionActionList::build(c);
    // Checks the place as well as the presence: the row goes after the pin row and before Change
    // type. Only the first five identifiers are compared.
    EXPECT_EQ(ids(items).mid(0, 5), names({"open", "rename", "pin", "rudezLink", "changeType"}));
    const auto row = find(items, Case::rudezLink);
    EXPECT_EQ(row->title(), "RUDEZ: night-shift");
    // The caption lands in the subtitle, so it becomes the detail line as long as the row has no
    // disabled reason.
    EXPECT_EQ(row->subtitle, QString("claude · sonnet"));
    EXPECT_EQ(row->systemImage(), "wrench.and.screwdriver");
}

TEST(SessionActionList, RestartRowsAreDisabledWithProgressOnlyWhileRestarting)
{
    SessionActionContext c = liveContext();
    c.restartUpdateTitle = QString("Update to v2 & restart");
    // The percent is set before a restart runs, to show that restartInProgress and not the number
    // decides whether progress appears.
    c.restartPercent = 40;
    {
        const QList<SessionActionItem> items = SessionActionList::build(c);
        const auto restart = find(items, Case::restart);
        const auto update = find(items, Case::restartUpdate);
        ASSERT_TRUE(restart && update);
        EXPECT_EQ(restart->title(), "Restart session");
        EXPECT_EQ(restart->systemImage(), "arrow.clockwise");
        EXPECT_EQ(update->systemImage(), "arrow.triangle.2.circlepath");
        EXPECT_FALSE(restart->isDisabled);
        EXPECT_EQ(restart->progress, std::nullopt) << "no restart runs: no progress even with a percent";
        EXPECT_FALSE(update->isDisabled);
    }
    c.restartInProgress = true;
    // The title given here replaces "Restart session" while the restart runs.
    c.restartTitle = QString::fromUtf8("Backing up the conversation…");
    {
        const QList<SessionActionItem> items = SessionActionList::build(c);
        const auto restart = find(items, Case::restart);
        const auto update = find(items, Case::restartUpdate);
        EXPECT_EQ(restart->title(), QString::fromUtf8("Backing up the conversation…"));
        EXPECT_TRUE(restart->isDisabled);
        EXPECT_EQ(restart->disabledReason, std::nullopt);
        // Progress belongs to the restart row alone. The update row is disabled at the same time
        // but carries none.
        EXPECT_EQ(restart->progress, 40);
        EXPECT_TRUE(update->isDisabled);
        EXPECT_EQ(update->progress, std::nullopt);
    }
    // A restart without a known percent leaves progress empty, so it is not reported as 0.
    c.restartPercent.reset();
    EXPECT_EQ(find(SessionActionList::build(c), Case::restart)->progress, std::nullopt);
}

TEST(SessionActionList, UnsupportedRestartHidesOnlyTheTwoRestartRows)
{
    SessionActionContext c = liveContext();
    // The reason hides the rows; it is not shown as their disabled text. The update title is set
    // too, so that its row would appear if the reason did not prevent it.
    c.restartUnsupportedReason = QString("This harness cannot resume sessions.");
    c.restartUpdateTitle = QString("Update to v2 & restart");
    c.continuityRestartNow = true;
    c.continuityCancelQueue = true;
    // The flag is an optional: false still brings the row, switched off, while an unset value
    // means no row.
    c.continuityAuto = false;
    const QList<SessionActionItem> items = SessionActionList::build(c);
    EXPECT_FALSE(find(items, Case::restart));
    EXPECT_FALSE(find(items, Case::restartUpdate));
    // The continuity rows depend on facts of their own and stay although the plain restart is
    // unsupported.
    EXPECT_EQ(find(items, Case::restartNow)->title(), "Restart now");
    EXPECT_EQ(find(items, Case::cancelQueuedRestart)->systemImage(), "xmark.circle");
    const auto autoUpdate = find(items, Case::autoUpdate);
    EXPECT_EQ(autoUpdate->title(), "Update this session automatically");
    EXPECT_EQ(autoUpdate->isOn, false);
}

TEST(SessionActionList, LiveOnlyRowsNeverShowForASavedSession)
{
    // Live is deliberately left off while each fact that could bring a live row is set, so a
    // missing row can be blamed on that one flag.
    SessionActionContext c;
    c.permitsReadOnlyView = c.permitsRemoteControl = c.permitsRuntimeKill = c.opensAsConversation = true;
    c.continuityRestartNow = c.continuityCancelQueue = true;
    c.continuityAuto = true;
    c.restartUpdateTitle = QString("Update");
    const QList<SessionActionItem> saved = SessionActionList::build(c);
    for (Case id : {Case::viewOnly, Case::restart, Case::restartUpdate, Case::restartNow, Case::cancelQueuedRestart,
                    Case::autoUpdate, Case::chat, Case::control, Case::kill})
        EXPECT_FALSE(find(saved, id)) << SessionActionID(id).debugName().toStdString();

    // The same facts with live on bring all nine rows, which proves that the checks above did not
    // pass for want of some other fact.
    c.live = true;
    EXPECT_EQ(ids(SessionActionList::build(c)),
              names({"open", "rename", "pin", "changeType", "viewOnly", "restart", "restartUpdate", "restartNow",
                     "cancelQueuedRestart", "autoUpdate", "chat", "control", "handoff", "shareLink", "archive", "kill",
                     "delete", "copyID"}))
        << "the live group in order, restart rows before chat and control";
    // Kill shares the destructive role with delete.
    EXPECT_EQ(find(SessionActionList::build(c), Case::kill)->role, ActionRole::destructive);
}

TEST(SessionActionList, ControlRowTitles)
{
    struct Row {
        bool conversation, remote, local;
        // Empty means the control row must be absent.
        std::optional<QString> title;
        bool chat;
    };
    const QString place = "Workstation";
    const QString controlHere = QString::fromUtf8("Control here — session stays on Workstation");
    const QString takeOver = QString::fromUtf8("Take over here — interrupts the owner window");
    // A conversation always gets the chat row here, and a control row only if remote control is
    // permitted. Without a conversation the control row is always there. The take-over wording
    // needs a local session without remote control; with both, as in the second row, the session
    // stays where it is.
    const Row rows[] = {
        {true, false, false, std::nullopt, true},
        {true, true, true, controlHere, true},
        {false, false, true, takeOver, false},
        {false, false, false, controlHere, false},
        {false, true, false, controlHere, false},
    };
    for (const Row& r : rows) {
        SessionActionContext c = liveContext();
        c.placeName = place;
        c.opensAsConversation = r.conversation;
        c.permitsRemoteControl = r.remote;
        c.local = r.local;
        const QList<SessionActionItem> items = SessionActionList::build(c);
        const auto control = find(items, Case::control);
        // The ternary turns an absent row into an empty optional, so presence and title are
        // checked in one comparison.
        EXPECT_EQ(control ? std::optional<QString>(control->title()) : std::nullopt, r.title)
            << r.conversation << r.remote << r.local;
        if (control) {
            EXPECT_EQ(control->systemImage(), "terminal");
        }
        EXPECT_EQ(find(items, Case::chat).has_value(), r.chat);
    }
    // No place name is set this time, so the title must fall back to "Server".
    SessionActionContext c = liveContext();
    EXPECT_EQ(find(SessionActionList::build(c), Case::control)->title(),
              QString::fromUtf8("Control here — session stays on Server"))
        << "the default place";
}

TEST(SessionActionList, LocalSessionsHaveNoHandOffOrShareRows)
{
    SessionActionContext c;
    c.local = true;
    // Targets and waiting kinds are both filled, so the hand-off row is missing because the
    // session is local and not for want of somewhere to go.
    c.handoffTargets = {CLIKind::codex()};
    c.handoffWaiting = {CLIKind::claude()};
    const QList<SessionActionItem> items = SessionActionList::build(c);
    EXPECT_FALSE(find(items, Case::handoff));
    EXPECT_FALSE(find(items, Case::shareLink));
}

TEST(SessionActionList, HandOffChildren)
{
    // Replaces the contents of the shared store before any display name is read. The store
    // outlives this test, so the bundled catalog stays published for whatever runs next in the
    // same process.
    HarnessCatalogStore::shared().publish(HarnessCatalogStore::bundled());
    // The expected names are asked for rather than spelled out, so a renamed harness in the
    // catalog doesn't break the test.
    const QString codexName = CLIKind::codex().displayName();
    const QString claudeName = CLIKind::claude().displayName();

    SessionActionContext c;
    // Waiting kinds alone: the row and its child exist, but nothing can be chosen yet.
    c.handoffWaiting = {CLIKind::claude()};
    c.handoffWaitingText = "waiting for sign-in";
    {
        const auto row = find(SessionActionList::build(c), Case::handoff);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isDisabled) << "no targets";
        ASSERT_EQ(row->children.size(), 1);
        const SessionActionItem& waiting = row->children[0];
        EXPECT_EQ(waiting.id(), SessionActionID::handoffWaiting(CLIKind::claude()));
        // The dash with a space on each side is the separator that SessionHeaderMenu::split looks
        // for, so this title can be parted into a name and a detail.
        EXPECT_EQ(waiting.title(), claudeName + QString::fromUtf8(" — waiting for sign-in"));
        EXPECT_TRUE(waiting.isDisabled);
        EXPECT_EQ(waiting.disabledReason, std::nullopt);
        EXPECT_EQ(waiting.systemImage(), QString());
    }
    // The last kind is made up to show the fallback name: "brand-new" becomes "Brand-new".
    c.handoffTargets = {CLIKind::codex(), CLIKind("tolvane"), CLIKind("brand-new")};
    {
        const auto row = find(SessionActionList::build(c), Case::handoff);
        EXPECT_FALSE(row->isDisabled);
        EXPECT_EQ(row->title(), "Hand off");
        EXPECT_EQ(row->systemImage(), "arrow.left.arrow.right");
        QStringList titles;
        for (const SessionActionItem& child : row->children) titles.append(child.title());
        // Targets come first in the order given and waiting kinds follow, so the waiting Claude
        // entry moves from index 0 to index 3.
        EXPECT_EQ(titles, (QStringList{codexName, CLIKind("tolvane").displayName(), "Brand-new",
                                       claudeName + QString::fromUtf8(" — waiting for sign-in")}));
        EXPECT_EQ(row->children[0].id(), SessionActionID::handoffTarget(CLIKind::codex()));
        EXPECT_FALSE(row->children[0].isDisabled);
        // One usable target enables the parent row, but the waiting child stays disabled.
        EXPECT_TRUE(row->children[3].isDisabled);
    }
    // The targets stay in place, so the disabled state below comes from this flag only.
    c.isHandingOff = true;
    {
        const auto row = find(SessionActionList::build(c), Case::handoff);
        EXPECT_EQ(row->title(), QString::fromUtf8("Handing off…"));
        EXPECT_EQ(row->systemImage(), "hourglass");
        EXPECT_TRUE(row->isDisabled) << "disabled while handing off even with targets";
        EXPECT_EQ(row->children.size(), 4) << "children stay attached";
    }
}

TEST(SessionActionList, ArchiveRestoreAndDelete)
{
    SessionActionContext c;
    // Being attached disables Archive but doesn't hide it, and no reason text comes with it.
    c.attached = true;
    {
        const auto archive = find(SessionActionList::build(c), Case::archive);
        ASSERT_TRUE(archive);
        EXPECT_TRUE(archive->isDisabled);
        EXPECT_EQ(archive->disabledReason, std::nullopt);
    }
    c.isArchived = true;
    {
        const QList<SessionActionItem> items = SessionActionList::build(c);
        // Archive and Restore exclude each other; the archived flag swaps one for the other.
        EXPECT_FALSE(find(items, Case::archive));
        const auto restore = find(items, Case::restore);
        ASSERT_TRUE(restore);
        EXPECT_EQ(restore->title(), "Restore");
        EXPECT_EQ(restore->systemImage(), "arrow.uturn.backward");
        EXPECT_FALSE(restore->isDisabled) << "restore is enabled even when attached";
    }
    // The attached and archived flags are still set from above, so the rows below are checked on
    // top of them.
    c.deleteReason = QString("No adapter.");
    c.renameReason = QString("No rename.");
    c.renameTitle = "Rename session";
    c.hasWorkerCleanup = true;
    c.hasParent = true;
    const QList<SessionActionItem> items = SessionActionList::build(c);
    const auto del = find(items, Case::deleteSession);
    EXPECT_TRUE(del->isDisabled);
    // A delete reason disables the row and also serves as its detail line, while the destructive
    // role is kept.
    EXPECT_EQ(del->detailLine(), QString("No adapter."));
    EXPECT_EQ(del->role, ActionRole::destructive);
    const auto rename = find(items, Case::rename);
    EXPECT_EQ(rename->title(), "Rename session");
    // The title and the reason are separate facts: the new title shows although the reason has
    // disabled the row.
    EXPECT_TRUE(rename->isDisabled);
    EXPECT_EQ(find(items, Case::cleanUpAgents)->title(), QString::fromUtf8("Clean up agents…"));
    EXPECT_EQ(find(items, Case::openParent)->systemImage(), "arrow.up.left.circle");
}

TEST(SessionActionList, EveryBuiltTopLevelRowFollowsTheCanonicalOrder)
{
    const QList<SessionActionID>& order = SessionActionList::canonicalOrder();
    // A row added to the builder needs a place in this order too, and then this count has to
    // change.
    ASSERT_EQ(order.size(), 27);
    // A few mixes of facts; each list must be a subsequence of the canonical order.
    for (int mask = 0; mask < 64; ++mask) {
        SessionActionContext c;
        c.live = mask & 1;
        // The pin flag and both move flags share a bit, since the move rows only appear for pinned
        // sessions.
        c.isPinned = c.canMoveUp = c.canMoveDown = mask & 2;
        c.isArchived = mask & 4;
        c.local = mask & 8;
        c.resumable = c.canStartLiveTask = mask & 16;
        c.permitsReadOnlyView = c.permitsRuntimeKill = c.opensAsConversation = c.permitsRemoteControl = mask & 32;
        // From here on the facts are the same in each pass, so that these optional rows take part
        // wherever the varying flags let them.
        c.resumeChoice = ResumeOnRestartMenuChoice::turnOff;
        c.rudezRow = SessionRudezRowInfo{"RUDEZ: None", std::nullopt};
        c.hasParent = c.hasWorkerCleanup = true;
        c.restartUpdateTitle = QString("u");
        c.continuityRestartNow = c.continuityCancelQueue = true;
        c.continuityAuto = true;
        qsizetype at = 0;
        for (const SessionActionItem& item : SessionActionList::build(c)) {
            // The search starts behind the previous hit. If one row is found at 3, the next is
            // looked for from 4 on, so a row that is out of order or repeated gives -1 and fails
            // the check below.
            const qsizetype found = order.indexOf(item.id(), at);
            ASSERT_GE(found, at) << mask << " " << item.id().debugName().toStdString();
            at = found + 1;
        }
    }
}

// ---- Header menu -----------------------------------------------------------------

TEST(SessionHeaderMenu, Extras)
{
    // No extra appears by default, including the two toggles, which are unset and not false.
    EXPECT_TRUE(SessionHeaderMenu::extras(SessionHeaderMenuContext()).isEmpty());

    SessionHeaderMenuContext c;
    c.canSelectMessages = true;
    // The terminal flag suppresses select messages even though selecting is allowed.
    c.inTerminal = true;
    EXPECT_TRUE(SessionHeaderMenu::extras(c).isEmpty()) << "no select messages in a terminal, no history";
    c.hasHistory = true;
    EXPECT_EQ(ids(SessionHeaderMenu::extras(c)), names({"readHistory"}));
    // Outside a terminal the choice flips: select messages appears and read history goes, although
    // the session still has its history.
    c.inTerminal = false;
    EXPECT_EQ(ids(SessionHeaderMenu::extras(c)), names({"selectMessages"}));

    // One flag for each of two unrelated rows: canStop brings Stop turn, isOpenCode brings the
    // OpenCode controls.
    c.canStop = c.isOpenCode = true;
    c.showHelperTraffic = false;
    c.showToolSteps = true;
    const QList<SessionActionItem> all = SessionHeaderMenu::extras(c);
    EXPECT_EQ(ids(all), names({"selectMessages", "stopTurn", "openCodeControls", "showHelperTraffic", "showToolSteps"}));
    EXPECT_EQ(all[0].systemImage(), "checklist");
    EXPECT_EQ(all[1].title(), "Stop turn");
    EXPECT_EQ(all[1].systemImage(), "stop.fill");
    EXPECT_EQ(all[2].systemImage(), "slider.horizontal.3");
    EXPECT_EQ(all[3].title(), "Show helper traffic");
    EXPECT_EQ(all[3].isOn, false) << "a false toggle still shows its row";
    EXPECT_EQ(all[4].isOn, true);
    EXPECT_EQ(all[4].systemImage(), "list.bullet");
}

TEST(SessionHeaderMenu, ArrangeTheDefaultListIntoFourSections)
{
    const auto sections = SessionHeaderMenu::arrange(SessionActionList::build(SessionActionContext()), {});
    // Nine rows go in and eight come out, because open has no section here. Empty sections are
    // left out, which is why this gives four and the fuller list in the next test five.
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(ids(sections[0]), names({"rename", "pin", "changeType"}));
    EXPECT_EQ(ids(sections[1]), names({"handoff", "shareLink"}));
    EXPECT_EQ(ids(sections[2]), names({"archive", "delete"}));
    EXPECT_EQ(ids(sections[3]), names({"copyID"}));
}

TEST(SessionHeaderMenu, ArrangeUsesSectionOrderAndTheFirstItemOfEachIdentifier)
{
    SessionActionContext c = liveContext();
    // In the plain action list the parent row is not first; the check on the first section shows
    // that the sections impose an order of their own.
    c.hasParent = true;
    SessionHeaderMenuContext h;
    h.canStop = true;
    h.showToolSteps = false;
    const auto sections = SessionHeaderMenu::arrange(SessionActionList::build(c), SessionHeaderMenu::extras(h));
    ASSERT_EQ(sections.size(), 5);
    EXPECT_EQ(ids(sections[0]), names({"openParent", "rename", "pin", "changeType"})) << "open parent first in the header";
    EXPECT_EQ(ids(sections[1]), names({"control", "handoff", "shareLink"}));
    // Rows from both inputs mix: stopTurn comes from the extras yet stands before restart, which
    // comes from the action list.
    EXPECT_EQ(ids(sections[2]), names({"stopTurn", "restart", "archive", "delete"}));
    EXPECT_EQ(ids(sections[3]), names({"copyID"}));
    // The toggles form a last section of their own, here with a single row since the other one is
    // unset.
    EXPECT_EQ(ids(sections[4]), names({"showToolSteps"}));

    const SessionActionItem first(Case::copyID, "first", "");
    const SessionActionItem second(Case::copyID, "second", "");
    const SessionActionItem open(Case::open, "Open", "");
    // The two inputs share an identifier. The action list is taken before the extras, so its item
    // is kept and the later one dropped.
    const auto dup = SessionHeaderMenu::arrange({first, open}, {second});
    ASSERT_EQ(dup.size(), 1) << "open belongs to no section";
    ASSERT_EQ(dup[0].size(), 1);
    EXPECT_EQ(dup[0][0].title(), "first");
}

TEST(SessionHeaderMenu, SplitAtTheFirstSeparator)
{
    using P = std::pair<QString, std::optional<QString>>;
    // No separator means the whole text is the first part and the second is an empty optional.
    EXPECT_EQ(SessionHeaderMenu::split("Hand off"), P("Hand off", std::nullopt));
    EXPECT_EQ(SessionHeaderMenu::split(QString::fromUtf8("Control here — session stays on Server")),
              P("Control here", QString("session stays on Server")));
    // Only the first separator counts; a later one stays in the second part as it is.
    EXPECT_EQ(SessionHeaderMenu::split(QString::fromUtf8("A — B — C")), P("A", QString::fromUtf8("B — C")));
    // The spaces are part of the separator, so a bare dash between letters does not split.
    EXPECT_EQ(SessionHeaderMenu::split(QString::fromUtf8("A—B")), P(QString::fromUtf8("A—B"), std::nullopt));
    // The separator on its own gives two empty strings. The second part is present but empty,
    // unlike the missing one in the other cases.
    EXPECT_EQ(SessionHeaderMenu::split(QString::fromUtf8(" — ")), P(QString(), QString()));
    EXPECT_EQ(SessionHeaderMenu::split(QString::fromUtf8("A - B")), P("A - B", std::nullopt)) << "a hyphen is no separator";
}

TEST(SessionActionMenuSizing, RowHeightForTheSpace)
{
    QList<SessionActionItem> five;
    for (int i = 0; i < 5; ++i) five.append(SessionActionItem(Case::copyID, "x", ""));
    // One detail line adds 18 to the height whatever the row height is, as the next checks show.
    five[2].subtitle = "detail";
    EXPECT_EQ(SessionActionMenuSizing::contentHeight(five, 48), 5 * 48 + 18);
    // 5 * 48 is 240, plus 18 for the detail line is 258, plus a fixed 64 around the rows is 322.
    EXPECT_EQ(SessionActionMenuSizing::totalHeight(five, 48), 322);
    EXPECT_EQ(SessionActionMenuSizing::totalHeight(five, 44), 302);
    // Height 48 would need 322 and doesn't fit into 320; the next step, 44, needs 5 * 44 + 18 + 64
    // = 302 and does.
    EXPECT_EQ(SessionActionMenuSizing::rowHeight(five, 320), 44);
    EXPECT_EQ(SessionActionMenuSizing::rowHeight(five, 322), 48) << "an equal total fits";

    QList<SessionActionItem> twelve;
    for (int i = 0; i < 12; ++i) twelve.append(SessionActionItem(Case::copyID, "x", ""));
    // 36 is the floor: it is returned although twelve rows would still need 12 * 36 + 64 = 496.
    EXPECT_EQ(SessionActionMenuSizing::rowHeight(twelve, 300), 36) << "nothing fits";
    // The space is exactly what height 40 needs, 544. Height 44 would need 12 * 44 + 64 = 592.
    EXPECT_EQ(SessionActionMenuSizing::rowHeight(twelve, 12 * 40 + 64), 40);

    EXPECT_EQ(SessionActionMenuSizing::contentHeight({}, 48), 0);
    // An empty menu still takes the fixed 64.
    EXPECT_EQ(SessionActionMenuSizing::totalHeight({}, 48), 64);
    EXPECT_EQ(SessionActionMenuSizing::rowHeight({}, 64), 48);
    // One less than the fixed 64, so no height fits even without rows and the floor is used again.
    EXPECT_EQ(SessionActionMenuSizing::rowHeight({}, 63), 36);

    // Children do not count.
    SessionActionItem parent(Case::handoff, "Hand off", "", ActionRole::normal, std::nullopt, false, std::nullopt,
                             {SessionActionItem(Case::copyID, "a", ""), SessionActionItem(Case::copyID, "b", "")});
    // The answer is one row of 48, not the 144 that the parent and its two children would take
    // together.
    EXPECT_EQ(SessionActionMenuSizing::contentHeight({parent}, 48), 48);
}
