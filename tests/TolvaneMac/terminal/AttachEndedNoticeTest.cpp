// The attach-ended notice on its own: what an unexpected end records, where
// and how long the notice shows.
#include "TolvaneMac/terminal/AttachEndedNotice.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

// Checks how an ended attach becomes a notice. AttachEndedNotice::record writes a text and a
// session name to the store, unless the end was announced as a fleet kill. A notice built on the
// host shows that text while the tab of the same session is selected. The first test reads the
// store alone; the second drives tab selection and the manual clock against the label.
class AttachEndedNoticeTest : public test::WindowFeatureTest {};

TEST_F(AttachEndedNoticeTest, AnUnexpectedEndNamesTheSessionByItsTitleAndAFleetKillsEndRecordsNothing)
{
    // The three sessions cover a title, an empty title and no title argument.
    listTmux({tmuxSession("claude", "t1", QString("build server")), tmuxSession("claude", "t2", QString()),
              tmuxSession("claude", "t3")});
    TmuxStore& store = app->store();
    struct Case {
        QString name;
        std::optional<int> exitCode;
        bool expected;
        std::optional<std::string> error;
    };
    // "claude-gone" is not listed, so its bare name is used. The last row repeats the titled t1
    // with a nonzero exit code, so only the announced kill can account for the missing error.
    const QList<Case> cases{
        {"claude-t1", 7, false, "Attach ended (exit 7) \u2014 build server"},
        {"claude-t2", 7, false, "Attach ended (exit 7) \u2014 claude-t2"}, // an empty title is no title
        {"claude-t3", 7, false, "Attach ended (exit 7) \u2014 claude-t3"},
        {"claude-gone", 7, false, "Attach ended (exit 7) \u2014 claude-gone"},
        {"claude-t1", 1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Clears the previous row's error; otherwise the last row would still find the one from
        // "claude-gone".
        store.setAttachError(std::nullopt, std::nullopt);
        if (c.expected) store.expectExitAfterFleetKill(c.name);
        AttachEndedNotice::record(store, c.name, c.exitCode);
        if (!c.error) {
            EXPECT_FALSE(store.attachError());
            continue;
        }
        ASSERT_TRUE(store.attachError());
        EXPECT_EQ(store.attachError()->toStdString(), *c.error);
        EXPECT_EQ(store.attachErrorSessionName(), c.name);
    }
}

TEST_F(AttachEndedNoticeTest, TheNoticeShowsOnItsSessionsSelectedTabForEightSeconds)
{
    listTmux({tmuxSession("claude", "t1", QString("build server"))});
    AttachEndedNotice notice(*app, *host);
    ASSERT_EQ(host->overlays.size(), 1);
    QLabel* label = notice.label();
    EXPECT_EQ(host->overlays[0], label);
    EXPECT_EQ(label->objectName(), "attach-ended-notice");
    EXPECT_TRUE(label->isHidden());
    // This tab carries no title, so "build server" in the label comes from the session listed
    // above.
    const SelectedTerminal tab = SelectedTerminal::local(tmuxSession("claude", "t1"));
    host->state->setSelected(tab);

    AttachEndedNotice::record(app->store(), "claude-t1", 7);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text().toStdString(), "\u26A1 Attach ended (exit 7) \u2014 build server");
    // Another tab hides it; the error stays for its own tab.
    host->state->setSelected(SelectedTerminal::viewOnly(SessionAccessTarget{MachineID("server"), CLIKind("claude"), "x", "X"}));
    EXPECT_TRUE(label->isHidden());
    host->state->setSelected(tab);
    EXPECT_FALSE(label->isHidden());

    // A second end restarts the 8 seconds.
    clock.advance(5000);
    AttachEndedNotice::record(app->store(), "claude-t1", 9);
    // This is one millisecond before the second deadline and 5000 + 7999 = 12999 ms after the
    // first end. The notice is still up, so the first end's deadline no longer counts.
    clock.advance(AttachEndedNotice::attachNoticeMs - 1);
    EXPECT_TRUE(app->store().attachError());
    EXPECT_FALSE(label->isHidden());
    clock.advance(1);
    EXPECT_FALSE(app->store().attachError());
    EXPECT_TRUE(label->isHidden());

    // Another session's end shows nothing over this tab.
    AttachEndedNotice::record(app->store(), "claude-other", 1);
    EXPECT_TRUE(app->store().attachError());
    EXPECT_TRUE(label->isHidden());
}

} // namespace
} // namespace tolvane
