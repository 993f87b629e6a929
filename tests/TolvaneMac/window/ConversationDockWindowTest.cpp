// The conversation tab of the main window over the demo fleet, as the owner
// sees it: tool runs folded into activity chips (the last 10 steps and
// "Show all 11", only the trailing chip pulsing while the agent works; the
// header's "Show tool steps" is driven in ConversationTabFlows), the dock under the
// transcript with "Codex is working…", the live terminal strip ending the
// transcript (lines 19 to 30 of a 30-line screen) and three picked files, the
// second unreadable: two uploads, one notice line and one report.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "TolvaneKit/views/chat/ChatDockLayout.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/ConversationLiveActivity.h"
#include "TolvaneKit/views/chat/SessionChatActivityView.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/views/dictation/MicLevelMeter.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Runs the conversation view inside a shown main window, against a test server that records its
// requests. A test here calls `openRelease` first, which builds the context, app and window in
// that order, and then clicks or types into the widgets that the view's dock and surface hand out.
// Results are read back from the widgets, the store's state and the server's request log. Work
// that finishes later is awaited with `waitUntil`, while timed behaviour follows the fixture's
// clock. Preferences, the workspace registry and the attachment workspace are reached through
// shared objects, so both ends of a test reset them.
const SessionConversationTarget kReleaseChat{QStringLiteral("server"), QStringLiteral("codex"),
                                             QStringLiteral("7c2e9d40-release-24")};

class ConversationDockWindow : public test::AppShellTest {
protected:
    // The base comes first because the steps after it use what it sets up. The store factory must
    // be in place before a window opens, or the conversation's store would not run on the test
    // clock. A failed ASSERT here makes gtest skip the test body but still run `TearDown`.
    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The switch is a stored preference that opens chips in new windows, so a leftover value
        // would break the tests that expect a folded chip at first.
        Preferences().remove(QStringLiteral("chat.showToolSteps"));
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        // This workspace is looked up by target and not owned by the fixture, so files or an error
        // staged by another test could otherwise show up in this one's dock.
        SessionAttachmentWorkspace::retained(kReleaseChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kReleaseChat)->setError(std::nullopt);
    }
    void TearDown() override
    {
        // The window goes first, while the store its view uses and the app it was built from still
        // exist.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // The factory was made with a pointer to this fixture's clock. gtest builds a new fixture
        // for each test, so a factory left behind would point at a dead clock.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        Preferences().remove(QStringLiteral("chat.showToolSteps"));
        SessionAttachmentWorkspace::retained(kReleaseChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kReleaseChat)->setError(std::nullopt);
        AppShellTest::TearDown();
    }
    // A missing view or store is recorded as a failure, but the pointer is returned as it is,
    // possibly null. Callers therefore assert it before using it.
    MacSessionConversationView* openRelease()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // The machines are refreshed before the window is built, so the tab is chosen with the
        // fleet already loaded.
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        auto* view = test::selectChatTab(*window, kReleaseChat, QStringLiteral("Cut the 2.4 release"));
        EXPECT_TRUE(view && view->store());
        return view;
    }
    // Brings the row into view and lays it out before asking for its widget. The result is null
    // when the row can't be reached or its widget is not a chip. Fetch the chip again after
    // scrolling elsewhere instead of keeping the old pointer.
    ChatActivityGroupChip* chipFor(MacSessionConversationView* view, const QString& id)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        if (!scroll->scrollToRow(id, false)) return nullptr;
        scroll->layoutNow();
        return qobject_cast<ChatActivityGroupChip*>(scroll->widgetFor(id));
    }
    // Returns the full path inside the temporary directory. The `QFile` closes as it leaves scope,
    // so the bytes are on disk before the picker's path is read.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Saves a picture of the whole window beside the test program. `mkpath` also succeeds when the
    // folder is already there, and no expectation depends on the picture.
    void snapshot(const QString& name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
        window->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/" + name + ".png");
    }

    // The directory and what was written into it are deleted when the fixture is destroyed.
    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ConversationDockWindow, ToolRunsFoldIntoChipsAndTheDockShowsTheWorkingAgent)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    ChatTranscriptModel* rows = view->surface()->model();
    // Caught-up history alone is not enough: the rows are checked as well, because the tests below
    // look rows up by id straight away.
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory() && rows->indexOf("rl-p01") >= 0; }));
    // The eleven release steps are one chip row; its steps are no rows of their own.
    EXPECT_GE(rows->indexOf("rl-t01"), 0);
    // A chip row goes by the id of its first step, here `rl-t01`. `indexOf` gives a negative
    // number for an id without a row, and the three samples come from the start, middle and end of
    // the folded steps.
    for (const char* step : {"rl-t02", "rl-t06", "rl-t11"}) EXPECT_LT(rows->indexOf(step), 0) << step;

    ChatActivityGroupChip* run = chipFor(view, "rl-t01");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->isExpanded());
    // The click aims at the header because the chip grows downwards once open, and its centre
    // would then lie on a step.
    QTest::mouseClick(run, Qt::LeftButton, {}, run->headerRect().center());
    EXPECT_TRUE(run->isExpanded());
    const QStringList shown = run->shownStepIDs();
    ASSERT_EQ(shown.size(), 10);
    // Eleven steps less the ten shown leaves one hidden, so the list starts at the second step,
    // while the button's title counts the full eleven.
    EXPECT_EQ(shown.first(), "rl-t02");
    EXPECT_TRUE(run->showsShowAll());
    EXPECT_EQ(run->showAllTitle(), "Show all 11");
    // The transcript measured the opened chip again.
    view->surface()->scrollView()->layoutNow();
    // A row still holding its folded height would leave no room for the opened steps, so the
    // height must match what the chip asks for at its present width.
    EXPECT_EQ(view->surface()->scrollView()->rowHeight("rl-t01"), run->heightForWidth(run->width()));

    // The agent works: only the trailing chip is live and pulses.
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->liveStrip().isVisible; }));
    ChatActivityGroupChip* trailing = chipFor(view, "rl-p01");
    ASSERT_TRUE(trailing);
    EXPECT_TRUE(trailing->isPulsing());
    EXPECT_TRUE(trailing->headerText().startsWith("Working"));
    // Fetched again because `chipFor` has since scrolled the transcript to the trailing row.
    run = chipFor(view, "rl-t01");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->isPulsing());

    // The dock sits under the transcript's end: activity line, strip, composer.
    MacSessionConversationComposerDock* dock = view->dock();
    ASSERT_TRUE(test::waitUntil([&] { return dock->activityView()->indicator()->line().has_value(); }));
    EXPECT_EQ(dock->activityView()->indicator()->textLabel()->text(), "Codex is working\u2026");
    // The dock's bottom edge, in the view's coordinates, may end at most two pixels above the
    // view's own: in a view 800 high it must reach 798.
    EXPECT_GE(dock->mapTo(view, QPoint(0, 0)).y() + dock->height(), view->height() - 2);
    ASSERT_TRUE(dock->composerCard());
    EXPECT_TRUE(dock->composerCard()->isVisible());
    // The card carries the "+" menu and the microphone with its meter.
    auto* plus = dock->composerCard()->findChild<MacAttachmentSources*>();
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->symbol(), "plus");
    EXPECT_TRUE(plus->isVisible());
    auto* microphone = dock->composerCard()->findChild<ChatDictationButton*>();
    ASSERT_TRUE(microphone);
    EXPECT_TRUE(microphone->isVisible());
    EXPECT_TRUE(dock->composerCard()->findChild<MicLevelMeter*>());
    ConversationLiveActivity* live = view->liveActivity();
    ASSERT_TRUE(test::waitUntil([&] { return live->stripShown(); }));
    QTest::mouseClick(live->header(), Qt::LeftButton);
    const QStringList screen = live->screenText().split('\n');
    ASSERT_EQ(screen.size(), 12);
    EXPECT_EQ(screen.first(), "publish: line 19");
    EXPECT_EQ(screen.last(), "publish: line 30");
    // The inset keeps the last rows clear of the dock, with 12 pixels of overlap allowed: a dock
    // 150 high needs an inset of at least 138.
    EXPECT_GE(view->dockLayout()->inset(), dock->height() - 12);
    // The chip lookups left the transcript scrolled up, so it returns to its end before the
    // picture is taken.
    view->surface()->scrollView()->jumpToLatest();
    view->surface()->scrollView()->layoutNow();
    snapshot("conversation-dock-working");
}

TEST_F(ConversationDockWindow, ThreePickedFilesWithAnUnreadableOneInTheMainWindow)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    MacSessionConversationComposerDock* dock = view->dock();
    // `gone.bin` is named but not created, so it can't be read. It stands in the middle to show
    // that a failure does not stop the file after it.
    fake.filePicker->nextOpen = {writeFile("notes.txt", "notes\n"), files.filePath("gone.bin"),
                                 writeFile("sums.txt", "abc\n")};
    // Counts over the server's whole log so far, so an unchanged number later proves that nothing
    // more was sent.
    const auto uploads = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/home/chat/attachment")))
            if (r.method == "POST") ++n;
        return n;
    };
    // The log route can carry other entries, hence the filter on `kind`.
    const auto reports = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/app-log")))
            if (QJsonDocument::fromJson(r.body).object().value("kind").toString() == "attachment_error") ++n;
        return n;
    };
    view->findChild<MacAttachmentSources*>()->performEntry(AttachmentSourceEntry::Kind::files);
    // Uploads and the report travel separately, so both are awaited before the counts are
    // compared.
    ASSERT_TRUE(test::waitUntil([&] { return dock->workspace()->attachments().size() == 2 && reports() == 1; }));
    EXPECT_EQ(uploads(), 2);
    ASSERT_TRUE(dock->workspace()->error());
    // The error is a single text. Counting its opening words catches a second notice joined onto
    // the first.
    EXPECT_EQ(dock->workspace()->error()->count("Attachment was not added: "), 1);
    EXPECT_TRUE(dock->failureLine()->isVisible());
    QTest::qWait(200);
    snapshot("conversation-dock-attachments");
    // A cancelled pick posts nothing.
    fake.filePicker->nextOpen.clear();
    view->findChild<MacAttachmentSources*>()->performEntry(AttachmentSourceEntry::Kind::files);
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // upload time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(uploads(), 2);
    EXPECT_EQ(reports(), 1);
}

TEST_F(ConversationDockWindow, ThePlusButtonOpensTheSourcesPanel)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->symbol(), "plus");
    EXPECT_EQ(plus->accessibleName(), "Add");
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(plus->popover());
    // The panel has to be on screen before its field can take keyboard focus, which the checks and
    // typing below depend on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plus->popover()));
    ComposerPlusMenu* panel = plus->plusMenu();
    ASSERT_TRUE(panel);
    QLineEdit* field = panel->grid()->searchBar()->field();
    EXPECT_EQ(field->placeholderText(), "Filter add menu");
    EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    // Reads through `panel`, so it may be called only while that panel is open.
    const auto tiles = [&] {
        QStringList out;
        for (ComposerPlusTileButton* t : panel->visibleTiles())
            if (t->isVisible()) out.append(t->tile().title);
        return out;
    };
    EXPECT_EQ(tiles(), (QStringList{"Photos", "Files", "Camera", "Google Drive"}));
    EXPECT_TRUE(panel->skillsRow()->isVisible());
    EXPECT_TRUE(panel->showsDivider());
    QTest::qWait(50);
    plus->popover()->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/attach-plus-panel-window.png");

    QTest::keyClicks(field, "slash");
    EXPECT_EQ(tiles(), QStringList{});
    EXPECT_TRUE(panel->skillsRow()->isVisible());
    // The divider parts the tiles from the skills row, so it goes when no tile is left above.
    EXPECT_FALSE(panel->showsDivider());
    EXPECT_TRUE(panel->skillsRow()->isHighlighted());

    // "cloud" is one of Google Drive's search words.
    field->selectAll();
    QTest::keyClicks(field, "cloud");
    EXPECT_EQ(tiles(), QStringList{"Google Drive"});
    // Selecting first makes the typing replace the old query; otherwise the field would hold
    // "cloudqqq".
    field->selectAll();
    QTest::keyClicks(field, "qqq");
    EXPECT_EQ(panel->query(), "qqq");
    EXPECT_TRUE(panel->grid()->noMatchesView()->isVisible());
    EXPECT_EQ(panel->grid()->noMatchesView()->messageLabel()->text(), "No matches");
    EXPECT_FALSE(panel->skillsRow()->isVisible());

    // Escape empties the query, then closes the panel; the button opens a fresh one.
    QPointer<QLineEdit> escaping(field);
    // Two presses should do, one to empty and one to close, and the third is spare. The guarded
    // pointer and the popover check end the loop once the panel has gone.
    for (int i = 0; i < 3 && escaping && plus->popover(); ++i) QTest::keyClick(escaping, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !plus->popover(); }));
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(plus->plusMenu());
    EXPECT_EQ(plus->plusMenu()->query(), QString());

    // Camera on this computer: no device, the failure row says so and nothing loads.
    QApplication::setActiveWindow(window.get());
    // The menu is asked for anew because the earlier panel has closed.
    ComposerPlusTileButton* camera = plus->plusMenu()->tileButton("camera");
    ASSERT_TRUE(camera);
    QTest::mouseClick(camera, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->dock()->failureLine()->isVisible(); }));
    EXPECT_TRUE(view->dock()->failureLine()->text().contains(
        "No camera is available. Connect a camera or choose Photos or Files."))
        << view->dock()->failureLine()->text().toStdString();
    EXPECT_FALSE(plus->popover());
    // After the failure the button is neither busy nor disabled, so another source can be chosen.
    EXPECT_FALSE(plus->isLoading());
    EXPECT_TRUE(plus->isEnabled());
}

TEST_F(ConversationDockWindow, TheMicrophoneWalksThroughTheStandInsFailure)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    auto* microphone = view->dock()->composerCard()->findChild<ChatDictationButton*>();
    auto* engine = view->findChild<StandInDictationEngine*>();
    ASSERT_TRUE(microphone && engine);
    EXPECT_EQ(microphone->accessibleName(), "Start dictation");
    QTest::mouseClick(microphone, Qt::LeftButton);
    // Read without waiting: the click itself changes the name and disables the button, which
    // blocks a second start while the first is pending.
    EXPECT_EQ(microphone->accessibleName(), "Starting dictation");
    EXPECT_FALSE(microphone->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return engine->errorMessage().has_value(); }));
    EXPECT_EQ(*engine->errorMessage(), StandInDictationEngine::unavailableMessage);
    EXPECT_EQ(microphone->accessibleName(), "Start dictation");
    EXPECT_TRUE(microphone->isEnabled());
    EXPECT_FALSE(microphone->isPulsing());
}

TEST_F(ConversationDockWindow, ReduceMotionReachesTheMicrophoneAndTheMeter)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    auto* microphone = view->dock()->composerCard()->findChild<ChatDictationButton*>();
    auto* meter = view->dock()->composerCard()->findChild<MicLevelMeter*>();
    ASSERT_TRUE(microphone && meter);
    // The button stands before the meter.
    EXPECT_LT(microphone->mapTo(view, QPoint(0, 0)).x(), meter->mapTo(view, QPoint(0, 0)).x());
    EXPECT_FALSE(meter->reduceMotion());
    context->platform().reduceMotion->setEnabled(true);
    // Read straight after the change, so the setting has to reach the open widgets at once and not
    // just those created later.
    EXPECT_TRUE(meter->reduceMotion());
    EXPECT_TRUE(microphone->reduceMotion());
    context->platform().reduceMotion->setEnabled(false);
    EXPECT_FALSE(meter->reduceMotion());
    EXPECT_FALSE(microphone->reduceMotion());
}

// Opening a chip of the conversation turns its chevron over 0.15 s on the
// window's clock, in the transcript as the owner clicks it.
TEST_F(ConversationDockWindow, AChipOpenedInTheTranscriptTurnsItsChevronEased)
{
    MacSessionConversationView* view = openRelease();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory() && view->surface()->model()->indexOf("rl-t01") >= 0; }));
    ChatActivityGroupChip* run = chipFor(view, "rl-t01");
    ASSERT_TRUE(run);
    EXPECT_DOUBLE_EQ(run->chevronAngle(), 0);
    QTest::mouseClick(run, Qt::LeftButton, {}, run->headerRect().center());
    run = chipFor(view, "rl-t01");
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->isExpanded());
    // The clock has not moved since the click, so the angle must still be near zero.
    EXPECT_LT(run->chevronAngle(), 1) << "the turn starts where the chevron stood";
    clock.advance(75);
    // 75 of 150 ms is half the turn's time, and an ease that is even at both ends gives half of 90
    // degrees there. The next 75 ms complete it exactly.
    EXPECT_NEAR(run->chevronAngle(), 45, 0.5);
    clock.advance(75);
    EXPECT_DOUBLE_EQ(run->chevronAngle(), 90);
}

} // namespace
} // namespace tolvane
