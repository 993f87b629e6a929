// The "--widgets" preview through the application against the demo fleet:
// started with the flag, a preview window opens beside the main window with
// the kit's fleet store over the demo fleet (its session count, its refresh
// state and error lines, "Refresh") and the three status widget sizes over
// the fleet status report; "Refresh" runs a visible pass and reads the status
// again. Started without the flag nothing of it is built. With
// TOLVANE_SCREENS_DIR set the window is written there as fleet-widgets-preview.png.
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "TolvaneKit/views/fleet/FleetAttentionRow.h"
#include "TolvaneKit/views/fleet/FleetStatusMediumView.h"
#include "TolvaneKit/views/fleet/FleetStatusRectangularView.h"
#include "TolvaneKit/views/fleet/FleetStatusSmallView.h"
#include "TolvaneKit/views/fleet/FleetWidgetSizes.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/preview/FleetWidgetsPreview.h"
#include "TolvaneMac/preview/FleetWidgetsPreviewController.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

const QString kPreviewSearchRoute = QStringLiteral("/api/home/session-search");
const QString kPreviewStatusRoute = QStringLiteral("/api/home/dozozaziviz-status");

class FleetWidgetsPreviewDesktop : public test::AppShellTest {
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
    void open(QStringList arguments)
    {
        makeApp(std::move(arguments));
        window = std::make_unique<MainWindow>(*app);
        window->show();
        ASSERT_TRUE(test::waitUntil([&] { return window->content() != nullptr; }));
    }
    static QWidget* previewWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("fleet-widgets-preview")) return top;
        return nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(FleetWidgetsPreviewDesktop, StartedWithTheFlagThePreviewShowsTheDemoFleetAndTheThreeSizes)
{
    open({QStringLiteral("--widgets")});
    auto* controller = window->content()->controller<FleetWidgetsPreviewController>();
    ASSERT_NE(controller, nullptr);
    auto* preview = qobject_cast<FleetWidgetsPreview*>(previewWindow());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview, controller->window());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isWindow());
    EXPECT_EQ(preview->windowTitle(), "Tolvane · Widgets preview");

    const FleetStore& store = controller->store();
    ASSERT_TRUE(test::waitUntil([&] { return store.hasCompletedFirstRefresh() && !store.isRefreshing(); }));
    ASSERT_TRUE(test::waitUntil([&] { return preview->sizes()->isVisible(); }));

    // The demo fleet's whole list, as the server gives it to anyone signed in.
    const QByteArray cookie = "cli_session=" + SessionCookieCache::read().value_or(QString()).toUtf8();
    const Reply search = send("GET", QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1"), {}, {{"Cookie", cookie}});
    ASSERT_EQ(search.status, 200);
    const qsizetype demoRows = search.json().toObject().value("sessions").toArray().size();
    ASSERT_GT(demoRows, 1);
    EXPECT_EQ(store.searchSessions().size(), demoRows);
    EXPECT_TRUE(preview->sessionCount()->text().startsWith(QStringLiteral("%1 sessions \u00B7 ").arg(demoRows)))
        << preview->sessionCount()->text().toStdString();
    EXPECT_TRUE(preview->refreshState()->text().startsWith(QStringLiteral("Refreshed at "))) << preview->refreshState()->text().toStdString();
    EXPECT_EQ(preview->problems()->text(), FleetWidgetsPreview::problemsText(store));

    // The three sizes over the demo fleet's status report, read with the app's sign-in.
    FleetWidgetSizes* sizes = preview->sizes();
    ASSERT_NE(sizes->result().report(), nullptr);
    EXPECT_EQ(sizes->small()->findChild<QLabel*>("fleet-small-headline")->text(), "1 stuck");
    EXPECT_EQ(sizes->medium()->findChildren<FleetAttentionRow*>().size(), 2);
    EXPECT_EQ(sizes->rectangular()->findChild<QLabel*>("fleet-rectangular-headline")->text(), "1 stuck");
    for (const char* name : {"fleet-widget-small", "fleet-widget-medium", "fleet-widget-rectangular"})
        EXPECT_TRUE(sizes->findChild<QWidget*>(name)->isVisible()) << name;

    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        Appearance::setSchemeOverride(preview, ColorScheme::dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(preview->grab().save(screens + QStringLiteral("/fleet-widgets-preview.png")));
        Appearance::setSchemeOverride(preview, ColorScheme::unknown);
    }

    // "Refresh": one more visible pass and one more status read.
    const int searches = server().hitCount(kPreviewSearchRoute);
    const int reads = server().hitCount(kPreviewStatusRoute);
    auto* refresh = preview->findChild<QAbstractButton*>("fleet-preview-refresh");
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kPreviewStatusRoute) == reads + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kPreviewSearchRoute) == searches + 1 && !store.isRefreshing(); }));
    EXPECT_TRUE(refresh->isEnabled());
}

TEST_F(FleetWidgetsPreviewDesktop, WithoutTheFlagNothingOfThePreviewIsBuilt)
{
    open({});
    EXPECT_EQ(window->content()->controller<FleetWidgetsPreviewController>(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(previewWindow(), nullptr);
    EXPECT_EQ(server().hitCount(kPreviewStatusRoute), 0);
}

} // namespace tolvane
