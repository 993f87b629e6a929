// The alert checks through the main window against the demo fleet: Settings
// → "Notifications…" → "Alert check" opens the screen in its sheet, which
// reads the first page and the checker's settings; "Wrong" lists only wrong
// alerts; a chosen alert shows why and a better wording; "Disagree" with a
// note saves the owner's answer; and with "-alert-disagree" among the
// launch arguments the form is open at once.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/alerts/AlertCheckDetailBody.h"
#include "TolvaneKit/views/alerts/AlertCheckEntry.h"
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "TolvaneKit/views/alerts/AlertCheckSettingsCard.h"
#include "TolvaneKit/views/alerts/AlertCheckView.h"
#include "TolvaneKit/views/notify/NotificationSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Serves as the key for the list reads and as the base of the feedback path. requestsTo() matches
// it without the query, so the plain and the filtered read are both found under it.
const QString kAlertDesktopAudit = QStringLiteral("/api/home/notify/audit");

// Drives the alert check from the main window down. openAlertChecks() builds the context, the app
// and the window in that order and clicks through to the screen. After that a test finds widgets
// by object name with shown() and text(), and reads the state behind them from the screen's model.
class AlertCheckDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the session is then stored before openAlertChecks() builds
        // the context and the app.
        AppShellTest::SetUp();
        storeDemoSession(false);
        cookiePair = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    }
    void TearDown() override
    {
        // The window was built on *app, which the base fixture holds, so it has to go before the
        // base tears down.
        window.reset();
        AppShellTest::TearDown();
    }
    /// Settings → "Notifications…" → "Alert check"; the screen once its first page shows.
    AlertCheckView* openAlertChecks(QStringList arguments = {})
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions(std::move(arguments)));
        // The machine list is read to its end before the window exists, so the window starts with
        // the fleet already known.
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->openSettings();
        // This function returns a value, so the ASSERT macros can't be used in it. Each step
        // records its failure with EXPECT, and a missing widget ends it with nullptr, which the
        // tests assert on.
        EXPECT_TRUE(test::openSettingsTab(window->settingsWindow(), "general", "notifications"));
        auto* notifications = window->settingsWindow()->findChild<QPushButton*>("settings-notifications");
        EXPECT_TRUE(notifications);
        if (!notifications) return nullptr;
        notifications->click();
        QPushButton* entry = nullptr;
        // The lambda stores the widget while it polls, so the hit is still at hand after the wait.
        // On a timeout `entry` stays null.
        EXPECT_TRUE(test::waitUntil([&] { return (entry = shown<QPushButton>("ntf-alert-check")) != nullptr; }));
        if (!entry) return nullptr;
        EXPECT_EQ(entry->accessibleName(), "Alert check");
        EXPECT_TRUE(shown<NotificationSettingsView>("notification-settings")->alertCheckSlot()->isAncestorOf(entry)) << "in the page's slot";
        entry->click();
        AlertCheckView* screen = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (screen = shown<AlertCheckView>("alert-check")) != nullptr; }));
        if (!screen) return nullptr;
        // The alerts and the settings card must both be there, because the tests compare them
        // right after this returns.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->model()->items().isEmpty() && screen->card(); }));
        return screen;
    }
    // Searches under every top-level widget, because the sheet is a window of its own. Pending
    // events run first, so that a widget just shown or hidden counts as such. Hidden widgets of
    // the same name are passed over, and nullptr also serves the tests as proof that something is
    // not on screen.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    QString text(const QString& name) const
    {
        // A missing label gives an empty string, so a wait can poll for a text before its label
        // exists.
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    void clickRow(AlertCheckView* screen, int row)
    {
        QListView* list = screen->listView();
        const QModelIndex index = screen->listModel()->index(row);
        // visualRect() is relative to the viewport, so a row outside it must be scrolled in before
        // its centre can be clicked.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    QByteArray cookiePair;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// Walks one alert from the unfiltered first page through the "Wrong" filter and the detail to a
// saved answer, checking each request the server got along the way.
TEST_F(AlertCheckDesktop, TheScreenFromSettingsFiltersWrongAndSavesADisagreement)
{
    AlertCheckView* screen = openAlertChecks();
    ASSERT_TRUE(screen);
    // window() gives the top-level widget around the screen, so the cast proves that the screen
    // sits in a sheet and not in the Settings window itself.
    auto* sheet = qobject_cast<SheetWindow*>(screen->window());
    ASSERT_TRUE(sheet);
    EXPECT_GE(sheet->width(), 820);
    EXPECT_GE(sheet->height(), 640);
    EXPECT_EQ(server().requestsTo(kAlertDesktopAudit).first().rawPathAndQuery, "/api/home/notify/audit?limit=50");
    EXPECT_EQ(screen->model()->items().size(), 50) << "the malformed element is stepped over";
    // The four counts add up to 30 + 30 + 15 + 15 = 90 alerts while a page holds 50, which is why
    // the button for more must show below.
    EXPECT_TRUE(text("alert-counts").startsWith("Correct 30 \u00B7 Vague 30 \u00B7 Wrong 15 \u00B7 Checking 15")) << text("alert-counts").toStdString();
    EXPECT_EQ(screen->card()->value().model, "gpt-6-luna") << "the stored checker settings";
    ASSERT_TRUE(shown<QPushButton>("alert-load-more"));

    shown<QPushButton>("alert-filter-wrong")->click();
    // Waits for the loading to end as well as for the count. The 15 items match the "Wrong 15"
    // counted above and fit in one page of 50, so no further page is offered.
    ASSERT_TRUE(test::waitUntil([&] { return screen->model()->items().size() == 15 && !screen->model()->loading(); }));
    EXPECT_EQ(server().requestsTo(kAlertDesktopAudit).last().rawPathAndQuery, "/api/home/notify/audit?limit=50&verdict=wrong");
    for (const AlertAuditItem& item : screen->model()->items()) EXPECT_EQ(item.check.chipLabel(), "Wrong");
    EXPECT_FALSE(shown<QPushButton>("alert-load-more")) << "one page holds every wrong alert";
    EXPECT_TRUE(shown<QLabel>("alert-choose"));

    clickRow(screen, 0);
    ASSERT_TRUE(test::waitUntil([&] { return shown<AlertCheckDetailBody>("alert-detail") != nullptr; }));
    // Kept before the answer is saved, since the feedback path checked below contains it.
    const QString id = screen->model()->items().first().id;
    EXPECT_EQ(screen->model()->selectedID(), id);
    EXPECT_EQ(text("alert-why"), "The session says signing failed and nothing was uploaded.");
    EXPECT_EQ(text("alert-suggestion"), "Signing failed: the certificate expired, so nothing was uploaded.");
    shown<QPushButton>("alert-disagree")->click();
    auto* note = shown<QPlainTextEdit>("alert-disagree-note");
    ASSERT_TRUE(note);
    EXPECT_TRUE(shown<QPushButton>("alert-disagree-verdict-wrong")->isChecked()) << "the form starts at the checker's verdict";
    shown<QPushButton>("alert-disagree-verdict-vague")->click();
    // The spaces at both ends are deliberate: the label and the request body below must hold the
    // note without them.
    note->setPlainText(QStringLiteral("  It was only half wrong.  "));
    shown<QPushButton>("alert-disagree-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return text("alert-your-answer") == "Your answer: Vague \u2014 It was only half wrong."; }));
    // The body is compared as raw text, so the order of the keys counts too: "verdict" first, then
    // "note".
    EXPECT_EQ(server().requestsTo(kAlertDesktopAudit + "/" + id + "/feedback").last().body, R"({"verdict":"vague","note":"It was only half wrong."})");
    EXPECT_FALSE(shown("alert-disagree-form"));

    shown<QPushButton>("alert-check-done")->click();
    EXPECT_TRUE(test::waitUntil([&] { return shown<AlertCheckView>("alert-check") == nullptr; }));
}

// The flag only changes how the detail of a chosen alert starts, so a row still has to be clicked.
// Nothing is filtered here, and the alert in row 1 has the verdict "Vague", which the form takes
// as its starting choice.
TEST_F(AlertCheckDesktop, TheDisagreeFlagOpensTheFormAtOnce)
{
    AlertCheckView* screen = openAlertChecks({QStringLiteral("-alert-disagree")});
    ASSERT_TRUE(screen);
    clickRow(screen, 1);
    ASSERT_TRUE(test::waitUntil([&] { return shown("alert-disagree-form") != nullptr; }));
    EXPECT_TRUE(shown<QPushButton>("alert-disagree-verdict-vague")->isChecked());
    EXPECT_TRUE(shown<QPlainTextEdit>("alert-disagree-note")->toPlainText().isEmpty());
    // The open form takes the place of the agree button.
    EXPECT_FALSE(shown("alert-agree"));
}

} // namespace tolvane
