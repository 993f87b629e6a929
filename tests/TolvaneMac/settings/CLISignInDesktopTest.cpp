// CLI sign-in through the main window: the "CLIs" page from Settings with a
// device-code flow to the end and the list reloaded with a server refresh,
// a terminal's signed-out banner opening the sign-in sheet, and the settings
// status kept on disk while signed in.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInRowList.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/RemoteTerminalView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Runs CLI sign-in through a real main window against the demo server, with a simulated ttyd
// standing in for the terminal on "studio-mac". SetUp() writes the launcher file that leads to
// that simulator, and the tests then build the app over it. Sign-in flows move on the fixture's
// clock, so stepUntil() advances it between polls, while plain waits cover work that needs no
// clock. The third test builds the app itself, because it needs a status file and other options in
// place first.
class CLISignInDesktop : public test::AppShellTest {
protected:
    // Given both to the simulator and to the launcher file, so the two sides agree on the
    // credentials.
    static constexpr const char* kSignInBasic = "ZGVtbzpzZWNyZXQ="; // demo:secret

    void SetUp() override
    {
        AppShellTest::SetUp();
        // A failed ASSERT in SetUp() makes GoogleTest skip the test body, so no test runs with
        // half of this in place.
        ASSERT_TRUE(launchers.isValid());
        // The folder is a static setting that outlives the fixture, so TearDown() has to clear it
        // again.
        RemoteLaunchers::setFolder(launchers.path());
        ttyd = std::make_unique<homesim::TtydPeerSim>(kSignInBasic, "T");
        // Listening comes before the file is written, because the file records the port the
        // simulator serves on.
        ASSERT_TRUE(ttyd->listen());
        QFile file(launchers.path() + "/fleet-terminals.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One entry for each machine id, with host, port and credentials. "studio-mac" is the
        // machine whose terminal the banner test opens.
        file.write(QJsonDocument(QJsonObject{{"studio-mac", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kSignInBasic}}}})
                       .toJson());
        // Closing writes the buffered text out, so the whole file is on disk before the app is
        // built.
        file.close();
        storeDemoSession(false);
    }
    void TearDown() override
    {
        // The window goes first, as its terminal may still be connected to the simulator and it
        // was built on the base fixture's app. The folder setting is cleared last, so that no
        // later test reads from a temporary folder that is gone.
        window.reset();
        ttyd.reset();
        RemoteLaunchers::setFolder(std::nullopt);
        AppShellTest::TearDown();
    }
    // Builds the app and shows the window but leaves Settings closed. Server routes that must hold
    // from the first request have to be set before this call.
    MainWindow& open()
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        return *window;
    }
    template <class W = QWidget> W* shown(const QString& name)
    {
        // Searches the main window's object tree only; the Settings window and the sheets are
        // found because they are its descendants. No events are processed here, so a caller that
        // needs a settled layout must do that itself.
        for (W* widget : window->findChildren<W*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
    QString text(const QString& name)
    {
        // An empty string stands for a label that is not on screen, which lets waits compare texts
        // without a null check.
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    /// Moves the clock in 3-second steps until `pred` holds.
    bool stepUntil(const std::function<bool()>& pred)
    {
        // Each round polls for up to 200 ms of real time and then moves the clock on 3000 ms.
        // Twenty rounds therefore cover 60 seconds of app time in about 4 real seconds at worst.
        for (int i = 0; i < 20; ++i) {
            if (test::waitUntil(pred, std::chrono::milliseconds(200))) return true;
            clock.advance(3000);
        }
        // The clock also moved at the end of the last round, so the condition gets one more look.
        return pred();
    }

    // Holds the launcher file; the folder is deleted with the fixture, after TearDown() has run.
    QTemporaryDir launchers;
    std::unique_ptr<homesim::TtydPeerSim> ttyd;
    std::unique_ptr<MainWindow> window;
};

// Follows the signed-out Codex row on "server" from its painted button to "Signed in": the card
// opens, the code is copied, the link is opened, the clock moves until the flow ends, and the list
// is read again.
TEST_F(CLISignInDesktop, SettingsOpensTheCLIsPageAndARowSignsInWithADeviceCode)
{
    open();
    window->openSettings(); // the rail's account footer
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "clis", "cli-list"));
    auto* clis = window->settingsWindow()->findChild<QPushButton*>("settings-clis");
    ASSERT_TRUE(clis);
    EXPECT_EQ(clis->text(), "CLIs…");
    clis->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<CLISignInSettingsView>("cli-list") != nullptr; }));
    auto* page = shown<CLISignInSettingsView>("cli-list");
    // Looks the row up again on each call, so the answer follows every reload of the model. A row
    // that is not there yet gives an empty string.
    const auto value = [&](const QString& id, int role) { return page->rowModel()->indexOfId(id).data(role).toString(); };
    ASSERT_TRUE(test::waitUntil([&] { return page->rowModel()->indexOfId("cli-row-item-server-codex").isValid(); }));
    EXPECT_EQ(value("cli-machine-server", CLISignInRowModel::LabelRole), "Home server");
    EXPECT_EQ(value("cli-row-item-server-codex", CLISignInRowModel::StateLineRole), "Signed out");
    EXPECT_EQ(value("cli-row-item-server-codex", CLISignInRowModel::VersionRole), "Version 0.61.0");
    // Only the beginning is compared, because the time left until expiry follows it.
    EXPECT_TRUE(value("cli-row-item-server-claude", CLISignInRowModel::StateLineRole).startsWith("Signed in · long-lived, expires in "))
        << value("cli-row-item-server-claude", CLISignInRowModel::StateLineRole).toStdString();
    EXPECT_EQ(value("cli-row-item-workstation-claude", CLISignInRowModel::StateLineRole), "Sign-in failed — sign in again");
    EXPECT_FALSE(page->rowModel()->indexOfId("cli-row-item-workstation-claude").data(CLISignInRowModel::MenuRole).toBool())
        << "\"Sign in again\" is already the button";
    EXPECT_EQ(value("cli-machine-build-box", CLISignInRowModel::NoteRole), "Disconnected — Tolvane is not checking this machine.");
    EXPECT_EQ(text("cli-list-last-checked"), "Last checked just now");
    for (const auto& request : server().requestsTo("/api/home/cli-sign-in/status"))
        EXPECT_NE(request.queryValue("machine"), "build-box") << "the disconnected machine is not asked";

    // "Sign in" is painted on the row: click where it is drawn.
    CLISignInRowList* list = page->rowList();
    const QModelIndex codex = page->rowModel()->indexOfTarget({"server", "codex"});
    list->scrollTo(codex);
    // The scroll has to settle before the button's rectangle is taken, or the click could land
    // where the row used to be.
    QApplication::processEvents();
    const QRect signIn = list->partRect(codex, CLISignInRowDelegate::Part::action);
    // An empty rectangle means that the row draws no such button, and a click at its centre would
    // prove nothing.
    ASSERT_FALSE(signIn.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, signIn.center());
    ASSERT_TRUE(test::waitUntil([&] { return page->openCard() != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return value("cli-row-item-server-codex", CLISignInRowModel::ActionRole).isEmpty(); }))
        << "the open row shows its card instead of the button";
    // The code comes with the server's answer to the start of the flow, so it is waited for and
    // not read at once.
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-sign-in-code") == "WDJB-MJHT"; }));
    EXPECT_EQ(text("cli-sign-in-title"), "Sign in to Codex on Home server");
    EXPECT_TRUE(shown("cli-sign-in-open")->isEnabled());
    shown<QPushButton>("cli-sign-in-copy-code")->click();
    // The clipboard and the URL opener are fakes that record what they get, so the system
    // clipboard and the browser stay untouched.
    EXPECT_EQ(fake.clipboard->text(), "WDJB-MJHT");
    EXPECT_EQ(text("cli-sign-in-message"), "✓ Code copied.");
    shown<QPushButton>("cli-sign-in-open")->click();
    ASSERT_FALSE(fake.urlOpener->opened.isEmpty());
    EXPECT_EQ(fake.urlOpener->opened.last(), QUrl("https://auth.example.com/codex/device"));

    // Taken before the flow can finish. The count of reads so far is also the index of the next
    // one: after 2 reads, at(2) is the third request, the first one made from here on.
    const int matrixReads = server().hitCount("/api/home/harnesses");
    ASSERT_TRUE(stepUntil([&] { return text("cli-sign-in-done") == "✓ Codex on Home server is signed in."; }));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/harnesses") > matrixReads; }));
    // "refresh=1" asks the server to look again and not answer from what it knew before the
    // sign-in. The background read in the last test sends "progress=1" alone.
    EXPECT_EQ(server().requestsTo("/api/home/harnesses").at(matrixReads).query.toString(), "progress=1&refresh=1");
    EXPECT_TRUE(test::waitUntil([&] { return value("cli-row-item-server-codex", CLISignInRowModel::StateLineRole) == "Signed in"; }))
        << value("cli-row-item-server-codex", CLISignInRowModel::StateLineRole).toStdString();
    ASSERT_TRUE(page->openCard()) << "the card stays until the owner closes it";
    shown<QPushButton>("cli-sign-in-close")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->openCard() == nullptr; }));
}

// Opens a terminal on a machine whose Claude Code is signed out, goes from the banner to the sheet
// and back, and counts the banner's checks to show that closing the sheet causes exactly one more.
TEST_F(CLISignInDesktop, TheTerminalBannersSignInOpensTheSheetAndClosingItChecksAgain)
{
    // Set before open(), so that the banner's first check already gets this answer. Machine and
    // CLI match the terminal opened below.
    server().routeJson("GET", "/api/home/cli-sign-in/signed-out",
                       QJsonObject{{"signedOut", QJsonArray{QJsonObject{{"machine", "studio-mac"}, {"cli", "claude"}, {"label", "Claude Code"}}}}});
    open();
    const SessionAccessTarget target{MachineID("studio-mac"), CLIKind("claude"), "s-xcode-cloud", "Set up the Xcode Cloud workflow"};
    window->content()->openTerminal(target, std::nullopt);
    RemoteTerminalView* view = nullptr;
    // The selected surface is looked up afresh on each poll, and `view` keeps the terminal view
    // once it is there.
    ASSERT_TRUE(test::waitUntil([&] {
        view = window->content()->detail()->surface(*window->content()->state().selected())->findChild<RemoteTerminalView*>();
        return view != nullptr;
    }));
    CLISignedOutNotice* notice = view->signedOutNotice();
    ASSERT_TRUE(notice);
    // The entry is filled when the check has been answered; the label text is only meaningful from
    // then on.
    ASSERT_TRUE(test::waitUntil([&] { return notice->entry().has_value(); }));
    EXPECT_EQ(notice->label()->text(), "Claude Code is signed out —");
    // The baseline for the two comparisons below: opening the sheet must leave it as it is,
    // closing must raise it by one.
    const int checks = notice->checkCount();

    notice->findChild<QPushButton*>("cli-signed-out-sign-in")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("cli-sign-in-sheet") != nullptr; }));
    // The sheet and this state go together: the target is set while the sheet is open and empty
    // again after it closes. Its id joins machine and CLI with a slash.
    ASSERT_TRUE(window->content()->state().signInTarget());
    EXPECT_EQ(window->content()->state().signInTarget()->id(), "studio-mac/claude");
    ASSERT_TRUE(test::waitUntil([&] { return shown("cli-sign-in-provider") != nullptr; }));
    EXPECT_EQ(text("cli-sign-in-title"), "Sign in to Claude Code on Studio Mac mini");
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/start"), 0) << "the sheet does not start by itself";
    EXPECT_EQ(notice->checkCount(), checks);

    // Looked up inside the sheet, so that a "sheet-done" button elsewhere in the window can't be
    // taken for it.
    auto* done = shown("cli-sign-in-sheet")->findChild<QPushButton*>("sheet-done");
    ASSERT_TRUE(done);
    done->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("cli-sign-in-sheet") == nullptr; }));
    EXPECT_FALSE(window->content()->state().signInTarget());
    ASSERT_TRUE(test::waitUntil([&] { return notice->checkCount() == checks + 1; }));
    // The condition never holds, so this simply runs the event loop for 100 ms and gives an
    // unwanted second check time to show up. The result is ignored on purpose.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(notice->checkCount(), checks + 1) << "one check, not a loop";
}

// Shows the life of the status copy: read in the background after the start, written to disk,
// painted by the CLIs page while its own read hangs, and removed from disk and memory on sign-out.
TEST_F(CLISignInDesktop, SignedInTheAppKeepsTheStatusOnDiskForTheCLIsPageUntilSignOut)
{
    QTemporaryDir caches;
    // Set before makeContext(), so the context is built with this path, inside a folder that only
    // this test uses.
    settingsStatusFile = QDir(caches.path()).filePath("tolvane/settings-status.json");
    makeContext();
    TolvaneMacApp::Options options = recordingOptions();
    // open() passes recordingOptions() unchanged, so the app is built by hand here to change this
    // one option.
    options.prefetch = {}; // the application's own settings status cache
    app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
    test::runTask(context->machines().refresh());
    window = std::make_unique<MainWindow>(*app);
    window->resize(1280, 800);
    window->show();

    SettingsStatusPrefetch& status = context->settingsStatus();
    ASSERT_TRUE(test::waitUntil([&] { return status.readsDone() >= 1 && status.saved() && status.saved()->account; }));
    // Writes the copy out now, so the file can be looked for at once and not after some delay.
    status.flush();
    ASSERT_TRUE(QFile::exists(*settingsStatusFile));
    EXPECT_EQ(server().requestsTo("/api/home/harnesses").first().query.toString(), "progress=1") << "the prefetch asks no server refresh";

    // The page's own matrix read never answers: what it shows is the copy.
    server().script("GET", "/api/home/harnesses", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall));
    window->openSettings();
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "clis", "cli-list"));
    window->settingsWindow()->findChild<QPushButton*>("settings-clis")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<CLISignInSettingsView>("cli-list") != nullptr; }));
    auto* page = shown<CLISignInSettingsView>("cli-list");
    ASSERT_TRUE(page->store());
    // The matrix read is stalled, so a row can only come from the copy read earlier.
    ASSERT_TRUE(test::waitUntil([&] { return page->rowModel()->indexOfId("cli-row-item-server-codex").isValid(); }))
        << "the page paints the prefetched copy";
    // Zero finished runs proves that the row above did not wait for the page's own load.
    EXPECT_EQ(page->store()->runsDone(), 0) << "before its own load ends";

    // Ends the session outside the window; the app has to notice it by itself, hence the wait.
    FleetAPI::clearSession();
    ASSERT_TRUE(test::waitUntil([&] { return app->signedOut(); }));
    EXPECT_FALSE(QFile::exists(*settingsStatusFile)) << "signing out forgets the copy on disk";
    EXPECT_FALSE(status.saved());
}

} // namespace
} // namespace tolvane
