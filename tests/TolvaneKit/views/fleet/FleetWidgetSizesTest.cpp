// The three widget sizes side by side over what the service reads from the
// demo fleet: the report, a server failure, no sign-in and a pending report,
// each with the texts of its result in every size. With TOLVANE_SCREENS_DIR
// set each is written there as fleet-widgets-<state>.png.
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/views/fleet/FleetAttentionRow.h"
#include "TolvaneKit/views/fleet/FleetStatusMediumView.h"
#include "TolvaneKit/views/fleet/FleetStatusRectangularView.h"
#include "TolvaneKit/views/fleet/FleetStatusService.h"
#include "TolvaneKit/views/fleet/FleetStatusSmallView.h"
#include "TolvaneKit/views/fleet/FleetWidgetSizes.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

// Connects the real service to the widgets: each state is set on the demo server, read over HTTP
// and then shown. The cookie cache belongs to the process, so it is cleared in SetUp and again
// before every read; otherwise a cookie from an earlier test or read would decide the result.
class FleetWidgetSizesTest : public test::DemoFleetTest {
protected:
    // The base class sets up first, since the demo fleet must be in place before a test uses it;
    // the cache is cleared last, so nothing the base does can leave a cookie in it.
    void SetUp() override
    {
        test::DemoFleetTest::SetUp();
        SessionCookieCache::write(std::nullopt);
    }
    // Switches the demo server to a mode, then loads the status as the app would, with or without
    // a cookie in the keychain.
    FleetStatusResult read(const char* mode, bool withCookie = true)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a result.
        EXPECT_EQ(signedIn("POST", "/api/homesim/dozozaziviz-status/mode", QJsonObject{{"mode", mode}}).status, 200);
        // A read keeps the keychain's cookie in the process cache: start from none.
        SessionCookieCache::write(std::nullopt);
        // The fixture's cookie has the form name=value and the keychain stores the value alone, so
        // the part after the first '=' is taken: "cli_session=abc" gives "abc".
        const KeychainStore keychain = withCookie ? KeychainStore::inMemory({{QStringLiteral("cli_session"),
                                                                             QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1))}})
                                                : KeychainStore::inMemory();
        return test::runTask(FleetStatusService(baseUrl(), keychain).load());
    }
    static QString textOf(const QWidget* root, const char* name)
    {
        const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Lays out and shows the widget in every run, and writes the picture only when the directory
    // is set. The size check in the test relies on the first part, so the early return must stay
    // behind it.
    static void writeScreen(FleetWidgetSizes& sizes, const QString& state)
    {
        sizes.adjustSize();
        sizes.show();
        QCoreApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        // Creates missing parent directories too and succeeds if the directory is already there,
        // so repeated runs can share one.
        QDir().mkpath(screens);
        // The image format follows from the .png suffix. A failed save fails the test, so a
        // missing picture does not go unnoticed.
        EXPECT_TRUE(sizes.grab().save(screens + QStringLiteral("/fleet-widgets-") + state + QStringLiteral(".png")));
    }
};

} // namespace

// One widget is taken through four results with setResult, so each step also checks that the texts
// of the state before have been replaced. The views are asked for again through the accessors
// after every change, and no pointer from an earlier state is kept.
TEST_F(FleetWidgetSizesTest, EachStateInEverySize)
{
    FleetWidgetSizes sizes(read("report"));
    // The console look is dark first.
    Appearance::setSchemeOverride(&sizes, ColorScheme::dark);
    // An ASSERT: if the first read failed, all checks of the report below would fail for that one
    // reason.
    ASSERT_NE(sizes.result().report(), nullptr);
    writeScreen(sizes, QStringLiteral("report"));
    // Read after writeScreen, which has run the layout; before that the size would not be settled.
    EXPECT_EQ(sizes.findChild<QWidget*>("fleet-widget-small")->size(), FleetWidgetSizes::smallSize);
    EXPECT_EQ(textOf(sizes.small(), "fleet-small-headline"), "1 stuck");
    EXPECT_EQ(textOf(sizes.small(), "fleet-small-session"), "Render the product video");
    EXPECT_EQ(textOf(sizes.small(), "fleet-small-detail"), "12m \u00B7 studio-mac");
    EXPECT_EQ(sizes.medium()->findChildren<FleetAttentionRow*>().size(), 2) << "the fixture has three";
    EXPECT_EQ(textOf(sizes.medium(), "fleet-stamp"), "as of 6:40 AM");
    EXPECT_EQ(textOf(sizes.rectangular(), "fleet-rectangular-elapsed"), "12m");

    // The same failure reads differently by size: medium carries the server's message in its
    // detail, rectangular only the general title.
    sizes.setResult(read("500"));
    writeScreen(sizes, QStringLiteral("failure"));
    EXPECT_EQ(textOf(sizes.small(), "fleet-widget-message-title"), "Fleet status unavailable");
    EXPECT_EQ(textOf(sizes.medium(), "fleet-widget-message-detail"), "The fleet status report could not be read.");
    EXPECT_EQ(textOf(sizes.rectangular(), "fleet-rectangular-message"), "Fleet status unavailable");

    // The server would answer with a full report here. The sign-in card appears only because
    // neither the keychain nor the cleared cache has a cookie.
    sizes.setResult(read("report", /*withCookie=*/false));
    writeScreen(sizes, QStringLiteral("signed-out"));
    EXPECT_EQ(textOf(sizes.medium(), "fleet-widget-message-title"), "Open Tolvane");
    EXPECT_EQ(textOf(sizes.small(), "fleet-widget-message-detail"), "Sign in so the widget can read your fleet.");
    EXPECT_EQ(textOf(sizes.rectangular(), "fleet-rectangular-message"), "Open Tolvane to sign in");

    sizes.setResult(read("pending"));
    writeScreen(sizes, QStringLiteral("pending"));
    EXPECT_EQ(textOf(sizes.small(), "fleet-small-headline"), "Waking up");
    EXPECT_EQ(textOf(sizes.medium(), "fleet-medium-quiet"), "The dozozaziviz hasn\u2019t swept the fleet yet.");
    // The report state had a stamp in this size, so this also fails if the earlier one is left in
    // the view.
    EXPECT_EQ(sizes.medium()->findChild<QWidget*>("fleet-stamp"), nullptr);
    EXPECT_EQ(textOf(sizes.rectangular(), "fleet-rectangular-supporting"), "waiting for the first sweep");
}

} // namespace tolvane
