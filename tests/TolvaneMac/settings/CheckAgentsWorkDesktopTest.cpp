// The "Check agents' work" pane through the main window against the demo
// fleet: a link naming "checks.nightly-budget" lights the stepper; controls
// stay disabled until the first load ends; a settings failure shows only the
// inline error and reads no spend; one failing role shows "Reviewer: …";
// "Save settings" PUTs all eight keys and reloads; a failed save keeps every
// edit and shows "Save failed: …" at the top.
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/checks/CheckAgentsWorkSettingsView.h"
#include "TolvaneKit/views/settings/checks/SpendMeterRow.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsDesktopTest.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Tests the pane that holds the budgets and models for checking agents' work, against scripted
// answers of the demo server. A test sets its answers, opens the pane by link or by tab and waits
// with paneLoaded() until the store is idle; only then are values compared. Widgets are reached
// through in(), which starts at the visible pane each time. The default locale is switched for the
// length of each test, because the amounts are compared as text.
class CheckAgentsWorkDesktop : public test::SettingsDesktopTest {
protected:
    void SetUp() override
    {
        SettingsDesktopTest::SetUp();
        // Amounts follow the owner's locale; the expectations are written for US English.
        previousLocale = QLocale();
        // The default locale belongs to the whole process, and must be set before open() creates
        // the widgets that format amounts, such as "$5.00".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The base goes first, so the locale is put back only after its teardown is done.
        SettingsDesktopTest::TearDown();
        QLocale::setDefault(previousLocale);
    }
    QLocale previousLocale;
    void open()
    {
        openWindowAndSettings();
    }
    CheckAgentsWorkSettingsView* pane() const
    {
        // Lets a page change finish before looking, then takes the visible pane, so a hidden one
        // is never returned.
        QApplication::processEvents();
        for (auto* p : settings()->findChildren<CheckAgentsWorkSettingsView*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // Finds hidden widgets as well, unlike pane() itself, which is what lets tests assert that an
    // error line is there but not visible. Gives nullptr while no pane is shown.
    template <class W> W* in(const QString& name) const { return pane() ? pane()->findChild<W*>(name) : nullptr; }
    bool paneLoaded() const
    {
        // An absent pane counts as not loaded, so this may be called while the pane is still
        // opening.
        return test::waitUntil([&] { return pane() && !pane()->store()->busy(); });
    }
    // A failed ASSERT leaves only this helper, not the test, so the tests assert paneLoaded()
    // right after it.
    void openPane() { ASSERT_TRUE(test::openSettingsTab(settings(), "models", "check-agents-work")); }
    static void screen(QWidget* widget, const QString& name)
    {
        // Pictures are taken only when the variable names a folder; otherwise this does nothing.
        // The whole window is grabbed, not just the widget passed in.
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

};

} // namespace

// Opens the pane by link while the first read is held back, to see the controls disabled and then
// enabled, and the linked setting marked.
TEST_F(CheckAgentsWorkDesktop, ALinkLightsTheNightlyBudgetAndControlsWaitForTheFirstLoad)
{
    // The 400 ms delay leaves time to look at the disabled controls. The settings object is empty,
    // so the amounts checked later are defaults: $5.00 a night and a $20.00 limit.
    server().script("GET", "/api/verify/settings", SimResponse::json(QJsonObject{{"settings", QJsonObject{}}}).withDelay(400));
    open();
    ASSERT_TRUE(settings()->openURL(QUrl("tolvane://settings/models/check-agents-work?setting=checks.nightly-budget")));
    ASSERT_TRUE(test::waitUntil([&] { return pane() != nullptr; }));
    EXPECT_FALSE(in<QPushButton>("checks-save")->isEnabled()) << "disabled until the first load ends";
    EXPECT_FALSE(in<QDoubleSpinBox>("checks-nightly-budget")->isEnabled());
    // The mark is named after the setting in the link, with a dot, and the stepper inside it has a
    // hyphen in its name.
    auto* mark = settings()->findChild<SettingsV2SettingHighlight*>("checks.nightly-budget");
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->active());
    EXPECT_TRUE(mark->isAncestorOf(in<QDoubleSpinBox>("checks-nightly-budget")));
    ASSERT_TRUE(paneLoaded());
    EXPECT_TRUE(in<QPushButton>("checks-save")->isEnabled());
    EXPECT_TRUE(in<QDoubleSpinBox>("checks-nightly-budget")->isEnabled());
    EXPECT_EQ(in<QDoubleSpinBox>("checks-nightly-budget")->text(), "$5.00");
    // The spend comes from a read of its own, so the meter gets its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return in<SpendMeterRow>("checks-judge-meter")->amountsText() == "$3.50 / $20.00"; }));
    screen(settings(), "settings-check-agents-work");
}

// Fails the first settings read and then retries. The spend counter tells the two apart: it stays
// at 0 after the failure and reaches 1 once the settings have loaded.
TEST_F(CheckAgentsWorkDesktop, ASettingsFailureShowsOnlyTheInlineErrorAndReadsNoSpend)
{
    // This answer serves one request, so the retry below gets the server's normal one.
    server().script("GET", "/api/verify/settings", SimResponse::error(500, "boom"));
    open();
    openPane();
    ASSERT_TRUE(paneLoaded());
    auto* error = in<InlineSettingsError>("checks-inline-error");
    ASSERT_TRUE(error && error->isVisible());
    EXPECT_TRUE(error->message().startsWith("Verification settings could not load: ")) << error->message().toStdString();
    EXPECT_TRUE(error->retryButton()->isVisible());
    EXPECT_EQ(server().hitCount("/api/verify/spend"), 0);
    // With no spend read the meter shows nothing spent, against the default limit.
    EXPECT_EQ(in<SpendMeterRow>("checks-judge-meter")->amountsText(), "$0.00 / $20.00");
    EXPECT_FALSE(in<QLabel>("checks-spend-error")->isVisible());
    EXPECT_TRUE(in<QPushButton>("checks-save")->isEnabled()) << "the controls are enabled once the load ends";

    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/verify/spend") == 1; }));
    ASSERT_TRUE(paneLoaded());
    EXPECT_FALSE(in<InlineSettingsError>("checks-inline-error")->isVisible());
}

TEST_F(CheckAgentsWorkDesktop, OneFailingRoleShowsItsLine)
{
    open();
    // A handler is needed because the answer depends on the role: "reviewer" gets a 503, other
    // roles get one model. It is set before openPane(), as opening the pane starts the reads.
    server().route("GET", "/api/verify/models", [](const homesim::SimRequest& request) {
        if (request.queryValue("role") == "reviewer") return SimResponse::error(503, "busy");
        return SimResponse::json(QJsonObject{{"models", QJsonArray{QJsonObject{{"id", "m"}, {"name", "M"}}}}});
    });
    openPane();
    ASSERT_TRUE(paneLoaded());
    auto* status = in<QLabel>("checks-catalog-status");
    // The label exists from the start and is only hidden, so the wait is for its visibility and
    // not for the widget.
    ASSERT_TRUE(test::waitUntil([&] { return status->isVisible(); }));
    EXPECT_TRUE(status->text().startsWith("Reviewer: ")) << status->text().toStdString();
}

// Saves twice: the first time the server accepts and the pane reloads, the second time it refuses
// and both edited budgets must survive.
TEST_F(CheckAgentsWorkDesktop, SavePutsAllEightKeysThenReloadsAndAFailedSaveKeepsTheEdit)
{
    open();
    openPane();
    ASSERT_TRUE(paneLoaded());
    auto* nightly = in<QDoubleSpinBox>("checks-nightly-budget");
    nightly->stepUp();
    // One step is 50 cents: $5.00 becomes $5.50.
    EXPECT_EQ(nightly->text(), "$5.50");
    ASSERT_TRUE(test::waitUntil([&] { return in<SpendMeterRow>("checks-tuning-meter")->amountsText() == "$1.25 / $5.50"; }))
        << "the meter follows the stepper before saving";
    // The spend is read again as part of each load, so one more read than this shows that the save
    // was followed by a reload.
    const int reads = server().hitCount("/api/verify/spend");
    QTest::mouseClick(in<QPushButton>("checks-save"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/verify/spend") == reads + 1; })) << "a reload after the save";
    ASSERT_TRUE(paneLoaded());
    QJsonObject put;
    // Reads and writes share this path, so only PUTs are looked at, and the last one wins.
    for (const auto& r : server().requestsTo("/api/verify/settings"))
        if (r.method == "PUT") put = QJsonDocument::fromJson(r.body).object();
    // Only one value was edited, yet all eight keys go out: the save sends the full settings and
    // not just the change.
    EXPECT_EQ(put.keys().size(), 8);
    EXPECT_EQ(put.value("nightlyBudgetUsd").toDouble(), 5.5);
    EXPECT_EQ(in<QLabel>("checks-status")->text(), "Settings saved successfully.");

    // Set after the first save, so that only the second one fails.
    server().script("PUT", "/api/verify/settings", SimResponse::error(500, "disk"));
    in<QDoubleSpinBox>("checks-monthly-budget")->stepUp();
    QTest::mouseClick(in<QPushButton>("checks-save"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return in<QLabel>("checks-status")->text().startsWith("Save failed: "); }));
    ASSERT_TRUE(paneLoaded());
    auto* error = in<InlineSettingsError>("checks-inline-error");
    EXPECT_TRUE(error->isVisible());
    // The failure is shown in two places, the status line and the inline error, with the same
    // text.
    EXPECT_EQ(error->message(), in<QLabel>("checks-status")->text());
    // A step here is one dollar, from 20 to 21. The nightly 5.5 below comes from the save that
    // worked, so a failed save puts neither field back.
    EXPECT_EQ(in<QDoubleSpinBox>("checks-monthly-budget")->value(), 21.0) << "the edit is kept";
    EXPECT_EQ(in<QDoubleSpinBox>("checks-nightly-budget")->value(), 5.5);
}

} // namespace tolvane
