// "Keep Computer 1 running" through the main window against the demo fleet:
// the rail's gear opens Settings, whose "Machines" tab reads the server's
// keep-warm list; switching on sends slot 1 with the slots the server keeps;
// a read that fails offers "Try again".
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Checks the keep-warm switch from the click down to the request body and the demo server's own
// list. Reads and saves share this one path and differ only in their method, so a test scripts the
// GET and picks out the POST bodies with saves(). The scripted reply must be in place before
// openSettings(), because opening the "Machines" tab triggers the first read. Widgets are then
// polled with shown() until the answer has reached them.
const QString kKeepWarmDesktopSettings = QStringLiteral("/api/home/computer/settings");

class ComputerKeepWarmDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    // The window was built from the app, which the base fixture owns, so it has to go before the
    // base tears down.
    void TearDown() override
    {
        window.reset();
        AppShellTest::TearDown();
    }
    /// The window, and Settings opened with the rail's gear.
    void openSettings()
    {
        // The order matters: the app is built from the context, the window from the app, and the
        // machine list is refreshed before the window exists.
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        QWidget* gear = nullptr;
        // The assignment inside the condition keeps the pointer that ended the wait, so the gear
        // isn't searched for again.
        ASSERT_TRUE(test::waitUntil([&] { return (gear = shown<QWidget>("rail-settings-gear")) != nullptr; }));
        QTest::mouseClick(gear, Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return window->settingsWindow() && window->settingsWindow()->isVisible(); }));
        ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "clis", "machines"));
    }
    // Searches below every top-level widget, because the main window and Settings are separate
    // windows. Hidden matches are skipped, so null means "not on screen", whether or not the
    // widget exists.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    QList<QByteArray> saves()
    {
        QList<QByteArray> out;
        for (const homesim::SimRequest& r : server().requestsTo(kKeepWarmDesktopSettings))
            if (r.method == "POST") out.append(r.body);
        return out;
    }
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(ComputerKeepWarmDesktop, SwitchingOnKeepsTheSlotsTheServerKeeps)
{
    // Slot 1 is missing on purpose: the switch must start off, and slots 2 and 3 are the ones a
    // careless save would drop.
    server().script("GET", kKeepWarmDesktopSettings,
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"keepWarm", QJsonArray{2, 3}}}));
    openSettings();
    auto* heading = shown<QLabel>("settings-tab-title");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), "Machines");
    EXPECT_TRUE(shown<QWidget>("computer.keep-running")) << "the row carries its setting id";
    AccentSwitch* control = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (control = shown<AccentSwitch>("computer-keepwarm-switch")) && control->isEnabled(); }));
    EXPECT_FALSE(control->isChecked());
    // Merely opening the tab must not write anything back.
    EXPECT_TRUE(saves().isEmpty());

    QTest::mouseClick(control, Qt::LeftButton, {}, control->trackRect().center());
    ASSERT_TRUE(test::waitUntil([&] { return control->isChecked(); }));
    ASSERT_EQ(saves().size(), 1);
    // Slot 1 is added to the 2 and 3 that were read, and the list goes out in ascending order as
    // 1, 2, 3. The next check confirms that the demo server stored the same list.
    EXPECT_EQ(QJsonDocument::fromJson(saves().first()).object(), (QJsonObject{{"keepWarm", QJsonArray{1, 2, 3}}}));
    EXPECT_EQ(homesim::computerDemoKeepWarm(), (QList<qint64>{1, 2, 3}));
    auto* status = shown<QLabel>("computer-keepwarm-status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Computer 1 stays running.");
}

TEST_F(ComputerKeepWarmDesktop, AFailedReadOffersTryAgain)
{
    // The body is HTML, not JSON, so the message can't come from it: the sentence checked below
    // names the status code instead. The script covers one read, which lets the retry succeed.
    server().script("GET", kKeepWarmDesktopSettings, homesim::SimResponse::html("<html>oops</html>", 500));
    openSettings();
    QPushButton* retry = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (retry = shown<QPushButton>("computer-keepwarm-retry")) != nullptr; }));
    EXPECT_EQ(retry->text(), "Try again");
    EXPECT_EQ(shown<QLabel>("computer-keepwarm-status")->text(),
              "The Computer settings could not be read: The Computer request failed (HTTP 500).");
    EXPECT_FALSE(shown<AccentSwitch>("computer-keepwarm-switch")->isEnabled());

    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return shown<AccentSwitch>("computer-keepwarm-switch")->isEnabled(); }));
    // The retry reads the demo server's own list, which doesn't hold slot 1 here, so the switch
    // comes back enabled but off.
    EXPECT_TRUE(shown<AccentSwitch>("computer-keepwarm-switch")->isChecked() == false);
    EXPECT_EQ(shown<QPushButton>("computer-keepwarm-retry"), nullptr);
}

} // namespace tolvane
