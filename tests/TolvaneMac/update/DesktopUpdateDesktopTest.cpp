// Self-update and the error inbox through the main window against the demo
// fleet: "Check for Updates…" downloads and verifies the demo release and ends
// in the rail's banner and the "Update ready — Restart" item; Settings ›
// Workspace › Errors opens the inbox with the demo apps, a group and its
// sample. With TOLVANE_SCREENS_DIR set the banners and the inbox are written
// there as update-banner.png, update-banner-failed.png and error-inbox.png.
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/views/errorinbox/ErrorInboxListModel.h"
#include "TolvaneKit/views/errorinbox/ErrorInboxView.h"
#include "TolvaneKit/stores/errorinbox/ErrorInboxStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/update/DesktopUpdateBanner.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Does nothing unless the folder is configured, so ordinary runs write no files. When it is, a
// picture that cannot be saved fails the test.
void saveUpdateScreen(QWidget* widget, const char* name)
{
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    widget->repaint();
    EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + QString::fromLatin1(name)));
}

class DesktopUpdateDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // The base comes first because baseUrl() below needs the server it sets up.
        AppShellTest::SetUp();
        storeDemoSession(false);
        // Only the one origin is pointed at the demo server; the others keep their built-in
        // values. They are set through static calls, so TearDown has to reset them or the next
        // test would inherit this address.
        EndpointContract::Origins origins = EndpointContract::builtInOrigins();
        origins.newApp = baseUrl();
        ASSERT_TRUE(EndpointContract::setOrigins(origins));
        ASSERT_TRUE(dir.isValid());
        QFile helper(dir.path() + "/apply-desktop-release.sh");
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.write("exit 0\n");
    }
    void TearDown() override
    {
        // The window was built on the app, so it has to go before the base class tears down.
        window.reset();
        EndpointContract::resetOrigins();
        AppShellTest::TearDown();
    }
    // Builds the app and its window; each test calls it first. The cache, the result file and the
    // helper all point into the temporary folder, so nothing touches a real install. The running
    // build is given as 312, one below the demo release 1.5.0+313, which makes that release count
    // as newer. The machines are loaded before the window exists.
    void open()
    {
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        const QString folder = dir.path();
        options.updateServices.cacheFolder = folder + "/cache";
        options.updateServices.resultFile = folder + "/update-result.json";
        options.updateServices.helperScript = [folder] { return folder + "/apply-desktop-release.sh"; };
        options.updateServices.runningBuild = [] { return qint64(312); };
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
    }
    // Handles pending events first so that queued show and hide changes have taken effect, then
    // looks through the children of all top-level windows. It returns the first visible match, or
    // null when every match is hidden, so tests use it for both presence and absence.
    template <class W = QWidget> W* shown(const QString& name)
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // list. The row has to be scrolled into view for its centre to be hit.
    void clickRow(QListView* list, int row)
    {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Declared before the window so that the folder is still there while the window is being
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DesktopUpdateDesktop, CheckForUpdatesEndsInTheBannerAndLaterHidesIt)
{
    open();
    EXPECT_EQ(shown("desktop-update-banner"), nullptr);
    window->checkForUpdatesAction()->trigger();
    QWidget* banner = nullptr;
    // The predicate also stores the widget it found for the checks below. The longer limit leaves
    // time for the download and its verification, which run for real here.
    ASSERT_TRUE(test::waitUntil([&] { return (banner = shown("desktop-update-banner")) != nullptr; }, std::chrono::seconds(30)))
        << app->desktopUpdate().error().value_or("").toStdString();
    // The store is ready before its last audit ends; the flags clear after it.
    ASSERT_TRUE(test::waitUntil([&] { return !app->desktopUpdate().checking(); }));
    // The parts are looked up inside the banner that was found, so another widget with the same
    // name elsewhere cannot satisfy the checks.
    auto* label = banner->findChild<QLabel*>("desktop-update-label");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().endsWith("Tolvane 1.5.0+313 is ready.")) << label->text().toStdString();
    EXPECT_EQ(banner->findChild<QLabel*>("desktop-update-note")->text(), "Your sessions and background services keep running.");
    auto* restart = banner->findChild<QAbstractButton*>("desktop-update-restart");
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->text(), "Restart Tolvane");
    EXPECT_TRUE(restart->isEnabled());
    EXPECT_FALSE(banner->findChild<QWidget*>("desktop-update-downloading")->isVisible());
    EXPECT_TRUE(window->restartAction()->isVisible());
    EXPECT_EQ(window->restartAction()->text(), "Update ready — Restart");
    saveUpdateScreen(banner->parentWidget(), "update-banner.png");

    auto* later = banner->findChild<QPushButton*>("desktop-update-later");
    ASSERT_TRUE(later);
    QTest::mouseClick(later, Qt::LeftButton);
    EXPECT_EQ(shown("desktop-update-banner"), nullptr);
    EXPECT_TRUE(window->restartAction()->isVisible()) << "Later hides the banner, not the menu item";
    // Moves the manual clock across the whole postponement, after which the same ready update must
    // show its card again without another check.
    clock.advance(DesktopUpdateStore::kLaterSeconds * 1000);
    EXPECT_NE(shown("desktop-update-banner"), nullptr);

    // The failed card, as the preview shows it.
    DesktopUpdateBanner failed(app->desktopUpdate(),
                               DesktopUpdateBannerState::failed(QStringLiteral(
                                   "Tolvane did not close, so the update was not installed. Close any open window or sheet, "
                                   "then tap Try again.")));
    // The card has no parent to lay it out, so it gets a fixed width and the height it asks for.
    failed.resize(280, failed.sizeHint().height());
    failed.show();
    QApplication::processEvents();
    EXPECT_EQ(failed.findChild<QAbstractButton*>("desktop-update-restart")->text(), "Try again");
    EXPECT_TRUE(failed.findChild<QLabel*>("desktop-update-label")->text().endsWith("The Tolvane update did not finish."));
    saveUpdateScreen(&failed, "update-banner-failed.png");
}

TEST_F(DesktopUpdateDesktop, OpenErrorsShowsTheAppsAGroupAndItsSample)
{
    open();
    window->openSettings();
    // Later steps dereference the settings window, so the test stops here if it did not open.
    ASSERT_TRUE(window->settingsWindow());
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "workspace", "errors"));
    ASSERT_TRUE(test::clickShownSettingsButton(window->settingsWindow(), "settings-errors"));
    ErrorInboxView* view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (view = shown<ErrorInboxView>("errors-view")) != nullptr; }));
    // The view loads its apps asynchronously, so the row count is waited for and not read once.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().rowCount() == 3; }));
    EXPECT_EQ(view->model().rows()[0].identifier(), "errors-app-web");
    EXPECT_FALSE(view->findChild<QWidget*>("errors-back")->isVisible());

    clickRow(view->list(), 0);
    // The apps and the groups both come to three rows, so the row count alone would already be
    // true before the click took effect. Only groups() having a value shows that the second list
    // has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().rowCount() == 3 && view->store().groups().has_value(); }));
    auto* header = view->findChild<QLabel*>("errors-header");
    EXPECT_EQ(header->text(), QString::fromUtf8("web \u2014 2 new, 5 open"));
    EXPECT_TRUE(view->findChild<QWidget*>("errors-back")->isVisible());
    // Looks the group up by identifier, so the test does not depend on its position. A negative
    // result means it is absent, and the index is used for the click and for the row checks after
    // it.
    const int group = view->model().find("errors-group-web-7f3a");
    ASSERT_GE(group, 0);
    clickRow(view->list(), group);
    // The row expands within the click itself, so no wait is needed before reading it.
    ASSERT_TRUE(view->model().rows()[group].expanded);
    EXPECT_TRUE(view->model().rows()[group].group.sample->text().startsWith("TypeError"));
    QWidget* sheet = shown("errors-sheet");
    ASSERT_TRUE(sheet);
    saveUpdateScreen(sheet, "error-inbox.png");

    // Back to the apps: the groups go and the list reloads.
    QTest::mouseClick(view->findChild<QPushButton*>("errors-back"), Qt::LeftButton);
    // Both lists have three rows here too, so the screen kind has to be part of the condition.
    ASSERT_TRUE(test::waitUntil([&] { return view->store().screen().isApps() && view->model().rowCount() == 3; }));
    EXPECT_EQ(view->store().groups(), std::nullopt);
}

TEST_F(DesktopUpdateDesktop, AFailedLoadShowsItsTextAndIsReportedOnce)
{
    open();
    // The failing answer must be in place before the view is created, because the view starts its
    // first load by itself.
    server().routeJson("GET", "/api/home/errors/summary", QJsonObject{{"ok", false}, {"error", "Inbox is resting."}}, 503);
    ErrorInboxView view(app->context(), app->makeClient());
    view.resize(640, 640);
    view.show();
    auto* status = view.findChild<QLabel*>("errors-status");
    auto* empty = view.findChild<QLabel*>("errors-empty");
    auto* refresh = view.findChild<QAbstractButton*>("errors-refresh");
    ASSERT_TRUE(status && empty && refresh);
    // Both parts are needed: loading() can also be false before the first load has begun, and
    // loadedOnce() rules that out.
    ASSERT_TRUE(test::waitUntil([&] { return view.store().loadedOnce() && !view.store().loading(); }));
    EXPECT_EQ(status->text(), "Inbox is resting.");
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(empty->isVisible()) << "no empty text over a failure";
    EXPECT_TRUE(refresh->isEnabled());
    // Counts the log requests the server received that carry both the event name and the failure
    // text, so unrelated log lines do not disturb the number.
    const auto reports = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requests())
            if (r.path == "/api/app-log" && r.body.contains("errors_view_error") && r.body.contains("Errors view: Inbox is resting."))
                ++n;
        return n;
    };
    ASSERT_TRUE(test::waitUntil([&] { return reports() == 1; }));
    // The same failure again is not reported again.
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !view.store().loading(); }));
    // A report that must not come gives nothing to wait for, so a short real pause gives a second
    // one the chance to arrive.
    QTest::qWait(100);
    EXPECT_EQ(reports(), 1);
    // An empty inbox after that: the text goes, the empty line shows.
    server().routeJson("GET", "/api/home/errors/summary", QJsonObject{{"ok", true}, {"apps", QJsonArray{}}});
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Waits for the old error to clear as well, since loading() alone could be false before the
    // new answer has been taken in.
    ASSERT_TRUE(test::waitUntil([&] { return !view.store().error().has_value() && !view.store().loading(); }));
    EXPECT_FALSE(status->isVisible());
    // The empty line is for a successful load with no apps. The failure above had no rows either,
    // and there it had to stay hidden.
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "No errors reported yet.");
}

} // namespace
} // namespace tolvane
