// CLI updates through the main window: Settings → "CLIs…" shows the updates
// card over the demo fleet, "Update all" runs to its results on the card, a
// row's "Update available v…" pill runs to "Updated v…", "Settings for all
// CLIs" opens with the last run and starts a run; the Settings window's
// "Models" section signs a machine's Tolvane CLI in with a device code.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsStore.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/clisignin/CLISignInRowList.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneKit/views/cliupdates/CLIStartupArgsSettingsView.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatesCardView.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatesPageParts.h"
#include "TolvaneKit/views/cliupdates/SubscriptionsCard.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsDesktopTest.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Runs CLI updates and model sign-in from the Settings window against the demo fleet. The base
// fixture supplies the window, the server and the clock; each test calls open() first and then
// goes to its page, two of them through openCLIs(). Updates and device-code sign-ins progress as
// the clock moves, so their ends are awaited with secondsUntil(), and quick answers with a plain
// wait.
class CLIUpdatesDesktop : public test::SettingsDesktopTest {
protected:
    void open()
    {
        openWindowAndSettings();
    }
    CLISignInSettingsView* openCLIs()
    {
        // Each step that fails returns nullptr and leaves it to the test to assert on the page.
        if (!test::openSettingsTab(window->settingsWindow(), "clis", "cli-list")) return nullptr;
        auto* clis = window->settingsWindow()->findChild<QPushButton*>("settings-clis");
        if (!clis) return nullptr;
        clis->click();
        CLISignInSettingsView* page = nullptr;
        // The result is not needed: on a timeout `page` is still null, and that is what the caller
        // checks.
        test::waitUntil([&] { return (page = shown<CLISignInSettingsView>("cli-list")) != nullptr; });
        return page;
    }
    template <class W = QWidget> W* shown(const QString& name)
    {
        // Pending events run first, then every top-level widget is searched, so pages and sheets
        // are found whichever window they are in. Only a visible match counts.
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    QString text(const QString& name)
    {
        // Gives an empty string while the label is missing, so waits can start before a card or
        // row has been built.
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    /// Seconds on the clock until `pred` holds.
    bool secondsUntil(const std::function<bool()>& pred, int limit = 20)
    {
        // By default 20 rounds of at most 300 ms real time, each followed by one second on the
        // clock: 20 seconds of app time in about 6 real seconds.
        for (int i = 0; i < limit; ++i) {
            if (test::waitUntil(pred, std::chrono::milliseconds(300))) return true;
            clock.advance(1000);
        }
        // Covers the last advance, which no round has looked at yet.
        return pred();
    }

};

} // namespace

// Runs the two kinds of update one after the other. The first covers the whole fleet and ends with
// mixed results; the second starts from the pill of a single row and must name just that machine
// and CLI.
TEST_F(CLIUpdatesDesktop, UpdateAllRunsToItsResultsAndAPillUpdatesOneCell)
{
    open();
    CLISignInSettingsView* page = openCLIs();
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-updates-summary") == "2 updates available"; })) << text("cli-updates-summary").toStdString();
    // Three machines wait for this update at first. After the run only "Studio Mac mini" is left,
    // which shows that the card was read again.
    EXPECT_EQ(text("cli-updates-row-machines-claude"), "Home server, Workstation, Studio Mac mini");
    auto* updateAll = shown<QAbstractButton>("cli-updates-update-all");
    ASSERT_TRUE(updateAll);
    updateAll->click();
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/update") == 1; }));
    // An empty object names no machine and no CLI, so the request covers everything. The pill's
    // request further down fills in both.
    EXPECT_EQ(server().requestsTo("/api/home/update").first().body, "{}");
    // The results are mixed: one cell was updated while another failed with npm's message, so the
    // summary speaks of errors.
    ASSERT_TRUE(secondsUntil([&] { return text("cli-updates-results-summary") == "Update finished with errors"; }));
    EXPECT_TRUE(test::waitUntil([&] { return text("cli-updates-result-server-claude") == "Updated to v2.1.5"; }));
    EXPECT_TRUE(test::waitUntil([&] { return text("cli-updates-result-workstation-gemini") == "Not installed"; }));
    EXPECT_TRUE(test::waitUntil([&] { return text("cli-updates-result-win-lab-codex") == "npm exited with code 1: EBUSY"; }))
        << text("cli-updates-result-win-lab-codex").toStdString();
    // The list is read again with a refresh and the updated cells leave the rows.
    ASSERT_TRUE(secondsUntil([&] { return text("cli-updates-row-machines-claude") == "Studio Mac mini"; }))
        << text("cli-updates-row-machines-claude").toStdString();

    const QModelIndex codex = page->rowModel()->indexOfTarget({"workstation", "codex"});
    ASSERT_TRUE(codex.isValid());
    EXPECT_EQ(codex.data(CLISignInRowModel::UpdatePillRole).toString(), "Update available v0.62.0");
    CLISignInRowList* list = page->rowList();
    list->scrollTo(codex);
    // Lets the scroll settle before the pill's rectangle is read.
    QApplication::processEvents();
    const QRect pill = list->partRect(codex, CLISignInRowDelegate::Part::update);
    ASSERT_FALSE(pill.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pill.center());
    // Finds the row anew on every call, since a reload of the list during the update can leave an
    // older index out of date.
    const auto pillTitle = [&] { return page->rowModel()->indexOfTarget({"workstation", "codex"}).data(CLISignInRowModel::UpdatePillRole).toString(); };
    ASSERT_TRUE(test::waitUntil([&] { return pillTitle() == "Updating…"; })) << pillTitle().toStdString();
    QByteArray started;
    // Counts POSTs only, because other methods may use the same path. The count starts from zero
    // on each poll, and `started` ends up with the newest body. Two are expected: one from "Update
    // all" and one from the pill. If the second never came, the comparison below would see "{}"
    // and fail.
    test::waitUntil([&] {
        int posts = 0;
        for (const auto& request : server().requestsTo("/api/home/update"))
            if (request.method == "POST") ++posts, started = request.body;
        return posts == 2;
    });
    EXPECT_EQ(started, R"({"machines":["workstation"],"clis":["codex"]})");
    ASSERT_TRUE(secondsUntil([&] { return pillTitle() == "Updated v0.62.0"; })) << pillTitle().toStdString();
}

// Opens the page for all CLIs, reads the last run's line, starts a new run and then opens the
// failures of the last run from that same line.
TEST_F(CLIUpdatesDesktop, SettingsForAllCLIsShowsTheLastRunAndStartsARun)
{
    open();
    ASSERT_TRUE(openCLIs());
    auto* all = shown<QAbstractButton>("cli-all-settings-open");
    ASSERT_TRUE(all);
    all->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<CLIStartupArgsSettingsView>("cli-args-page") != nullptr; }));
    auto* args = shown<CLIStartupArgsSettingsView>("cli-args-page");
    // Both flags are needed: the settings must have arrived and no read may still be under way
    // when the line and the button are used.
    ASSERT_TRUE(test::waitUntil([&] { return args->store()->loaded() && !args->store()->loading(); }));
    auto* lastRun = shown<QAbstractButton>("cli-auto-update-last-run");
    ASSERT_TRUE(lastRun);
    // Only the ending with the counts is compared, not the text before it.
    EXPECT_TRUE(lastRun->text().endsWith("— 3 updated, 2 failed")) << lastRun->text().toStdString();
    args->runNowButton()->click();
    // Only the start is checked here, so the clock does not have to move.
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-args-run-note") == "Update started"; }));
    lastRun->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("cli-update-failures-sheet") != nullptr; }));
}

// Signs "server" in with a code while "workstation" is signed in from the start, so both states of
// a row are seen in one card.
TEST_F(CLIUpdatesDesktop, TheModelsSectionSignsAMachineInWithADeviceCode)
{
    open();
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "models", "providers"));
    auto* card = window->settingsWindow()->findChild<SubscriptionsCard*>("subscriptions-card");
    ASSERT_TRUE(card);
    EXPECT_TRUE(window->settingsWindow()->findChild<QWidget*>("settings-models"));
    ASSERT_TRUE(test::waitUntil([&] { return text("subscriptions-status-workstation") == "Signed in"; }));
    EXPECT_TRUE(shown("subscriptions-row-server") && shown("subscriptions-row-studio-mac"));
    // Waited for separately, as one machine's status may arrive later than another's.
    ASSERT_TRUE(test::waitUntil([&] { return text("subscriptions-status-server") == "Not signed in"; }));
    shown<QPushButton>("subscriptions-action-server")->click();
    ASSERT_TRUE(test::waitUntil([&] { return text("subscriptions-code-server") == "QXRT-7KPM"; }));
    // The sign-in finishes as the clock moves, so a plain wait would not be enough.
    ASSERT_TRUE(secondsUntil([&] { return shown("subscriptions-signed-in-server") != nullptr; }));
    EXPECT_EQ(text("subscriptions-status-server"), "Signed in");
    // The same button now offers the opposite action, so its name stays and only its text changes.
    EXPECT_EQ(shown<QPushButton>("subscriptions-action-server")->text(), "Sign out");
}

} // namespace tolvane
