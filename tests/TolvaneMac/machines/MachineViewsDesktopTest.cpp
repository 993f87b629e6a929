// The machine views through the main window against the demo fleet: Fleet →
// "Machine icons & names…" shows every machine's status; a rename saves and
// shows after a reload; reconnect, disconnect and removal as the owner drives
// them; Settings → "Add a computer" follows a new computer up to "Ready".
// With TOLVANE_SCREENS_DIR set the page is written there as
// machine-icons-names.png.
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/machines/ComputerSetupSheet.h"
#include "TolvaneKit/views/machines/MachineDisplayCard.h"
#include "TolvaneKit/views/machines/MachineDisplayEditSection.h"
#include "TolvaneKit/views/machines/MachineDisplaySettingsView.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneKit/views/machines/MachineDisconnectControl.h"
#include "TolvaneKit/views/machines/MachineOfflineReconnect.h"
#include "TolvaneKit/views/machines/MachineRemovalControl.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"

#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Works the machine pages of the desktop app as the owner would, with clicks and typed text,
// against the demo fleet on a simulated server. The fixture signs in, loads the machines and shows
// the main window; openPage then brings up the settings page, and widgets are found by object
// names that mostly end in the machine's key. After each action a test waits for the page to
// change, then compares it with the requests the server received. Steps that depend on a delay
// move forward through advanceUntil, which pushes the manual clock.
const QString kDisplay = QStringLiteral("/api/home/machine-display");

/// Types `text` into `field` one character at a time, as key events (any script).
void typeInto(QWidget* field, const QString& text)
{
    // Each character goes out as the event's text with an unknown key code, so any script can be
    // typed without a key for it. sendEvent delivers straight to the field and returns when it is
    // handled, so no focus or waiting is needed. A character outside the basic plane would arrive
    // as two halves; the names used here have none.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

// Brings up the whole app on the demo session for each test. What is declared here is the window
// and the helpers; the rest comes from AppShellTest.
class MachineViewsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        // The clock is set to the present before makeContext, so the context and the app start
        // from a current time and not from the clock's default.
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // The machine list is fetched before the window is shown, so the window starts with the
        // fleet already known.
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
    }
    void TearDown() override
    {
        // Sheets and the settings window are top-level widgets of their own, so they are closed
        // first; then the main window goes, before the base fixture ends the app it was made from.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible()) top->close();
        window.reset();
        AppShellTest::TearDown();
    }

    /// Fleet → "Machine icons & names…", as the owner picks it; the page once loaded.
    MachineDisplaySettingsView* openPage()
    {
        // Gives null when the menu, its entry or the page is missing, or when the page does not
        // finish loading in time, so each caller asserts the result before using it.
        auto* menu = window->menuBar()->findChild<QMenu*>("fleet-menu");
        if (!menu) return nullptr;
        // In an action's text a literal ampersand is written "&&", since a single one marks the
        // shortcut letter; the text is brought back to plain form before it is compared.
        for (QAction* a : menu->actions())
            if (a->text().replace("&&", "&") == "Machine icons & names…") {
                MachineDisplaySettingsView* page = nullptr;
                a->trigger();
                const bool shown = test::waitUntil([&] {
                    // The page lives in a window of its own, so all top-level widgets are
                    // searched. The visibility check passes over a page that is hidden but not yet
                    // deleted.
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* p = top->findChild<MachineDisplaySettingsView*>(); p && p->isVisible()) page = p;
                    return page != nullptr;
                });
                if (!shown || !test::waitUntil([&] { return page->isLoaded(); })) return nullptr;
                return page;
            }
        return nullptr;
    }
    void closePage(MachineDisplaySettingsView* page)
    {
        // QPointer turns null once the sheet is deleted. Waiting for that as well as for the flag
        // in ops() means that the next openPage cannot pick up the old page; `page` itself is
        // dangling afterwards. The ASSERT leaves this helper, not the calling test.
        QPointer<QWidget> sheet = page->window();
        sheet->findChild<QPushButton*>("sheet-done")->click();
        ASSERT_TRUE(test::waitUntil([&] { return !app->ops().showMachineDisplay() && !sheet; }));
    }
    static QString status(MachineDisplaySettingsView* page, const QString& key)
    {
        // A missing label gives "(no card)", so a comparison fails with readable text instead of
        // reading through a null pointer.
        auto* pill = page->findChild<QLabel*>("machine-status-" + key);
        return pill ? pill->text() : QStringLiteral("(no card)");
    }
    // Finds a child at any depth by object name and gives null when there is none; a caller that
    // goes on without a check relies on the widget being there.
    template <class W> static W* in(QWidget* root, const QString& name) { return root->findChild<W*>(name); }
    /// Moves the clock on in steps until `pred` holds (other work of the window sleeps on it too).
    template <class Pred> bool advanceUntil(Pred pred, qint64 stepMs)
    {
        // The condition is tested before the clock moves, so time stands still once it holds, and
        // again right after the step. Keep the step shorter than the state being waited for, or a
        // short-lived text could be passed over.
        return test::waitUntil([&] {
            if (pred()) return true;
            clock.advance(stepMs);
            return pred();
        });
    }

    // Built on the app held by the base fixture, so it must be reset before
    // AppShellTest::TearDown.
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MachineViewsDesktop, TheFleetMenuShowsEachMachinesStatusAndTheControlsItNeeds)
{
    MachineDisplaySettingsView* page = openPage();
    ASSERT_TRUE(page);
    struct Case {
        const char* key;
        const char* status;
    } cases[] = {
        {"server", "Online"},       {"workstation", "Online"},   {"studio-mac", "Online"},
        {"build-box", "Disconnected"}, {"lab-pc", "Update needed"}, {"render-node", "Offline"},
    };
    // The key is added to the message because three of the cases expect the same "Online" and
    // would otherwise look alike in a failure.
    for (const Case& c : cases) EXPECT_EQ(status(page, c.key), c.status) << c.key;
    // The helper of the Windows machine needs an update: its note and "Fix connection".
    auto* fix = in<QPushButton>(page, "machine-fix-connection-lab-pc");
    ASSERT_TRUE(fix);
    EXPECT_TRUE(fix->isVisible());
    EXPECT_EQ(in<QLabel>(page, "machine-note-lab-pc")->text(), "Its Tolvane helper needs an update. Fix connection installs it.");
    // The server and this computer carry no controls; the offline machine its reconnect block.
    EXPECT_FALSE(page->card("server")->disconnectControl());
    EXPECT_FALSE(page->card("workstation")->disconnectControl());
    EXPECT_FALSE(in<QWidget>(page, "machine-tools-rescan-server"));
    ASSERT_TRUE(page->card("render-node")->reconnect());
    EXPECT_EQ(page->card("render-node")->reconnect()->reasonText(), "Render node stopped answering five minutes ago.");
    EXPECT_TRUE(in<QPushButton>(page, "machine-connect-build-box")->isVisible());

    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    // The picture is taken before "Fix connection" is pressed, while lab-pc still shows that it
    // needs an update. Without the variable the block is skipped and the rest of the test is the
    // same.
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        page->window()->resize(640, 900);
        // The new size has to be laid out before the scroll area can work out where the card is;
        // the second round of events lets the scrolled view settle before the grab.
        QCoreApplication::processEvents();
        // The machines that need the owner: the Windows helper and the offline one.
        if (auto* scroll = page->window()->findChild<QScrollArea*>("machine-display-scroll"))
            scroll->ensureWidgetVisible(page->card("render-node"), 0, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->window()->grab().save(screens + QStringLiteral("/machine-icons-names.png")));
    }

    // Fix connection updates the helper; the check then finds nothing wrong.
    fix->click();
    ASSERT_TRUE(test::waitUntil([&] { return in<QLabel>(page, "machine-connection-message-lab-pc")->text() == "Connected again."; }));
    // Read without another wait, so the status pill must already have changed by the time the
    // message appears.
    EXPECT_EQ(status(page, "lab-pc"), "Online");
    // The same button pointer is used after the fix, so the card has to hide the button and keep
    // it alive; rebuilding the card would leave `fix` dangling.
    EXPECT_FALSE(fix->isVisible());

    // The CLI scan asks the machine and shows what it found.
    in<QPushButton>(page, "machine-tools-rescan-studio-mac")->click();
    ASSERT_TRUE(test::waitUntil([&] { return in<QLabel>(page, "machine-tools-rescan-result-studio-mac")->isVisible(); }));
    EXPECT_EQ(in<QLabel>(page, "machine-tools-rescan-result-studio-mac")->text(), "Found: claude");
}

TEST_F(MachineViewsDesktop, ARenameSavesThroughTheDisplayStoreAndShowsAfterAReload)
{
    MachineDisplaySettingsView* page = openPage();
    ASSERT_TRUE(page);
    in<QPushButton>(page, "machine-edit-studio-mac")->click();
    auto* field = in<QLineEdit>(page, "machine-display-name-studio-mac");
    ASSERT_TRUE(field);
    field->selectAll();
    typeInto(field, QString::fromUtf8("Caf\xC3\xA9"));
    QTest::keyClicks(field, QString(45, QLatin1Char('x')));
    // "Café" is 4 characters and 45 more are typed, which makes 49; the field keeps the first 40.
    EXPECT_EQ(field->text().size(), 40) << "the name is cut to 40 characters as it is typed";
    // Selects the whole cut name so that the next typed character replaces it.
    field->selectAll();
    typeInto(field, QString::fromUtf8("Caf\xC3\xA9"));
    QTest::mouseClick(in<QWidget>(page, "machine-icon-tile-mac-mini"), Qt::LeftButton);
    EXPECT_EQ(page->card("studio-mac")->editor()->selectedIcon(), "mac-mini");
    const int puts = server().hitCount(kDisplay);
    in<QPushButton>(page, "machine-display-save-studio-mac")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->statusMessage() == QStringLiteral("Saved across your devices."); }));
    QJsonObject body;
    // There is no break, so the last PUT to this path wins. The method is checked here because
    // hitCount is asked by path alone.
    for (const homesim::SimRequest& r : server().requests())
        if (r.path == kDisplay && r.method == "PUT") body = r.json().toObject();
    EXPECT_GT(server().hitCount(kDisplay), puts);
    // Compares the whole object for this machine, so an extra key beside name and icon would fail
    // too.
    EXPECT_EQ(body.value("machines").toObject().value("studio-mac").toObject(),
              (QJsonObject{{"name", QString::fromUtf8("Caf\xC3\xA9")}, {"icon", "mac-mini"}}));
    EXPECT_FALSE(page->card("studio-mac")->editor()) << "a saved editor closes";
    closePage(page);

    // A newly opened page has to take the name from the saved data, as the editor and the card
    // that held the typed text are gone.
    page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(in<QLabel>(page, "machine-name-studio-mac")->text(), QString::fromUtf8("Caf\xC3\xA9"));

    // Disconnect asks for the name: a trailing space is refused, the decomposed spelling accepted.
    MachineDisconnectControl* control = page->card("studio-mac")->disconnectControl();
    ASSERT_TRUE(control);
    in<QToolButton>(control, control->partName("button"))->click();
    EXPECT_TRUE(page->hasOpenConfirmation("studio-mac"));
    // The confirmation has two steps, and the name field and the final button are looked up after
    // "continue" has been pressed.
    in<QPushButton>(control, control->partName("continue"))->click();
    auto* typed = in<QLineEdit>(control, control->partName("field"));
    auto* confirm = in<QPushButton>(control, control->partName("confirm"));
    typeInto(typed, QString::fromUtf8("Caf\xC3\xA9 "));
    EXPECT_FALSE(confirm->isEnabled());
    typed->clear();
    // Here é is a plain e followed by the combining accent U+0301, so the text has 5 code units
    // against 4 in the saved name. It must still match, so a bare comparison of the strings would
    // not do.
    typeInto(typed, QString::fromUtf8("Cafe\xCC\x81"));
    ASSERT_TRUE(confirm->isEnabled());
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return status(page, "studio-mac") == "Disconnected"; }));
    EXPECT_FALSE(page->hasOpenConfirmation("studio-mac"));
    // The body is compared as text, so it must be compact JSON with this single key.
    EXPECT_EQ(server().requestsTo("/api/home/machines/studio-mac/connection").last().body, R"({"connected":false})");
}

TEST_F(MachineViewsDesktop, AReconnectThatKeepsRestartingGivesUpAfterEighteenChecks)
{
    int posts = 0;
    // This answer replaces the server's own: each attempt is accepted but reports "restarting", so
    // the machine does not come back and the block has to stop by itself.
    server().route("POST", "/api/home/machines/render-node/reconnect", [&posts](const homesim::SimRequest&) {
        ++posts;
        return homesim::SimResponse::json(QJsonObject{{"ok", true}, {"state", "restarting"}});
    });
    MachineDisplaySettingsView* page = openPage();
    ASSERT_TRUE(page);
    MachineOfflineReconnect* block = page->card("render-node")->reconnect();
    ASSERT_TRUE(block);
    // This local hides the fixture's status() helper for the rest of the test.
    auto* status = in<QLabel>(block, "machine-reconnect-status-render-node");
    in<QPushButton>(block, "machine-reconnect-render-node")->click();
    for (int n = 1; n <= 18; ++n) {
        const QString shown = QStringLiteral("Restarting the connection to Render node… (%1 of 18)").arg(n);
        // The number of requests and the shown count must agree at the same moment: at n = 1 one
        // POST has gone out and the label says "(1 of 18)".
        ASSERT_TRUE(advanceUntil([&] { return posts == n && status->text() == shown; }, 1000)) << n;
    }
    ASSERT_TRUE(advanceUntil([&] { return !block->checking(); }, 1000));
    EXPECT_EQ(status->text(), "Still not connected.");
    // 18 requests go with the counts 1 to 18; one more is sent after the last count, and when it
    // also says "restarting" the block gives up.
    EXPECT_EQ(posts, 19);
}

TEST_F(MachineViewsDesktop, ARemovalWhoseSecondArchiveFailsSendsNoThirdAndNoDelete)
{
    QJsonArray sessions;
    for (const char* id : {"a", "b", "c"})
        sessions.append(QJsonObject{{"machine", "lab-pc"}, {"cli", "claude"}, {"id", id}});
    server().routeJson("GET", "/api/home/machines/lab-pc/sessions", QJsonObject{{"ok", true}, {"sessions", sessions}});
    int archives = 0;
    server().route("POST", "/api/home/session-organization", [&archives](const homesim::SimRequest&) {
        // The first archive succeeds, the second is refused with a message in the body, and a
        // third would succeed again if it were sent, so stopping has to come from the refusal.
        ++archives;
        return homesim::SimResponse::json(archives == 2 ? QJsonObject{{"ok", false}, {"error", "That session is busy."}}
                                                        : QJsonObject{{"ok", true}});
    });
    MachineDisplaySettingsView* page = openPage();
    ASSERT_TRUE(page);
    MachineRemovalControl* control = page->card("lab-pc")->removalControl();
    ASSERT_TRUE(control);
    in<QToolButton>(control, control->partName("button"))->click();
    in<QPushButton>(control, control->partName("continue"))->click();
    // The name to type is the one shown to the owner, "Lab PC", not the key "lab-pc".
    QTest::keyClicks(in<QLineEdit>(control, control->partName("field")), "Lab PC");
    in<QPushButton>(control, control->partName("confirm"))->click();
    // The control is also idle before the removal gets going, so waiting for !busy() alone could
    // end too early; the error marks the real end.
    ASSERT_TRUE(test::waitUntil([&] { return !control->busy() && control->error(); }));
    EXPECT_EQ(control->error(), "That session is busy.");
    // Session a was archived, b was refused and c was not tried.
    EXPECT_EQ(archives, 2);
    // Looks at the machine's own path, which is where a DELETE would arrive; the session list was
    // read from a longer path and does not count here.
    EXPECT_TRUE(server().requestsTo("/api/home/machines/lab-pc").isEmpty()) << "no DELETE";
    EXPECT_EQ(status(page, "lab-pc"), "Update needed") << "the machine is still listed";
}

TEST_F(MachineViewsDesktop, SettingsAddsAComputerThroughTheSetupSheetUpToReady)
{
    QTest::mouseClick(window->findChild<QAbstractButton*>("rail-settings-gear"), Qt::LeftButton);
    QWidget* settings = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Settings opens as a separate top-level window, so it is found by object name among all
        // of them and not under `window`.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "settings-window" && top->isVisible()) settings = top;
        return settings != nullptr;
    }));
    ASSERT_TRUE(test::openSettingsTab(qobject_cast<SettingsWindow*>(settings), "clis", "machines"));
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // More than one button may carry this name across the settings pages, so the visible one
        // is taken.
        for (QAbstractButton* b : settings->findChildren<QAbstractButton*>("computer-add"))
            if (b->isVisible()) add = b;
        return add != nullptr;
    }));
    EXPECT_EQ(add->text(), "Add a computer");
    EXPECT_EQ(server().hitCount("/api/home/machines/setup-ticket"), 0) << "opening Settings makes no link";
    add->click();
    ComputerSetupSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = top->findChild<ComputerSetupSheet*>(); s && s->isVisible()) sheet = s;
        return sheet != nullptr;
    }));
    sheet->findChild<QPushButton*>("computer-setup-create")->click();
    // The address is optional and stays empty until the server has answered the request for a
    // link, so the code and link labels are read after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->setupURL().has_value(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("computer-setup-code")->text().size(), 8);
    // Just the end of the link is checked, as the front depends on the server of this run. The
    // space in "New computer" has to be encoded as %20.
    EXPECT_TRUE(sheet->findChild<QLabel*>("computer-setup-link")->text().endsWith("?ref=demo&os=windows&name=New%20computer"));
    auto* status = sheet->findChild<QLabel*>("computer-setup-status");
    EXPECT_EQ(status->text(), "Waiting for this PC…");
    // The two texts are awaited in this order, so going straight to "Ready" would fail. Steps of
    // 300 ms move the clock until the next status check falls due.
    for (const char* expected : {"Connecting the new computer…", "Ready"})
        ASSERT_TRUE(advanceUntil([&] { return status->text() == QString::fromUtf8(expected); }, 300)) << expected;
    // The count is exact: checking more often than the three times it takes to reach "Ready" would
    // fail here.
    EXPECT_EQ(server().hitCount("/api/home/machines/setup-ticket-status"), 3);
    EXPECT_FALSE(sheet->model()->isLoading());
}

} // namespace tolvane
