#pragma once
// The fixture of the settings panes' desktop tests: a signed-in main window
// over the test's homesim, its machines read, with the Settings window
// opened as the rail's account footer opens it.

#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <memory>

namespace tolvane::test {

class SettingsDesktopTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    void TearDown() override
    {
        window.reset();
        AppShellTest::TearDown();
    }
    void openWindowAndSettings()
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->openSettings();
    }
    SettingsWindow* settings() const { return window ? window->settingsWindow() : nullptr; }

    std::unique_ptr<MainWindow> window;
};

} // namespace tolvane::test
