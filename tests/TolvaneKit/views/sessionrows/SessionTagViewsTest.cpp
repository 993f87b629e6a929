// Tag chips, the tag editor, the clean-up control and the quick tag actions
// over a tags store fed by the stand-in server's demo tags; the delete menu
// item over machine lists with and without a delete adapter.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"
#include "TolvaneKit/views/sessionrows/SessionDeleteMenuAction.h"
#include "TolvaneKit/views/sessionrows/SessionTagChip.h"
#include "TolvaneKit/views/sessionrows/SessionTagChipRow.h"
#include "TolvaneKit/views/sessionrows/SessionTagCleanupControl.h"
#include "TolvaneKit/views/sessionrows/SessionTagEditor.h"
#include "TolvaneKit/views/sessionrows/SessionTagQuickActions.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/OrganizerDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/TolvaneKit/views/sessionrows/ActionFlowsSnapshot.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Tests the tag widgets and menus against a store that has been filled from a simulated server,
// together with the delete entry of a session's menu. An action on a widget goes through the store
// as a request, and the widget then shows the store's new tags or its error. The tests therefore
// check the busy state right after the action, wait for it to end, and then compare the widget
// with what the server received. Chips and the delete entry need no server and are built from
// plain values.
SessionTag tag(const char* name, bool system = false, const char* color = "blue")
{
    SessionTag t;
    t.name = QString::fromUtf8(name);
    t.system = system;
    t.color = QString::fromUtf8(color);
    return t;
}

TEST(SessionTagChip, ColoursLooksAndRemoveButtons)
{
    EXPECT_EQ(SessionTagChip::color("blue"), QColor::fromRgbF(0.231f, 0.510f, 0.965f));
    EXPECT_EQ(SessionTagChip::color("teal"), QColor::fromRgbF(0.078f, 0.722f, 0.651f));
    const QColor slate = QColor::fromRgbF(0.580f, 0.639f, 0.722f);
    // Matching is exact: "Blue" with a capital, an empty name and an unknown one all get the slate
    // colour instead of failing.
    for (const char* grey : {"slate", "Blue", "", "purple"}) EXPECT_EQ(SessionTagChip::color(grey), slate) << grey;

    int removed = 0;
    SessionTagChip system(tag("orchestrator", true, "violet"), [&] { ++removed; });
    // A system tag offers no removal even though a callback was given, since the user doesn't own
    // it.
    EXPECT_EQ(system.removeButton(), nullptr);
    EXPECT_EQ(system.accessibleName(), QStringLiteral("orchestrator (automatic tag)"));
    // The two kinds are told apart by shape as well as colour: a system tag is an outline (fill 0,
    // border 0.9), an owner tag a tint (fill 0.18, border 0).
    EXPECT_EQ(system.fillOpacity(), 0);
    EXPECT_DOUBLE_EQ(system.borderOpacity(), 0.9);

    SessionTagChip owner(tag("review"), [&] { ++removed; });
    ASSERT_NE(owner.removeButton(), nullptr);
    EXPECT_EQ(owner.removeButton()->accessibleName(), QStringLiteral("Remove tag review"));
    EXPECT_EQ(owner.accessibleName(), QStringLiteral("Tag review"));
    EXPECT_DOUBLE_EQ(owner.fillOpacity(), 0.18);
    EXPECT_EQ(owner.borderOpacity(), 0);
    SessionTagChip bare(tag("review"), nullptr);
    // Without a callback an owner tag has no button either, so both conditions are needed for one
    // to appear.
    EXPECT_EQ(bare.removeButton(), nullptr);

    // A row hands each × its own tag.
    QList<QString> removedNames;
    // Mixes owner and system tags, and has an '&' in one name, which must reach the callback
    // unchanged.
    SessionTagChipRow row({tag("a"), tag("b", true), tag("c & d", false, "rose")},
                          [&](const SessionTag& t) { removedNames.append(t.name); });
    ASSERT_EQ(row.chips().size(), 3);
    // The system chip keeps its place in the row, so chip indexes match tag indexes.
    EXPECT_EQ(row.chips().at(1)->removeButton(), nullptr);
    row.show();
    QTest::mouseClick(row.chips().at(2)->removeButton(), Qt::LeftButton);
    EXPECT_EQ(removedNames, QList<QString>{QStringLiteral("c & d")});
    test::actionFlowsSnapshot(&row, QStringLiteral("tag-chips"));

    SessionTagChipRow empty({}, nullptr);
    EXPECT_TRUE(empty.chips().isEmpty());
    // An empty row must take no width; either a size hint of zero or less or a maximum width of 0
    // satisfies this.
    EXPECT_EQ(empty.sizeHint().width() <= 0 || empty.maximumWidth() == 0, true);
}

// Gives each test a store that has already read the demo tags, so editors and menus have their
// tags at construction.
class SessionTagViewsTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The handler wrapper returns its argument, so the demo routes are installed as they are.
        homesim::installOrganizerDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        store = std::make_unique<SessionTagsStore>(APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false),
                                                   &session);
        // Runs the first read to its end; without it the tests would begin with an empty store.
        test::runTask(store->refresh());
        // A fatal failure in SetUp keeps the test body from running on a store that has no data.
        ASSERT_FALSE(store->error());
    }

    static SessionTagIdentity identity(const char* machine, const char* cli, const char* id)
    {
        SessionTagIdentity s;
        s.machine = machine;
        s.cli = cli;
        s.id = id;
        return s;
    }

    URLSession session;
    // Declared after the session it points to, so it is destroyed first.
    std::unique_ptr<SessionTagsStore> store;
};

TEST_F(SessionTagViewsTest, EditorAddsTrimmedLowerCaseNamesAndCountsOwnerTagsOnly)
{
    const SessionTagIdentity orchestrator = identity("server", "claude", "orch-7d41c2a9b3e5");
    SessionTagEditor editor(store.get(), orchestrator, QStringLiteral("Release 2.4 orchestration"));
    editor.resize(420, 260);
    editor.show();
    ASSERT_NE(editor.chipRow(), nullptr);
    EXPECT_EQ(editor.chipRow()->chips().size(), 2);
    // There are two chips but the text counts one: the automatic tag doesn't use up any of the
    // five places.
    EXPECT_TRUE(editor.helpLabel()->text().startsWith(QStringLiteral("1 of 5 tags.")));
    EXPECT_FALSE(editor.addButton()->isEnabled());

    editor.field()->setText(QStringLiteral("   "));
    EXPECT_FALSE(editor.addButton()->isEnabled());
    // Return starts the add without the button, so it needs its own check that blank text is
    // refused.
    QTest::keyClick(editor.field(), Qt::Key_Return);
    EXPECT_FALSE(editor.working());

    editor.field()->setText(QStringLiteral("  Review \n"));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    QTest::mouseClick(editor.addButton(), Qt::LeftButton);
    // Set within the click, which also turns Add off, so a second click can't send the same tag
    // again.
    EXPECT_TRUE(editor.working());
    EXPECT_FALSE(editor.addButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !editor.working(); }));
    const QJsonObject sent = server().requestsTo("/api/home/session-tags").last().json().toObject();
    // "  Review \n" is sent trimmed and in lower case, so spellings that differ only in this way
    // become one tag.
    EXPECT_EQ(sent.value("tag").toString(), QStringLiteral("review"));
    // The field is cleared after a success, in contrast to the refusal below, which keeps the text
    // for correction.
    EXPECT_TRUE(editor.field()->text().isEmpty());
    EXPECT_EQ(editor.chipRow()->chips().size(), 3);
    // The new owner tag raises both numbers by one: chips from 2 to 3, the count from 1 to 2.
    EXPECT_TRUE(editor.helpLabel()->text().startsWith(QStringLiteral("2 of 5 tags.")));
    test::actionFlowsSnapshot(&editor, QStringLiteral("tag-editor"));

    // A refusal keeps the name and shows the store's text; the next success hides it.
    server().script("POST", "/api/home/session-tags",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Tag names are at most 24 characters."}}, 400));
    // Longer than the limit named in the answer, yet the editor sends it: the refusal comes from
    // the server.
    editor.field()->setText(QStringLiteral("a-name-that-is-far-too-long-for-a-tag"));
    // Called directly, so this path doesn't depend on the button or the Return key.
    editor.add();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.working(); }));
    ASSERT_TRUE(editor.error());
    EXPECT_TRUE(editor.error()->contains(QStringLiteral("24 characters")));
    EXPECT_FALSE(editor.errorLabel()->isHidden());
    EXPECT_EQ(editor.field()->text(), QStringLiteral("a-name-that-is-far-too-long-for-a-tag"));
    test::actionFlowsSnapshot(&editor, QStringLiteral("tag-editor-error"));
    // The last chip has to be an owner tag, as a system chip has no button to click. Removing it
    // takes the row from 3 chips back to 2.
    QTest::mouseClick(editor.chipRow()->chips().last()->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !editor.working(); }));
    EXPECT_FALSE(editor.error());
    EXPECT_EQ(editor.chipRow()->chips().size(), 2);
}

TEST_F(SessionTagViewsTest, EditorWithoutTagsAndAtTheLimit)
{
    SessionTagEditor none(store.get(), identity("server", "codex", "s-logrotate"), QStringLiteral("Add rate limits"));
    // With no tags there is no row at all but a label in its place, so callers must expect a null
    // chipRow().
    EXPECT_EQ(none.chipRow(), nullptr);
    ASSERT_NE(none.emptyLabel(), nullptr);
    EXPECT_EQ(none.emptyLabel()->text(), QStringLiteral("No tags yet."));
    EXPECT_TRUE(none.helpLabel()->text().startsWith(QStringLiteral("0 of 5 tags.")));

    const SessionTagIdentity target = identity("server", "codex", "s-logrotate");
    // Added through the store and not through the editor, one after another. An empty result means
    // no error.
    for (const char* name : {"a", "b", "c", "d", "e"}) EXPECT_FALSE(test::runTask(store->add(name, target)));
    // The editor was built before these tags existed, so this shows that it follows changes made
    // elsewhere in the store.
    EXPECT_TRUE(none.helpLabel()->text().startsWith(QStringLiteral("5 of 5 tags.")));
    none.field()->setText(QStringLiteral("six"));
    // The name itself is fine; Add is off because five of five places are taken.
    EXPECT_FALSE(none.addButton()->isEnabled());
}

// Follows the control through its two steps, first a dry run that offers a preview, then the real
// clean-up, and on to the empty and failed cases.
TEST_F(SessionTagViewsTest, CleanupDryRunThenApply)
{
    const SessionTagIdentity orchestrator = identity("server", "claude", "orch-7d41c2a9b3e5");
    SessionTagCleanupControl control(store.get(), SessionTagCleanupTarget::parent(orchestrator), QStringLiteral("4 workers"),
                                     QStringLiteral("Clean up"));
    control.resize(380, 120);
    control.show();
    QTest::mouseClick(control.startButton(), Qt::LeftButton);
    // The busy state begins within the click and turns the button off, so two dry runs can't
    // overlap.
    EXPECT_TRUE(control.working());
    EXPECT_FALSE(control.startButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !control.working(); }));
    ASSERT_TRUE(control.preview());
    // The first request must carry dryRun: true; otherwise a mere look at the preview would
    // already clean up.
    EXPECT_TRUE(server().requestsTo("/api/home/session-tags").last().json().toObject().value("dryRun").toBool());
    EXPECT_FALSE(control.applyButton()->isHidden());
    EXPECT_EQ(control.dismissButton()->text(), QStringLiteral("Cancel"));
    // Start stays off while a preview waits for an answer, though the request has ended.
    EXPECT_FALSE(control.startButton()->isEnabled());
    test::actionFlowsSnapshot(&control, QStringLiteral("cleanup-preview"));

    QTest::mouseClick(control.applyButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !control.working(); }));
    // Applying uses up the preview, so the same one can't be applied twice.
    EXPECT_FALSE(control.preview());
    EXPECT_FALSE(control.failed());
    // The demo answers with a note, which is shown instead of the count.
    EXPECT_EQ(control.message(), QStringLiteral("Released 1 finished worker."));
    // The real run leaves the field out instead of sending false.
    EXPECT_FALSE(server().requestsTo("/api/home/session-tags").last().json().toObject().contains("dryRun"));
    EXPECT_TRUE(control.startButton()->isEnabled());
    test::actionFlowsSnapshot(&control, QStringLiteral("cleanup-done"));

    // Nothing left: the sentence says so and only "OK" is offered.
    control.startDryRun();
    ASSERT_TRUE(test::waitUntil([&] { return !control.working(); }));
    ASSERT_TRUE(control.preview());
    // The sentence of the previous clean-up is gone once a new preview is shown.
    EXPECT_FALSE(control.message());
    EXPECT_TRUE(control.applyButton()->isHidden());
    EXPECT_EQ(control.dismissButton()->text(), QStringLiteral("OK"));
    QTest::mouseClick(control.dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(control.preview());
    // Dismissing ends the preview without a request and makes Start available again.
    EXPECT_TRUE(control.startButton()->isEnabled());

    // A failed dry run shows the failure line and no preview.
    server().script("POST", "/api/home/session-tags", homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Nope."}}, 500));
    // Opened before the dry run so that the failure line is caught.
    Log::Capture log;
    control.startDryRun();
    ASSERT_TRUE(test::waitUntil([&] { return !control.working(); }));
    EXPECT_FALSE(control.preview());
    EXPECT_TRUE(control.failed());
    // Checked as fatal because the next line reads the value.
    ASSERT_TRUE(control.message());
    EXPECT_TRUE(control.message()->startsWith(QStringLiteral("Clean up failed: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX session tag cleanup failed: ")));
    // Without a note the text falls back to the count, which is 0 in an empty result; with a note,
    // the note replaces it.
    EXPECT_EQ(SessionTagCleanupControl::doneText(SessionTagCleanupResult{}), QStringLiteral("Cleaned up 0."));
    SessionTagCleanupResult noted;
    noted.note = QStringLiteral("Released by the owner.");
    EXPECT_EQ(SessionTagCleanupControl::doneText(noted), QStringLiteral("Released by the owner."));
}

// Reduces a menu entry to the two things the table compares, with the generated equality used for
// whole lists.
struct MenuLine {
    QString text;
    bool enabled;
    bool operator==(const MenuLine&) const = default;
};

// Reads the entries in menu order, so comparing two lists checks their order and number too.
QList<MenuLine> linesOf(const QMenu* menu)
{
    QList<MenuLine> lines;
    for (const QAction* a : menu->actions()) lines.append({a->text(), a->isEnabled()});
    return lines;
}

TEST_F(SessionTagViewsTest, QuickActionsTable)
{
    // Rows: none, user master (w-2291 has "master"), system orchestrator.
    struct Case {
        // One row of the table: the session, the expected entry at the top level, and the expected
        // Tags submenu.
        SessionTagIdentity session;
        MenuLine master;
        QList<MenuLine> tags;
    };
    // A user's own "master" changes the top entry to "Master" and the submenu line to "Remove
    // master". An automatic orchestrator tag turns the top entry off, while the submenu still
    // offers "Master" to add.
    const QList<Case> cases{
        {identity("server", "codex", "s-logrotate"), {"Set as master", true},
         {{"Master", true}, {"Agent", true}, {"Temp", true}, {"Test", true}, {"Task", true}, {"Add tag\u2026", true}}},
        {identity("workstation", "codex", "w-2291"), {"Master", true},
         {{"Remove master", true}, {"Agent", true}, {"Temp", true}, {"Test", true}, {"Task", true}, {"Add tag\u2026", true}}},
        {identity("server", "claude", "orch-7d41c2a9b3e5"), {"Master", false},
         {{"Master", true}, {"Agent", true}, {"Temp", true}, {"Test", true}, {"Task", true}, {"Add tag\u2026", true}}},
    };
    for (const Case& c : cases) {
        // Names the session in a failure message, since all the rows share the same assertions.
        SCOPED_TRACE(c.session.rowKey().toStdString());
        // A new menu for each row, so entries of the previous one don't pile up.
        QMenu menu;
        const auto added = SessionTagQuickActions::add(&menu, store.get(), c.session, [] {}, [](const QString&) {});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((MenuLine{added.master->text(), added.master->isEnabled()}), c.master);
        EXPECT_EQ(added.tags->title(), QStringLiteral("Tags"));
        EXPECT_EQ(linesOf(added.tags), c.tags);
    }

    // Choosing "Set as master" adds "master"; a refusal reaches onError.
    QStringList errors;
    {
        // The menu lives only for this block and is gone before the answer arrives, as with a real
        // context menu, so the change must not depend on it.
        QMenu menu;
        const auto added = SessionTagQuickActions::add(&menu, store.get(), identity("server", "codex", "s-logrotate"), [] {},
                                                       [&](const QString& e) { errors.append(e); });
        added.master->trigger();
    }
    // The trigger returns nothing to wait for, so the store's tags for this session are polled
    // under their machine|cli|id key.
    ASSERT_TRUE(test::waitUntil([&] { return !store->tags("server|codex|s-logrotate").isEmpty(); }));
    EXPECT_EQ(store->tags("server|codex|s-logrotate").first().name, QStringLiteral("master"));
    server().script("POST", "/api/home/session-tags", homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "No."}}, 400));
    // Called without a menu; true asks for the tag to be added.
    SessionTagQuickActions::change(store.get(), identity("server", "codex", "s-logrotate"), "temp", true,
                                   [&](const QString& e) { errors.append(e); });
    // Relies on the earlier "master" change having reported no error, as any entry would end this
    // wait.
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Tag change failed: ")));
    // The refused "temp" must not remain in the store: "master" is still the sole tag.
    EXPECT_EQ(store->tags("server|codex|s-logrotate").size(), 1);
}

// Compares a session whose machine and CLI can delete with one whose CLI has no adapter. In the
// second case the entry stays in the menu, turned off and with its reason beside it.
TEST(SessionDeleteMenuAction, EnabledOrDisabledWithItsReason)
{
    MergedSession saved;
    saved.cli = CLIKind("claude");
    saved.sessionID = "s-1";
    saved.title = "A & B";
    saved.machine = MachineID("workstation");
    MachineRow row;
    row.id = MachineID("workstation");
    row.name = "Workstation";
    row.os = MachineOS::linux;
    MachineDirectory machines;
    // The directory holds machines by id, in order and as a published list; all three get the same
    // row so that they agree.
    machines.rows.insert(row.id, row);
    machines.order.append(row.id);
    machines.published.append(row);

    // Asked apart from the menu, so the enabled entry can be checked against the rule it depends
    // on.
    const std::optional<QString> reason = SessionRowCapabilities::deleteReason(saved, machines);
    int calls = 0;
    QMenu menu;
    const auto added = SessionDeleteMenuAction::add(&menu, saved, machines, [&](const MergedSession& s) {
        ++calls;
        EXPECT_EQ(s, saved);
    });
    EXPECT_EQ(added.deleteAction->text(), QStringLiteral("Delete\u2026"));
    ASSERT_FALSE(reason);
    EXPECT_TRUE(added.deleteAction->isEnabled());
    // An entry that can be used gets no reason line, so callers must expect null here.
    EXPECT_EQ(added.reasonAction, nullptr);
    added.deleteAction->trigger();
    EXPECT_EQ(calls, 1);

    // A CLI without a backup-first delete adapter keeps the entry, disabled, with its reason.
    MergedSession other = saved;
    // Starts as a copy of the accepted session; just the CLI and the machine differ.
    other.cli = CLIKind("no-such-cli");
    other.machine.reset();
    QMenu second;
    const auto refused = SessionDeleteMenuAction::add(&second, other, machines, [&](const MergedSession&) { ++calls; });
    ASSERT_NE(refused.reasonAction, nullptr);
    EXPECT_FALSE(refused.deleteAction->isEnabled());
    EXPECT_TRUE(refused.reasonAction->text().startsWith(QStringLiteral("No backup-first Delete adapter is available for ")));
    // Without a machine the session is judged as one of the home server.
    EXPECT_TRUE(refused.reasonAction->text().contains(QStringLiteral(" on Server.")));
    // The delete entry and its reason are the whole menu; the count of calls is still that of the
    // first session.
    EXPECT_EQ(second.actions().size(), 2);
    EXPECT_EQ(calls, 1);
}

} // namespace
