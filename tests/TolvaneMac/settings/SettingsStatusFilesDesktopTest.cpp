// The settings status files across runs of the desktop: a run signed in
// leaves "settings-status.json"; the next run's Settings, opened right after
// start, paints the CLI rows from it before any live answer; signing out
// removes it and "settings-skills.json" beside it.
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "homesim/SimResponse.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

class SettingsStatusFilesDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(caches.isValid());
        settingsStatusFile = QDir(caches.path()).filePath("tolvane/settings-status.json");
        skillsFile = QDir(caches.path()).filePath("tolvane/settings-skills.json");
        storeDemoSession(false);
    }
    void TearDown() override
    {
        quit();
        AppShellTest::TearDown();
    }
    /// Starts the desktop as `main` does, with the context's own prefetch.
    MainWindow& start()
    {
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.prefetch = {};
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        return *window;
    }
    void quit()
    {
        window.reset();
        app.reset();
        flushDeferredDeletes();
        context.reset();
        flushDeferredDeletes();
    }
    CLISignInSettingsView* openCLIs()
    {
        window->openSettings();
        if (!test::openSettingsTab(window->settingsWindow(), "clis", "cli-list")) return nullptr;
        auto* button = window->settingsWindow()->findChild<QPushButton*>("settings-clis");
        if (!button) return nullptr;
        button->click();
        CLISignInSettingsView* page = nullptr;
        test::waitUntil([&] {
            for (auto* view : window->findChildren<CLISignInSettingsView*>("cli-list"))
                if (view->isVisible()) page = view;
            return page != nullptr;
        });
        return page;
    }

    QTemporaryDir caches;
    QString skillsFile;
    std::unique_ptr<MainWindow> window;
};

TEST_F(SettingsStatusFilesDesktop, SettingsRightAfterStartPaintsTheSavedRowsAndSignOutRemovesBothFiles)
{
    // A first run signed in reads the live status and keeps it on disk.
    start();
    SettingsStatusPrefetch* status = &context->settingsStatus();
    ASSERT_TRUE(test::waitUntil([&] { return status->readsDone() >= 1 && status->saved() && status->saved()->account; }));
    status->flush();
    ASSERT_TRUE(QFile::exists(*settingsStatusFile));
    const QString account = *status->saved()->account;
    quit();
    // The Skills page of that run left its copy beside it.
    QFile skills(skillsFile);
    ASSERT_TRUE(skills.open(QIODevice::WriteOnly));
    skills.write(QJsonDocument(QJsonObject{{"version", 1}, {"skills", QJsonArray{}}, {"account", account}}).toJson(QJsonDocument::Compact));
    skills.close();

    // The next run: no live answer comes, so what Settings shows is the file.
    server().script("GET", "/api/home/harnesses", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall), -1);
    server().script("GET", "/api/home/cli-sign-in/status", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall), -1);
    start();
    status = &context->settingsStatus();
    ASSERT_TRUE(status->saved()) << "read at start";
    CLISignInSettingsView* page = openCLIs();
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->rowModel()->indexOfId("cli-row-item-server-codex").isValid(); }))
        << "the rows come from settings-status.json";
    EXPECT_EQ(page->rowModel()->indexOfId("cli-row-item-server-codex").data(CLISignInRowModel::StateLineRole).toString(), "Signed out");
    EXPECT_EQ(page->store()->runsDone(), 0) << "before any live answer";
    EXPECT_EQ(status->readsDone(), 0);
    ASSERT_TRUE(status->savedSkills()) << "the skills copy of the same account stays";

    FleetAPI::clearSession();
    ASSERT_TRUE(test::waitUntil([&] { return app->signedOut(); }));
    EXPECT_FALSE(QFile::exists(*settingsStatusFile)) << "signing out removes the status file";
    EXPECT_FALSE(QFile::exists(skillsFile)) << "and the skills file beside it";
    EXPECT_FALSE(status->saved());
    EXPECT_FALSE(status->savedSkills());
}

} // namespace
} // namespace tolvane
