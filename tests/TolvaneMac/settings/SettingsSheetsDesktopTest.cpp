// The Settings window's sheets through the main window against the demo
// fleet: every tab button opens its sheet at its minimum size under its
// title, "Done" closes only its own sheet, opening Settings again closes all
// but the connection speed and pages sheets, and "Open CLI Connections on
// the web" in the add-CLI sheet ends on the native "CLIs" sheet.
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneKit/views/harness/AddHarnessView.h"
#include "TolvaneKit/views/harness/ManageHarnessRow.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsSheetPanes.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Opens the sheets of the Settings window as a user would, and checks two things side by side: the
// state kept in SettingsWindowSheets, which is a shown flag per sheet plus one shared destination,
// and the frames actually visible. open() leaves Settings showing, the navigation helpers reach a
// tab and press its button, frame() waits for the sheet, and done() closes it through its header.
// State and frames are checked apart because a frame may leave the screen later than its flag is
// cleared.
class SettingsSheetsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    // The window goes first, as it was built on the app that the base fixture still holds.
    void TearDown() override
    {
        window.reset();
        AppShellTest::TearDown();
    }
    // A failed assertion at the end returns from this helper only; the test that called it carries
    // on.
    void open()
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->openSettings();
        ASSERT_TRUE(settings());
    }
    SettingsWindow* settings() const { return window->settingsWindow(); }
    // Needs an open Settings window, since neither this nor settings() checks for null.
    SettingsWindowSheets& sheets() const { return settings()->sheets(); }
    // Searches all top-level widgets because sheets can be windows of their own. A frame that
    // still exists but is hidden counts as absent, which is what lets done() wait for null after
    // closing. It looks only once; frame() adds the waiting.
    template <class W = QWidget> W* shown(const QString& name)
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    /// The frame `name` once it shows.
    QWidget* frame(const QString& name)
    {
        // Stays null when the wait runs out, so callers assert on the result.
        QWidget* found = nullptr;
        test::waitUntil([&] { return (found = shown(name)) != nullptr; });
        return found;
    }
    /// Presses the header's "Done" of the frame `name`.
    void done(const QString& name)
    {
        QWidget* f = frame(name);
        ASSERT_TRUE(f) << name.toStdString();
        // Looked up inside this frame and not across the app, because several open sheets can each
        // have a button of this name.
        auto* button = f->findChild<QAbstractButton*>("sheet-done");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->accessibleName(), "Done");
        button->click();
        // Looks the frame up again by name instead of asking the old pointer, which may be gone
        // once the sheet has closed.
        ASSERT_TRUE(test::waitUntil([&] { return shown(name) == nullptr; })) << name.toStdString();
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(SettingsSheetsDesktop, EveryTabButtonOpensItsSheetAndDoneClosesIt)
{
    open();
    // One row per tab button: the section and tab ids to navigate by, the button's object name,
    // then what the sheet must look like. The placeholder flag says whether the placeholder line
    // has to be present or absent.
    struct Case {
        const char* section;
        const char* tab;
        const char* button;
        const char* frame;
        const char* title;
        QSize minimum;
        bool placeholder;
    };
    // Three rows share the frame "settings-shared-sheet", so there the title tells the
    // destinations apart. The "cli-list" row has to stay last: the step after the loop presses
    // "settings-clis" again without navigating, and relies on that tab still showing.
    const QList<Case> cases{
        {"clis", "machines", "settings-machine-displays", "machine-display-sheet", "Machine icons & names", {560, 680}, false},
        {"workspace", "pages", "settings-pages", "settings-pages-sheet", "Pages", {560, 600}, false},
        {"connections", "google", "settings-google-connections", "connected-apps-sheet", "Connected apps", {560, 560}, false},
        {"clis", "skills", "settings-skills", "skills-settings-sheet", "Skills", {760, 640}, false},
        {"workspace", "errors", "settings-errors", "errors-sheet", "Errors", {640, 640}, false},
        {"clis", "instructions", "settings-instructions", "settings-shared-sheet", "Instructions", {760, 680}, true},
        {"connections", "tolvane-mcp", "settings-tolvane-mcp", "settings-shared-sheet", "Tolvane MCP", {760, 680}, true},
        {"connections", "password-manager", "settings-password-manager", "settings-shared-sheet", "Password Manager", {760, 680}, true},
        {"clis", "cli-list", "settings-clis", "cli-settings-sheet", "CLIs", {760, 680}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(test::openSettingsTab(settings(), c.section, c.tab));
        ASSERT_TRUE(test::clickShownSettingsButton(settings(), c.button));
        QWidget* f = frame(c.frame);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->minimumSize(), c.minimum);
        // The declared minimum must match exactly, while the actual size may be larger but not
        // smaller.
        EXPECT_GE(f->width(), c.minimum.width());
        EXPECT_GE(f->height(), c.minimum.height());
        // The title label is named after its frame, for example "errors-sheet-title" in
        // "errors-sheet".
        auto* title = f->findChild<QLabel*>(QString::fromLatin1(c.frame) + "-title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        auto* line = f->findChild<QLabel*>("settings-sheet-placeholder");
        // Checked in both directions: a finished sheet must not have the line, and a placeholder
        // sheet must.
        EXPECT_EQ(line != nullptr, c.placeholder);
        if (line) {
            EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(c.title))) << line->text().toStdString();
        }
        done(c.frame);
        // Nothing may stay marked as open, including sheets this row never touched, so the next
        // row starts from a clean state.
        for (SettingsSheet sheet : SettingsWindowSheets::allSheets()) EXPECT_FALSE(sheets().isShown(sheet));
        EXPECT_FALSE(sheets().sharedDestination());
    }
    // The CLIs destination is the native page, never the web one.
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-clis"));
    ASSERT_TRUE(frame("cli-settings-sheet"));
    EXPECT_TRUE(test::waitUntil([&] { return shown<CLISignInSettingsView>("cli-list") != nullptr; }));
    EXPECT_EQ(sheets().sharedDestination(), SharedSettingsDestination::connections());
    done("cli-settings-sheet");
}

TEST_F(SettingsSheetsDesktop, TheConnectedAppsFooterOpensTheWebAppsExternalServers)
{
    open();
    ASSERT_TRUE(test::openSettingsTab(settings(), "connections", "google"));
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-google-connections"));
    QWidget* f = frame("connected-apps-sheet");
    ASSERT_TRUE(f);
    auto* footer = f->findChild<QPushButton*>("connected-apps-external-mcps");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), "External MCP servers (web)");
    QTest::mouseClick(footer, Qt::LeftButton);
    // The fake opener records addresses, so the footer's target can be read without starting a
    // browser.
    ASSERT_EQ(fake.urlOpener->opened.size(), 1);
    const QUrl page = fake.urlOpener->opened.first();
    EXPECT_EQ(page.query(), "openSettings=mcps");
    EXPECT_EQ(page.host(), baseUrl().host());
    EXPECT_EQ(page.path(), "/");
    // Shows what is kept and what is replaced: scheme, host and port 8443 stay, while the path /x
    // becomes / and the query y=1 gives way to openSettings=mcps.
    EXPECT_EQ(SettingsSheetPanes::externalMCPsPage(QUrl("https://h.example.org:8443/x?y=1")).toString(),
              "https://h.example.org:8443/?openSettings=mcps");
}

TEST_F(SettingsSheetsDesktop, DoneClosesOnlyItsSheetAndOpeningAgainKeepsOnlySpeedAndPages)
{
    open();
    // The add-CLI sheet over the CLIs sheet: its Done leaves the CLIs sheet open.
    ASSERT_TRUE(test::openSettingsTab(settings(), "clis", "cli-list"));
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-clis"));
    ASSERT_TRUE(frame("cli-settings-sheet"));
    QPushButton* manage = nullptr;
    // The button appears some time after the sheet's frame does, so it is waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return (manage = shown<QPushButton>("cli-add-manage")) != nullptr; }));
    manage->click();
    ASSERT_TRUE(frame("add-harness-sheet"));
    EXPECT_TRUE(sheets().isShown(SettingsSheet::addHarness));
    done("add-harness-sheet");
    EXPECT_FALSE(sheets().isShown(SettingsSheet::addHarness));
    QApplication::setActiveWindow(settings()); // key status comes back from the closed sheet
    QApplication::processEvents();
    EXPECT_TRUE(shown("cli-settings-sheet")) << "only its own sheet closed";
    // The CLIs sheet is driven by the shared destination and not by a flag, so this value has to
    // survive the closing of the sheet above it.
    EXPECT_EQ(sheets().sharedDestination(), SharedSettingsDestination::connections());
    done("cli-settings-sheet");

    // Sheets of every kind at once, then Settings is opened again from the main window.
    ASSERT_TRUE(test::openSettingsTab(settings(), "workspace", "pages"));
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-pages"));
    ASSERT_TRUE(frame("settings-pages-sheet"));
    const QList<SettingsSheet> others{SettingsSheet::connectionSpeed, SettingsSheet::skills, SettingsSheet::errors,
                                      SettingsSheet::machineDisplays, SettingsSheet::remoteDiagnostics, SettingsSheet::connectedApps};
    // Set through the state instead of by clicks, to have them all up together. Connection speed
    // is in the list although it must survive; pages is already open from its own button.
    for (SettingsSheet sheet : others) sheets().setShown(sheet, true);
    sheets().setSharedDestination(SharedSettingsDestination::instructions());
    ASSERT_TRUE(frame("connection-speed-sheet"));
    ASSERT_TRUE(frame("settings-shared-sheet"));
    // The same call that open() makes, but now with Settings already showing, so it acts as a
    // reset of the open sheets.
    window->openSettings();
    QApplication::processEvents();
    EXPECT_TRUE(sheets().isShown(SettingsSheet::pages));
    EXPECT_TRUE(sheets().isShown(SettingsSheet::connectionSpeed));
    for (SettingsSheet sheet : {SettingsSheet::skills, SettingsSheet::errors, SettingsSheet::machineDisplays,
                                SettingsSheet::remoteDiagnostics, SettingsSheet::connectedApps})
        EXPECT_FALSE(sheets().isShown(sheet)) << SettingsWindowSheets::objectName(sheet).toStdString();
    EXPECT_FALSE(sheets().sharedDestination());
    // The flags above are already clear at this point, but the frames may take longer to
    // disappear, so their absence is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return shown("settings-shared-sheet") == nullptr && shown("skills-settings-sheet") == nullptr; }));
    EXPECT_TRUE(shown("settings-pages-sheet"));
    EXPECT_TRUE(shown("connection-speed-sheet"));

    // Escape dismisses a sheet the standard way and clears its flag.
    SheetWindow* speed = sheets().sheet(SettingsSheet::connectionSpeed);
    ASSERT_TRUE(speed);
    // Calls reject() directly, the step that Escape leads to in a Qt dialog, so no key event or
    // focus is needed.
    speed->reject();
    EXPECT_TRUE(test::waitUntil([&] { return !sheets().isShown(SettingsSheet::connectionSpeed); }));
    EXPECT_TRUE(sheets().isShown(SettingsSheet::pages));
}

TEST_F(SettingsSheetsDesktop, TheAddCLIRouteEndsOnTheCLIsSheet)
{
    open();
    ASSERT_TRUE(test::openSettingsTab(settings(), "clis", "cli-list"));
    ASSERT_TRUE(test::clickShownSettingsButton(settings(), "settings-clis"));
    ASSERT_TRUE(frame("cli-settings-sheet"));
    QPushButton* manage = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (manage = shown<QPushButton>("cli-add-manage")) != nullptr; }));
    manage->click();
    AddHarnessView* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (screen = shown<AddHarnessView>("add-harness")) != nullptr; }));
    // The list must have been read at least once and contain this row, because the click below
    // dereferences it.
    ASSERT_TRUE(test::waitUntil([&] { return screen->store()->readsDone() >= 1 && screen->row("claude"); }));
    // The server takes this change only from a signed-in browser session.
    server().script("POST", "/api/home/harnesses/hidden",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Sign in on the web to change CLIs."}, {"code", "cookie_required"}}, 403));
    // Hiding the row sends the change that the scripted 403 refuses; its code "cookie_required" is
    // what should bring up the button waited for next.
    QTest::mouseClick(screen->row("claude")->hideButton(), Qt::LeftButton);
    QPushButton* web = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (web = shown<QPushButton>("add-harness-open-web")) != nullptr; }));
    EXPECT_EQ(web->text(), "Open CLI Connections on the web");
    web->click();
    // Checked before any events run, so the guard has to be raised within the click itself.
    EXPECT_TRUE(sheets().routingAddHarness()) << "guarded until the CLIs sheet is set";
    // The window becomes key between the two sheets: it must not reset.
    QApplication::setActiveWindow(settings());
    QApplication::processEvents();
    // Once the guard drops the handover must be complete: the add sheet's flag is cleared and the
    // shared destination is already set, with no further waiting.
    ASSERT_TRUE(test::waitUntil([&] { return !sheets().routingAddHarness(); }));
    EXPECT_FALSE(sheets().isShown(SettingsSheet::addHarness));
    EXPECT_EQ(sheets().sharedDestination(), SharedSettingsDestination::connections());
    QWidget* clis = frame("cli-settings-sheet");
    ASSERT_TRUE(clis);
    EXPECT_EQ(clis->findChild<QLabel*>("cli-settings-sheet-title")->text(), "CLIs");
    EXPECT_TRUE(shown("add-harness-sheet") == nullptr);
    // Despite the button's wording, the route has to end inside the app, so the fake opener must
    // have recorded nothing.
    EXPECT_TRUE(fake.urlOpener->opened.isEmpty()) << "no browser";
}

} // namespace tolvane
