// The Settings window through the main window against the demo fleet:
// Ctrl+, and the tray open the sections face; the footer's "Account and
// devices" opens its tab; a link posted while the window is open applies at
// once and lights its setting for 2 s on the manual clock; unknown tabs and
// other links change nothing; the restart settings save "reopenWindowDays"
// (never before the load; a failing save shows its text and keeps the edit);
// the saved frame is fitted to the screen; becoming active again returns
// the window to its root; the telemetry screen is "settings" while the
// window is shown; the stand-in's controls work from their rows.
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/settings/SettingsWindowFrameHelper.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"
#include "TolvaneKit/views/settings/SettingsV2SearchPanel.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsV2MacTabContent.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/tray/MenuBarContent.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include "TolvaneKit/platform/linux/LocalSocketSingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QJsonDocument>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives the real application objects in one process against a simulated server, sending key and
// mouse events and reading the results from visible widgets, stores and recorded requests. Each
// test calls open() to build context, app and main window in that order, then brings up the
// Settings window by shortcut, footer or link. Widgets are looked up by object name, so the names
// are part of what is tested. Delayed effects are awaited with waitUntil, while the highlight runs
// on the fixture's clock and moves only when a test advances it.
const QString kSettingsDesktopCLISettings = QStringLiteral("/api/cli-settings");

// Holds the main window on top of the shell fixture, which supplies context, app, clock and
// server. The Settings window belongs to the main window and is reached through it.
class SettingsWindowDesktop : public test::AppShellTest {
protected:
    // The frame key is removed here and again in TearDown, so a frame saved by one test cannot
    // decide the window size in another. A test that wants a saved frame writes it after this and
    // before open().
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        Preferences().remove(SettingsWindow::frameKey());
    }
    // The main window was built on *app, so it is destroyed before the base fixture tears down.
    // The key is removed after that, which also covers a frame written while the window goes away.
    void TearDown() override
    {
        window.reset();
        Preferences().remove(SettingsWindow::frameKey());
        AppShellTest::TearDown();
    }
    // Order matters: the context must exist before its platform can be changed, and a given single
    // instance must be in place before the app is constructed on that context. Passing null leaves
    // the context's own instance alone. The machine refresh is run to its end before the window is
    // built, and the wait for the rail's gear shows that the window is ready for input.
    void open(std::unique_ptr<SingleInstance> instance = nullptr)
    {
        makeContext();
        if (instance) context->platform().singleInstance = std::move(instance);
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(test::waitUntil([&] { return shown<QWidget>("rail-settings-gear") != nullptr; }));
    }
    // Null until something opens Settings for the first time. After a close it still returns the
    // same window, only hidden.
    SettingsWindow* settings() const { return window->settingsWindow(); }
    // Dereferences settings(), so it may be called only once the Settings window has been created.
    SettingsV2MacRoot* root() const { return settings()->root(); }
    // Qt matches a window's shortcuts only while that window is active, so the main window is
    // activated before the key is sent. The wait tests the pointer first because the window may
    // not exist yet.
    void openWithShortcut()
    {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(test::waitUntil([&] { return settings() && settings()->isVisible(); }));
    }
    // Finds a widget by object name in any open window, since Settings, popovers and sheets can be
    // windows of their own. Pending events run first so that queued shows and deletions count.
    // Hidden matches are skipped, which keeps a widget of the same name on an unshown page from
    // being returned. The result is null when nothing visible matches.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // Looks the highlight up by setting id, whether or not it is visible, and returns null if no
    // row carries that id. Tests assert the pointer before they ask active().
    SettingsV2SettingHighlight* mark(const QString& id) const
    {
        return settings()->findChild<SettingsV2SettingHighlight*>(id);
    }
    // Loading and saving use the same path, so the recorded requests are filtered by method. The
    // bodies come back oldest first, one object for each save.
    QList<QJsonObject> settingsPuts()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(kSettingsDesktopCLISettings))
            if (r.method == "PUT") out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    // Picks a value as a user would: open the list, type the title to filter it, press Return. The
    // title must narrow the list enough for Return to take the wanted row. It only edits the
    // setting; saving is a separate click.
    void chooseReopen(const QString& title)
    {
        // A class template cannot have Q_OBJECT, so the row is found as a plain QWidget and cast
        // without a runtime check. The object name must therefore stay on a picker of exactly this
        // type. A null result stays null through the cast and is caught by the next line.
        auto* picker = static_cast<FilterablePickerRow<ReopenWindow>*>(shown<QWidget>("settings-reopen-window"));
        ASSERT_TRUE(picker);
        QTest::mouseClick(picker, Qt::LeftButton);
        QWidget* list = picker->presentedList();
        ASSERT_TRUE(list);
        // The list may hold more than one line edit, and only a visible one can take the typing.
        // If several are visible, the last one found is used.
        QLineEdit* field = nullptr;
        for (QLineEdit* f : list->findChildren<QLineEdit*>())
            if (f->isVisible()) field = f;
        ASSERT_TRUE(field);
        QTest::keyClicks(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !picker->isPresented(); }));
    }
    // Does nothing unless TOLVANE_SCREENS_DIR is set, so ordinary runs write no images. It
    // captures the whole window that contains the widget, after pending events have settled the
    // layout.
    static void screen(QWidget* widget, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(SettingsWindowDesktop, CtrlCommaAndTheTrayOpenTheSectionsFace)
{
    open();
    openWithShortcut();
    EXPECT_FALSE(root()->showingTab());
    EXPECT_EQ(shown<QLabel>("settings-heading")->text(), "SETTINGS");
    EXPECT_EQ(shown<QLabel>("settings-choose")->text(), "Choose a section.");
    for (const char* id : {"general", "models", "clis", "connections", "sessions", "workspace"})
        EXPECT_TRUE(shown<QPushButton>(QStringLiteral("settings-section-") + id)) << id;
    // The live catalog arrives: its badge shows on the section's card.
    ASSERT_TRUE(test::waitUntil([&] { return root()->catalog().catalog().version == "homesim-1"; }));
    ASSERT_TRUE(test::waitUntil([&] { return shown<QLabel>("settings-section-badge") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("settings-section-badge")->text(), "2 new");
    screen(settings(), "settings-sections");

    // A card opens its first tab; the back link returns to the sections.
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-section-sessions"));
    EXPECT_EQ(root()->selectedTabID(), "after-restart");
    EXPECT_EQ(shown<QLabel>("settings-tab-title")->text(), "After a restart");
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-back"));
    EXPECT_FALSE(root()->showingTab());

    // Closing hides the window without destroying it, so settings() stays usable and the tray must
    // show it again.
    settings()->close();
    ASSERT_FALSE(settings()->isVisible());
    // The action is found by object name rather than by text, so its wording can be checked on its
    // own below.
    QAction* item = nullptr;
    for (QAction* a : window->menuBarContent().menu()->actions())
        if (a->objectName() == "tray-settings") item = a;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Settings…");
    item->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return settings()->isVisible(); }));
}

TEST_F(SettingsWindowDesktop, SearchChoosesASettingAndLightsItForTwoSeconds)
{
    open();
    openWithShortcut();
    SettingsV2SearchPanel* panel = root()->searchPanel();
    // Ctrl+K is handled in the Settings window, so that window, not the main one, must be active
    // for the key and for the focus check.
    QApplication::setActiveWindow(settings());
    QTest::keyClick(settings(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return panel->field()->hasFocus(); }));
    QTest::keyClicks(panel->field(), "restore");
    EXPECT_EQ(panel->summary(), "3 settings match \u201Crestore\u201D in 2 sections");
    screen(settings(), "settings-search");
    // Up from the first match wraps to the last.
    QTest::keyClick(panel->field(), Qt::Key_Up);
    // Three settings match, with indexes 0 to 2, so one step up from 0 lands on 2.
    EXPECT_EQ(panel->activeIndex(), 2);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_EQ(root()->selectedTabID(), "after-restart");
    // Return takes the active match, index 2, which is the restore-history setting. One choice
    // moves the tab, records the highlighted id and lights the row.
    EXPECT_EQ(root()->highlightedSetting(), "sessions.restore-history");
    ASSERT_TRUE(mark("sessions.restore-history"));
    EXPECT_TRUE(mark("sessions.restore-history")->active());
    EXPECT_EQ(panel->query(), "restore") << "choosing keeps the search";
    // Advancing the clock by the full duration ends the highlight without any real waiting. Both
    // the root's stored id and the row's own state must be cleared.
    clock.advance(SettingsV2MacRoot::kHighlightMs);
    EXPECT_FALSE(root()->highlightedSetting());
    EXPECT_FALSE(mark("sessions.restore-history")->active());

    // Escape clears the text; a second Escape goes on.
    QTest::keyClick(panel->field(), Qt::Key_Escape);
    EXPECT_TRUE(panel->query().isEmpty());
}

TEST_F(SettingsWindowDesktop, FootersAccountAndDevicesOpensItsTab)
{
    open();
    auto* footer = window->findChild<RailAccountFooter*>();
    ASSERT_TRUE(footer);
    QApplication::setActiveWindow(window.get());
    // The settings window has not been opened yet, so this test also covers a link that is posted
    // before there is a root to receive it.
    QTest::mouseClick(footer->accountButton(), Qt::LeftButton);
    ASSERT_TRUE(footer->isMenuPresented());
    // The popover is a separate window. It has to be active before keys are typed, or its search
    // field would not have the focus that the typing relies on.
    QApplication::setActiveWindow(footer->popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(footer->popover()));
    QLineEdit* field = footer->menu()->list()->searchBar()->field();
    QTest::keyClicks(field, "devices");
    QTest::keyClick(field, Qt::Key_Return);
    // The pointer is null until the menu choice creates the window, so it is tested before
    // isVisible().
    ASSERT_TRUE(test::waitUntil([&] { return settings() && settings()->isVisible(); }));
    EXPECT_EQ(root()->selectedSectionID(), "general");
    EXPECT_EQ(root()->selectedTabID(), "account-devices");
    EXPECT_FALSE(context->settingsLink().pendingURL()) << "the root took the waiting link";
    EXPECT_TRUE(shown<QPushButton>("settings-signed-in-devices"));
    EXPECT_EQ(shown<QLabel>("settings-account-backend")->text(), "127.0.0.1");
    // The name depends on whether the profile has loaded and has a display name, so the expected
    // text is worked out from the store at this moment. With no profile or an empty name the label
    // falls back to "Signed in".
    EXPECT_EQ(shown<QLabel>("settings-account-name")->text(), app->accountProfile().profile() && !app->accountProfile().profile()->displayName.isEmpty()
                                                                    ? app->accountProfile().profile()->displayName
                                                                    : QStringLiteral("Signed in"));
}

TEST_F(SettingsWindowDesktop, LinksApplyAtOnceAndOthersChangeNothing)
{
    open();
    openWithShortcut();
    // Gives the loop a known starting point, models with its first tab "providers", so that any
    // movement caused by a link is visible.
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-section-models"));
    // An unknown tab, another section's tab, a foreign link: nothing moves.
    for (const QString& url : {QStringLiteral("tolvane://settings/general/nope"), QStringLiteral("tolvane://settings/sessions/providers"),
                               QStringLiteral("tolvane://pages/general/chat"), QStringLiteral("https://example.com/settings/general/chat")}) {
        // Setting the waiting link and posting the notification reproduces both halves of a
        // delivery by hand. The refused link must not stay pending, or a later reader could pick
        // it up.
        context->settingsLink().setPendingURL(QUrl(url));
        context->notifications().post(SettingsV2DeepLink::notificationName(), QUrl(url));
        EXPECT_EQ(root()->selectedSectionID(), "models") << qPrintable(url);
        EXPECT_EQ(root()->selectedTabID(), "providers") << qPrintable(url);
        EXPECT_FALSE(context->settingsLink().pendingURL()) << "a delivery drops the waiting link";
    }
    EXPECT_FALSE(settings()->openURL(QUrl("https://example.com/")));

    // A producer's link while the window is open: applied at once.
    context->settingsLink().open(QStringLiteral("clis"), QStringLiteral("skills"), &context->notifications());
    EXPECT_EQ(root()->selectedTabID(), "skills");
    EXPECT_TRUE(test::waitUntil([&] { return shown<QPushButton>("settings-skills") != nullptr; })) << "the tab shows its own pane";

    // A link naming a setting lights it, puts its label in the search, and the light goes after 2 s.
    ASSERT_TRUE(settings()->openURL(QUrl("tolvane://settings/sessions/after-restart?setting=sessions.reopen-recent")));
    EXPECT_EQ(root()->searchText(), "Keep recent sessions in the reopen list for");
    ASSERT_TRUE(mark("sessions.reopen-window"));
    EXPECT_TRUE(mark("sessions.reopen-window")->active()) << "the picker answers to the catalog's id of its row";
    screen(settings(), "settings-highlight");
    // One millisecond short of the duration the row must still be lit, and the last millisecond
    // puts it out, which pins the limit exactly.
    clock.advance(SettingsV2MacRoot::kHighlightMs - 1);
    EXPECT_TRUE(mark("sessions.reopen-window")->active());
    clock.advance(1);
    EXPECT_FALSE(mark("sessions.reopen-window")->active());

    // A setting the catalog lacks: its tab opens, the search empties, nothing lights.
    ASSERT_TRUE(settings()->openURL(QUrl("tolvane://settings/general/chat?setting=no.such")));
    EXPECT_EQ(root()->selectedTabID(), "chat");
    EXPECT_EQ(root()->searchText(), "");
    // The requested id is kept even though no row answers to it, so highlightedSetting() alone
    // does not prove that something is lit.
    EXPECT_EQ(root()->highlightedSetting(), "no.such");
}

TEST_F(SettingsWindowDesktop, ASecondProcessHandsItsLinkToTheRunningApp)
{
    // The socket lives in a runtime folder of this test's own, which the second process is given.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The instance must be listening before it is moved into the context, because open() builds
    // the app around it. The socket's file name has to be the one the second process looks for in
    // its runtime folder.
    auto instance = std::make_unique<LocalSocketSingleInstance>(QDir(runtime.path()).filePath("tolvane-desktop.sock"));
    ASSERT_TRUE(instance->listen());
    EXPECT_EQ(QFileInfo(instance->path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions()) << "only this user can open it";
    open(std::move(instance));
    EXPECT_EQ(settings(), nullptr);

    // Starts the real desktop executable with a link and returns its exit code. The checks inside
    // are EXPECT because gtest's ASSERT macros need a function that returns void.
    const auto run = [&](const QString& link) {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // The offscreen platform lets the second process start without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationDirPath() + "/../TolvaneMac/tolvane-desktop", {"--open-url", link});
        EXPECT_TRUE(second.waitForStarted(10000));
        // Waiting with waitForFinished would block this thread, where the running app has to
        // receive the link. The loop polls the process state instead, for at most 20 s.
        EXPECT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
        return second.exitCode();
    };
    // Exit code 0 only says that the link was handed over. The window opens in this process
    // afterwards, so its appearance is awaited separately.
    EXPECT_EQ(run("tolvane://settings/sessions/after-restart?setting=sessions.restore-after-restart"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return settings() && settings()->isVisible(); }));
    EXPECT_EQ(root()->selectedSectionID(), "sessions");
    EXPECT_EQ(root()->selectedTabID(), "after-restart");
    ASSERT_TRUE(mark("sessions.restore-after-restart"));
    EXPECT_TRUE(mark("sessions.restore-after-restart")->active());
    EXPECT_EQ(root()->searchText(), "Restore sessions after restarts");
    clock.advance(SettingsV2MacRoot::kHighlightMs);
    EXPECT_FALSE(mark("sessions.restore-after-restart")->active());

    // An unknown tab is handed over but opens nothing; a foreign link never travels.
    EXPECT_EQ(run("tolvane://settings/sessions/no-such-tab"), 0);
    // Lets a delivery that is still queued run, so the unchanged tab is not just the result of
    // looking too early.
    QApplication::processEvents();
    EXPECT_EQ(root()->selectedTabID(), "after-restart");
    // The exit code 2 distinguishes a link refused by the second process from one that was handed
    // over and then ignored, which gives 0.
    EXPECT_EQ(run("https://example.com/settings/general/chat"), 2);
    EXPECT_EQ(root()->selectedTabID(), "after-restart");
}

TEST_F(SettingsWindowDesktop, RestartSettingsSaveReopenWindowDays)
{
    open();
    openWithShortcut();
    ASSERT_TRUE(test::openSettingsTab(settings(), "sessions", "after-restart"));
    auto* save = shown<QPushButton>("settings-save-restart");
    ASSERT_TRUE(save);
    // Save is enabled only after the settings have loaded, and editing before that would not test
    // the normal path.
    ASSERT_TRUE(test::waitUntil([&] { return settings()->store().loaded() && save->isEnabled(); }));
    chooseReopen("All sessions");
    EXPECT_EQ(settings()->store().reopenWindow(), ReopenWindow::all);
    EXPECT_TRUE(settingsPuts().isEmpty()) << "an edit alone sends nothing";
    QTest::mouseClick(save, Qt::LeftButton);
    // The server records the request before the store has handled the reply. Waiting for saving()
    // to end as well makes sure the note below belongs to this save.
    ASSERT_TRUE(test::waitUntil([&] { return settingsPuts().size() == 1 && !settings()->store().saving(); }));
    EXPECT_EQ(settingsPuts().first().value("reopenWindowDays"), "all");
    // The body carries more than the edited key: "dozozaziviz" must be sent along with
    // "reopenWindowDays".
    EXPECT_TRUE(settingsPuts().first().contains("dozozaziviz"));
    EXPECT_EQ(settings()->store().note(), "Saved — every machine uses these arguments.");

    // A failing save shows its text and keeps the edit.
    server().script("PUT", kSettingsDesktopCLISettings, homesim::SimResponse::error(500, "settings store down"));
    chooseReopen("None");
    QTest::mouseClick(save, Qt::LeftButton);
    QLabel* error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (error = shown<QLabel>("settings-restart-error")) != nullptr; }));
    EXPECT_TRUE(error->text().contains("500")) << qPrintable(error->text());
    // "None" maps to ReopenWindow::off. The store keeps this value after the failure, and Save
    // stays enabled so the same edit can be sent again.
    EXPECT_EQ(settings()->store().reopenWindow(), ReopenWindow::off);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(SettingsWindowDesktop, ASaveBeforeTheLoadFinishedSendsNothing)
{
    // The stall must be scripted before open(), so that it is in place for the first load. The
    // reply then never completes and the tab stays in its loading state.
    server().script("GET", kSettingsDesktopCLISettings, homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall));
    open();
    openWithShortcut();
    ASSERT_TRUE(test::openSettingsTab(settings(), "sessions", "after-restart"));
    auto* save = shown<QPushButton>("settings-save-restart");
    ASSERT_TRUE(save);
    EXPECT_TRUE(shown<QLabel>("settings-restart-loading"));
    EXPECT_FALSE(save->isEnabled());
    // The click on the disabled button is deliberate: it must have no effect. Events are processed
    // before the count so that a wrongly started request would have a chance to show up.
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(settingsPuts().isEmpty());
}

TEST_F(SettingsWindowDesktop, TheSavedFrameIsFittedToTheScreen)
{
    // The probe is never shown; it only produces geometry bytes in the format that saveGeometry()
    // writes.
    QWidget probe;
    probe.setGeometry(20, 30, 1600, 1000);
    Preferences().setValue(SettingsWindow::frameKey(), probe.saveGeometry());
    open();
    openWithShortcut();
    const QRect visible = settings()->screen()->availableGeometry();
    // Each side is the saved length, capped at the screen's available length less 48, but the cap
    // never drops below the minimum size. Computing it from the current screen keeps the test
    // independent of the display it runs on.
    const QSize expected(std::min(1600, std::max(SettingsWindowFrameHelper::minSize(visible).width(), visible.width() - 48)),
                         std::min(1000, std::max(SettingsWindowFrameHelper::minSize(visible).height(), visible.height() - 48)));
    EXPECT_EQ(settings()->geometry().size(), expected) << "on this screen";
    // The same rule on a 1440 x 875 screen.
    settings()->configureFrame(QRect(0, 25, 1440, 875), {QRect(0, 0, 1440, 900)});
    // The saved 1600 x 1000 exceeds both caps: 1440 - 48 = 1392 and 875 - 48 = 827.
    EXPECT_EQ(settings()->geometry().size(), QSize(1392, 827));
    EXPECT_EQ(settings()->minimumSize(), QSize(900, 700));
    // A frame saved on a screen that is gone opens centred.
    probe.setGeometry(5000, 5000, 700, 500);
    Preferences().setValue(SettingsWindow::frameKey(), probe.saveGeometry());
    settings()->configureFrame(QRect(0, 25, 1440, 875), {QRect(0, 0, 1440, 900)});
    // The saved position touches no listed screen, and its 700 x 500 size is not used either. The
    // window takes the full fitted size, centred: x = (1440 - 1392) / 2 = 24 and y = 25 + (875 -
    // 827) / 2 = 49.
    EXPECT_EQ(settings()->geometry(), QRect(24, 49, 1392, 827));
}

TEST_F(SettingsWindowDesktop, BecomingActiveAgainReturnsToTheRootAndTheScreenFollows)
{
    open();
    InteractionRecorder& recorder = context->recorder();
    // Set before Settings opens, so there is a known screen to come back to when the window
    // closes.
    recorder.setScreen("chat");
    openWithShortcut();
    EXPECT_EQ(recorder.signature().screen, "settings");
    ASSERT_TRUE(test::openSettingsTab(settings(), "clis", "cli-list"));
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-clis"));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shown<QWidget>("cli-settings-sheet")) != nullptr; }));
    // The owner goes to the main window and comes back.
    QApplication::setActiveWindow(window.get());
    // Lets the move to the main window settle first, so the next activation counts as a real
    // return to Settings.
    QApplication::processEvents();
    QApplication::setActiveWindow(settings());
    ASSERT_TRUE(test::waitUntil([&] { return shown<QWidget>("cli-settings-sheet") == nullptr; })) << "its sheets close";
    EXPECT_EQ(root()->selectedTabID(), "cli-list") << "the tab stays";
    EXPECT_EQ(recorder.signature().screen, "settings");
    settings()->close();
    EXPECT_EQ(recorder.signature().screen, "chat") << "the screen it replaced comes back";
}

TEST_F(SettingsWindowDesktop, TheStandInsControlsWorkFromTheirRows)
{
    open();
    openWithShortcut();
    ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "fleet-supervisor"));
    // Starts from false, so the true seen afterwards can come only from the button.
    app->ops().setShowSupervisor(false);
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-fleet-supervisor"));
    EXPECT_TRUE(app->ops().showSupervisor());

    ASSERT_TRUE(test::openSettingsTab(settings(), "general", "account-devices"));
    // Checks may already have run by now, so the click is measured against this count instead of
    // against zero.
    const int checks = app->desktopUpdate().checkCount();
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-check-updates"));
    ASSERT_TRUE(test::waitUntil([&] { return app->desktopUpdate().checkCount() == checks + 1; }));
    EXPECT_TRUE(mark("windows.desktop-updates"));

    ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().profile().has_value(); }));
    ASSERT_TRUE(test::openSettingsTab(settings(), "general", "chat"));
    auto* helpers = settings()->findChild<HelperMessagesSetting*>();
    ASSERT_TRUE(helpers);
    // The picker becomes usable separately from the profile's arrival, and a click on a disabled
    // segment would send nothing.
    ASSERT_TRUE(test::waitUntil([&] { return helpers->pickerEnabled(); }));
    helpers->segment(HelperMessagesMode::hidden)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    // Reads the last request on this path as the patch, so it relies on no other profile request
    // following the save.
    const QJsonObject patch = QJsonDocument::fromJson(server().requestsTo("/api/home/account-profile").last().body).object();
    EXPECT_EQ(patch.value("helperMessages"), "hidden");
}

} // namespace tolvane
