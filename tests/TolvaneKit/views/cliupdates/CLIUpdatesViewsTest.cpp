// The CLI updates views over the demo server: the card with its rows,
// results and highlight, every pill state, "Settings for all CLIs" (a failed
// first load keeps Save off and the typed arguments), the failed-updates
// sheet, and the subscriptions card (copy, the https link opened, signed in). Writes
// the cli-updates screens when TOLVANE_SCREENS_DIR is set.
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/cli/SubscriptionsError.h"
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsStore.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/cliupdates/CLIAutoUpdateControls.h"
#include "TolvaneKit/views/cliupdates/CLIStartupArgsSettingsView.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateFailureLink.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatePillButton.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatesCardView.h"
#include "TolvaneKit/views/cliupdates/SubscriptionsCard.h"

#include "support/FakePlatform.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/cliupdates/CLIUpdatesFixture.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Drives the CLI updates widgets as a user would: each test builds a view on the fixture's client
// and fake clock, presses buttons found by object name, waits for the asynchronous work, then
// reads labels back. Data comes from the demo server, and a scripted answer replaces it for one
// request only, so the next request to that path succeeds again. Waits therefore sit between an
// action and its checks, and clock steps stand in for real delays. Pictures go to a snapshots
// folder beside the test binary, with a second copy where the environment variable points.
void cliUpdatesScreen(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/cli-updates-") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/cli-updates-") + name + QStringLiteral(".png"));
    }
}

// Each pair is a CLI id and its display name. The id ends up in object names such as
// "cli-updates-row-claude", so changing one here breaks the lookups below.
HarnessMatrix cliUpdatesMatrix()
{
    return test::cliupdates::fleetMatrix({{"claude", "Claude Code"}, {"codex", "Codex"}});
}

class CLIUpdatesViewsTest : public test::cliupdates::CLIOutboxTest {
protected:
    // Finds the first visible descendant with this object name. In Qt a child is visible only when
    // its ancestors are shown too, so the root must have been shown first. Null means absent or
    // hidden alike, and the root itself is not matched, since findChildren searches only below it.
    template <class W = QWidget> static W* named(QWidget* root, const QString& name)
    {
        QApplication::processEvents(); // rebuilt parts show on the next turn of the loop
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // A missing label and an empty one both give an empty string, so an isEmpty() check on the
    // result does not prove that the label exists.
    static QString textOf(QWidget* root, const QString& name)
    {
        auto* label = named<QLabel>(root, name);
        return label ? label->text() : QString();
    }
};

} // namespace

// Takes one card from no data to loaded rows, then through a single-CLI run and a run of all CLIs,
// counting matrix refreshes on the way. The order matters: the later counts build on the earlier
// run.
TEST_F(CLIUpdatesViewsTest, TheCardShowsRowsRunsAndResults)
{
    // Declared before the card that points to it, so it is destroyed after the card.
    CLIUpdatesStore store(client(), &clock);
    CLIUpdatesCardView::Options options;
    options.autoUpdateContent = new CLIAutoUpdateControls(&store);
    int refreshed = 0;
    // QCoro tasks start eagerly and this body does not suspend, so the counter rises as soon as
    // the callback is called.
    options.onRefreshMatrix = [&refreshed]() -> QCoro::Task<void> {
        ++refreshed;
        co_return;
    };
    CLIUpdatesCardView card(&store, std::nullopt, options);
    card.resize(620, 560);
    card.show();
    // These checks need the state before setMatrix and the loads, when the card has neither rows
    // nor versions.
    EXPECT_EQ(textOf(&card, "cli-updates-summary"), "Checking latest CLI versions…");
    EXPECT_FALSE(card.updateAllButton()) << "no rows without a matrix";
    EXPECT_TRUE(named(&card, "cli-updates-divider"));
    EXPECT_FALSE(card.highlight()->active());
    card.setMatrix(cliUpdatesMatrix());
    // runTask returns once the task has finished, so the loaded texts can be read right after
    // these calls without a wait.
    test::runTask(store.loadLatest());
    test::runTask(store.loadAutoUpdate());
    EXPECT_EQ(textOf(&card, "cli-updates-summary"), "2 updates available");
    EXPECT_EQ(textOf(&card, "cli-updates-row-version-claude"), "v2.1.5");
    EXPECT_EQ(textOf(&card, "cli-updates-row-machines-claude"), "Home server, Workstation, Studio Mac mini");
    ASSERT_TRUE(card.updateAllButton());

    // A row's "Update" runs that CLI: the machine error comes back as the row's reason, "Retry" beside it.
    auto* update = named<QAbstractButton>(&card, "cli-updates-row-update-claude");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->text(), "Update");
    update->click();
    // Seeing the updating part first proves that the run has begun. Without it the next wait could
    // pass at once on a row that had not started yet.
    ASSERT_TRUE(test::waitUntil([&] { return named(&card, "cli-updates-row-updating-claude") != nullptr; }));
    ASSERT_TRUE(secondsUntil([&] { return !store.stateForCLI("claude").isUpdating(); }, 12));
    // The refresh has a wait of its own because the store may leave the updating state before the
    // card calls back.
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(named<QAbstractButton>(&card, "cli-updates-row-update-claude")->text(), "Retry");
    EXPECT_EQ(textOf(&card, "cli-updates-row-message-claude"), "Studio Mac mini did not answer within 60 s");

    card.updateAllButton()->click();
    // The button is fetched from the card again each time, as the card rebuilds its parts and an
    // earlier pointer may no longer be the one on show.
    ASSERT_TRUE(test::waitUntil([&] { return store.runningAll() && card.updateAllButton(); }));
    EXPECT_EQ(card.updateAllButton()->text(), "Updating…");
    EXPECT_FALSE(card.updateAllButton()->isEnabled());
    ASSERT_TRUE(secondsUntil([&] { return !store.runningAll(); }, 12));
    // The count goes from 1 to 2: a run over all CLIs asks for one refresh as a whole, not one for
    // each CLI or machine.
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 2; }));
    EXPECT_EQ(textOf(&card, "cli-updates-results-summary"), "Update finished with errors");
    // Result names join machine and CLI id. One run yields a success, a CLI that is not installed
    // and a failed install, and a mixed outcome like this is summed up as finished with errors.
    EXPECT_EQ(textOf(&card, "cli-updates-result-server-claude"), "Updated to v2.1.5");
    EXPECT_EQ(textOf(&card, "cli-updates-result-workstation-gemini"), "Not installed");
    EXPECT_EQ(textOf(&card, "cli-updates-result-win-lab-codex"), "npm exited with code 1: EBUSY");
    cliUpdatesScreen(&card, "card");

    CLIUpdatesCardView::Options highlighted;
    highlighted.highlightedSetting = QStringLiteral("clis.updates");
    // This card is not shown: the highlight is already active after construction and takes the
    // setting's id as its object name.
    CLIUpdatesCardView lit(&store, cliUpdatesMatrix(), highlighted);
    EXPECT_TRUE(lit.highlight()->active());
    EXPECT_EQ(lit.highlight()->objectName(), "clis.updates");
}

// Builds one pill for each row of the case table and checks titles, messages and presses by
// position. The pill is given its state and only signals a request, so pressing it needs no server
// here.
TEST_F(CLIUpdatesViewsTest, ThePillShowsEveryStateAndOnlyItsButtonsPress)
{
    QWidget sheet;
    auto* column = new QVBoxLayout(&sheet);
    const CLISignInTarget target{"server", "codex"};
    struct Case {
        const char* label;
        std::optional<QString> installed;
        CellUpdateState state;
        bool fullWidth;
    };
    // The checks below address pills by index, 0 for "idle, behind" up to 6 for "up to date", so
    // new cases belong at the end. Index 5, the full-width failure, is covered by the picture
    // alone.
    const QList<Case> cases{{"idle, behind", "0.61.0", CellUpdateState::idle(), false},
                            {"idle, unreadable installed", "garbled", CellUpdateState::idle(), false},
                            {"updating", "0.61.0", CellUpdateState::updating(), false},
                            {"updated", "0.61.0", CellUpdateState::updated(std::nullopt), false},
                            {"failed", "0.61.0", CellUpdateState::failed("npm exited with code 1: EACCES"), false},
                            {"failed, full width", "0.61.0", CellUpdateState::failed("npm exited with code 1: EACCES"), true},
                            {"up to date", "0.62.0", CellUpdateState::upToDate(), false}};
    QList<CLIUpdatePillButton*> pills;
    for (const Case& c : cases) {
        auto* row = new QWidget(&sheet);
        auto* line = new QHBoxLayout(row);
        auto* label = new QLabel(QString::fromLatin1(c.label), row);
        label->setFixedWidth(200);
        line->addWidget(label);
        auto* pill = new CLIUpdatePillButton(target, c.installed, QStringLiteral("0.62.0"), c.state, c.fullWidth, row);
        line->addWidget(pill, 1);
        column->addWidget(row);
        pills.append(pill);
    }
    sheet.resize(620, 420);
    sheet.show();
    QApplication::processEvents();
    // Idle leaves the title to the versions: 0.61.0 against the latest 0.62.0 offers an update,
    // while "garbled" cannot be compared and reads as up to date. The updated state carries no
    // version of its own, so its title names the latest, 0.62.0.
    EXPECT_EQ(pills[0]->face().title, "Update available v0.62.0");
    EXPECT_EQ(pills[1]->face().title, "Up to date · v0.62.0");
    EXPECT_EQ(pills[3]->face().title, "Updated v0.62.0");
    EXPECT_EQ(pills[4]->face().title, "Retry update v0.62.0");
    EXPECT_EQ(pills[6]->face().title, "Up to date");
    // A spy records only what is emitted after it is made, so it has to exist before the click.
    QSignalSpy pressed(pills[0], &CLIUpdatePillButton::updateRequested);
    pills[0]->findChild<QAbstractButton*>("cli-update-pill-button")->click();
    EXPECT_EQ(pressed.count(), 1);
    QSignalSpy retried(pills[4], &CLIUpdatePillButton::updateRequested);
    pills[4]->findChild<QAbstractButton*>("cli-update-pill-button")->click();
    EXPECT_EQ(retried.count(), 1);
    EXPECT_EQ(pills[4]->findChild<QLabel*>("cli-update-pill-message")->text(), "npm exited with code 1: EACCES");
    // Unlike named(), findChild also returns hidden widgets, so null here means the updating pill
    // has no button at all.
    EXPECT_FALSE(pills[2]->findChild<QAbstractButton*>("cli-update-pill-button")) << "updating offers nothing to press";
    auto* none = new CLIUpdatePillButton(target, std::nullopt, QStringLiteral("0.62.0"), CellUpdateState::idle(), false, &sheet);
    EXPECT_TRUE(none->isHidden()) << "no installed version, nothing to show";
    cliUpdatesScreen(&sheet, "pills");
}

// Follows the page through a failed load, a retry, typing that survives a second failed load, a
// save and a run. Once one load has succeeded, a later failure no longer turns Save off.
TEST_F(CLIUpdatesViewsTest, SettingsForAllCLIsKeepsSaveOffUntilALoadAndSavesTheFields)
{
    // The page starts loading by itself, so this answer must be in place before it is built. It
    // arrives as a success but lacks "settings", which the store treats as a load error.
    server().script("GET", "/api/cli-settings", SimResponse::json(QJsonObject{{"ok", true}}));
    CLIStartupArgsSettingsView page(client(), errors.get());
    page.resize(640, 900);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return !page.store()->loading() && page.store()->loadError(); }));
    EXPECT_FALSE(page.saveButton()->isEnabled());
    EXPECT_EQ(textOf(&page, "cli-args-save-footer"), "Settings did not load. Saving stays off to protect the saved values.");
    EXPECT_TRUE(named(&page, "cli-args-try-again"));

    // The scripted answer was used up by the first load, so this retry reads the demo server's own
    // settings.
    named<QPushButton>(&page, "cli-args-try-again")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.store()->loaded() && !page.store()->loading(); }));
    QLineEdit* claude = page.startupField("claude");
    ASSERT_TRUE(claude);
    EXPECT_EQ(claude->text(), "--model sonnet");
    EXPECT_EQ(page.resumeField("codex")->placeholderText(), "Falls back to startup arguments");
    EXPECT_TRUE(page.saveButton()->isEnabled());
    EXPECT_FALSE(named(&page, "cli-args-save-footer"));
    EXPECT_EQ(page.hourPicker()->displayValue(), "4:00 AM");
    // Hours map from 24 to 12: 0 is midnight and 12 is noon, both written as 12, and 23 becomes 23
    // - 12 = 11 PM.
    EXPECT_EQ(CLIStartupArgsSettingsView::hourTitle(0), "12:00 AM");
    EXPECT_EQ(CLIStartupArgsSettingsView::hourTitle(12), "12:00 PM");
    EXPECT_EQ(CLIStartupArgsSettingsView::hourTitle(23), "11:00 PM");
    ASSERT_TRUE(page.failureLink());
    EXPECT_TRUE(page.failureLink()->isLink()) << "the last run reported 2 failed";
    EXPECT_TRUE(textOf(&page, "cli-args-next-run").isEmpty()) << "no next run while automatic updates are off";

    // The owner's typing stays when a reload answers without "settings".
    claude->clear();
    // Typed key by key so that the field emits its user-edit signals, which setText() would not do
    // in full. The outer spaces show later whether the text was left alone or replaced.
    QTest::keyClicks(claude, "  --model opus ");
    server().script("GET", "/api/cli-settings", SimResponse::json(QJsonObject{{"ok", true}}));
    test::runTask(page.store()->load());
    // The spaces are still there, so the failed reload has not written to the field.
    EXPECT_EQ(claude->text(), "  --model opus ");
    EXPECT_TRUE(page.saveButton()->isEnabled()) << "loaded once: Save stays on";

    page.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.store()->saveNote().has_value() && !page.store()->saving(); }));
    EXPECT_EQ(textOf(&page, "cli-args-save-note"), "Saved");
    // After the save "  --model opus " comes back as "--model opus", which shows that the field
    // now holds the returned document. The field is looked up anew because the page may have
    // replaced it.
    ASSERT_TRUE(test::waitUntil([&] { return page.startupField("claude") && page.startupField("claude")->text() == "--model opus"; }))
        << "the fields show the document as the server returns it";
    cliUpdatesScreen(&page, "startup-args");

    page.runNowButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page.store()->runBusy() && page.store()->runNote(); }));
    EXPECT_EQ(textOf(&page, "cli-args-run-note"), "Update started");
}

// Opens the sheet, closes it, then makes the second fetch fail, and last removes the failed count.
// The link starts with automatic opening off, so each fetch here follows a click.
TEST_F(CLIUpdatesViewsTest, TheFailedUpdatesLinkOpensTheSheetOrShowsItsFailure)
{
    const UpdateScheduleStatus status = test::runTask(client().get<UpdateScheduleStatus>(Endpoint::updateSchedule()));
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* link = new CLIUpdateFailureLink(status, client(), false, errors.get(), &host);
    column->addWidget(link);
    host.resize(520, 120);
    host.show();
    auto* button = named<QAbstractButton>(&host, "cli-auto-update-last-run");
    ASSERT_TRUE(button);
    // Only the two ends are compared, because the text between them tells when the run took place.
    EXPECT_TRUE(button->text().startsWith("Last run: ")) << button->text().toStdString();
    EXPECT_TRUE(button->text().endsWith(" — 3 updated, 2 failed"));
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return link->sheet() != nullptr && link->sheet()->isVisible(); }));
    auto* table = link->sheet()->frame()->findChild<QTableView*>("cli-update-failures-table");
    ASSERT_TRUE(table);
    // Two rows match the "2 failed" in the link's text. The second belongs to a machine as a
    // whole, so it reads "All CLIs" instead of one CLI's name.
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "workstation · Claude Code");
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "npm exited with code 1: EACCES");
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), "studio-mac · All CLIs");
    cliUpdatesScreen(link->sheet()->frame(), "failed-updates");
    link->sheet()->frame()->findChild<QPushButton*>("sheet-done")->click();
    // Closing the sheet drops the loaded operation, which makes the next click fetch again and
    // meet the scripted error.
    ASSERT_TRUE(test::waitUntil([&] { return !link->operation().has_value(); }));

    server().script("GET", "/api/home/update", SimResponse::error(500, QStringLiteral("operation store offline")));
    button = named<QAbstractButton>(&host, "cli-auto-update-last-run");
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return !link->loading() && link->error().has_value(); }));
    EXPECT_FALSE(link->operation());
    // The failure is also reported to the app log, and that request goes out on its own, hence the
    // separate wait. Exactly one report is expected.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_TRUE(server().requestsTo("/api/app-log").last().body.contains("cli_auto_update_failure_list_error"));

    // A changed copy, with a count of zero: "0 failed" must count as no failures, so the line
    // stops being a link although the word "failed" is in it.
    UpdateScheduleStatus plain = status;
    plain.lastRun->summary = "0 failed";
    link->setStatus(plain);
    EXPECT_FALSE(link->isLink());
    EXPECT_FALSE(named(&host, "cli-auto-update-last-run"));
}

// Walks a sign-in from the code to "Signed in" on the fake clock: 2000 ms ends the "Copied" label,
// 3000 ms brings the first poll, and 6000 ms the second, which completes it.
TEST_F(CLIUpdatesViewsTest, TheSubscriptionsCardSignsAMachineInWithADeviceCode)
{
    test::FakeURLOpener opener;
    test::FakeClipboard clipboard;
    SubscriptionsCard::Services services;
    services.service = std::make_shared<TolvaneSubscriptionsClient>(client(), std::make_shared<URLSession>());
    services.pollIntervalMs = 3000;
    // The clock, opener and clipboard are passed as plain pointers, so they must outlive the card;
    // the locals are declared before it for that reason.
    services.clock = &clock;
    services.opener = &opener;
    services.clipboard = &clipboard;
    SubscriptionsCard card(services);
    card.resize(560, 520);
    card.show();
    // Before the registry loads the card lists the home server alone.
    ASSERT_TRUE(named(&card, "subscriptions-row-server"));
    // signedIn stays empty until the status request has answered, which keeps "not known yet"
    // apart from "not signed in".
    ASSERT_TRUE(test::waitUntil([&] { return card.model()->row(MachineID("server")).signedIn.has_value(); }));
    auto* action = named<QPushButton>(&card, "subscriptions-action-server");
    EXPECT_EQ(action->text(), "Sign in");
    EXPECT_EQ(named<QLabel>(&card, "subscriptions-status-server")->text(), "Not signed in");
    action->click();
    ASSERT_TRUE(test::waitUntil([&] { return named(&card, "subscriptions-code-server") != nullptr; }));
    EXPECT_EQ(textOf(&card, "subscriptions-code-server"), "QXRT-7KPM");
    EXPECT_FALSE(named<QPushButton>(&card, "subscriptions-action-server")->isEnabled()) << "the panel's buttons are the way on";
    named<QPushButton>(&card, "subscriptions-copy-server")->click();
    EXPECT_EQ(clipboard.contents, "QXRT-7KPM");
    EXPECT_EQ(named<QPushButton>(&card, "subscriptions-copy-server")->text(), "Copied ✓");
    named<QPushButton>(&card, "subscriptions-open-server")->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://auth.openai.com/codex/device")});
    cliUpdatesScreen(&card, "subscriptions");
    // Enough to end the "Copied" label but still 1000 ms short of the first poll, so the two
    // effects can be checked apart.
    clock.advance(2000);
    ASSERT_TRUE(test::waitUntil([&] { return !card.copied(); }));
    EXPECT_EQ(named<QPushButton>(&card, "subscriptions-copy-server")->text(), "Copy code");
    // The login id is optional and is read here while the sign-in is pending; it forms the path
    // whose hits count the polls.
    const QString statePath = QStringLiteral("/api/home/tolvane-subscriptions/login/") + *card.model()->row(MachineID("server")).loginId;
    clock.advance(1000); // the first poll, one interval after the start
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(statePath) == 1; }));
    EXPECT_EQ(card.model()->row(MachineID("server")).panel->kind, SubscriptionsCardModel::Panel::Kind::waiting);
    // The fake clock wakes only those already sleeping. Advancing before the poll loop sleeps
    // again would start its 3000 ms from the later time, and the second poll would not come.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    clock.advance(3000);
    ASSERT_TRUE(test::waitUntil([&] { return named(&card, "subscriptions-signed-in-server") != nullptr; }));
    EXPECT_EQ(named<QLabel>(&card, "subscriptions-status-server")->text(), "Signed in");
    EXPECT_EQ(named<QPushButton>(&card, "subscriptions-action-server")->text(), "Sign out");
    EXPECT_TRUE(named<QPushButton>(&card, "subscriptions-action-server")->isEnabled());
}

namespace {

/// A service whose sign-in page is a plain "http:" address.
class CLIUpdatesHttpSignIn final : public TolvaneSubscriptionsServing {
public:
    QCoro::Task<SubscriptionStatus> status(MachineID machine, CancellationToken) override
    {
        co_return SubscriptionStatus{machine.rawValue, {}};
    }
    QCoro::Task<SubscriptionLoginStart> login(MachineID, QString, CancellationToken) override
    {
        // The plain http scheme is the one thing that matters here; the code itself is valid to
        // show and copy.
        co_return SubscriptionLoginStart{"l-1", "HTTP-CODE", "http://auth.example.com/device", std::nullopt};
    }
    QCoro::Task<SubscriptionLoginState> loginState(QString, CancellationToken) override
    {
        co_return SubscriptionLoginState{SubscriptionLoginState::State::waiting, std::nullopt};
    }
    QCoro::Task<void> cancel(QString, CancellationToken) override { co_return; }
    QCoro::Task<void> logout(MachineID, QString, CancellationToken) override { co_return; }
};

} // namespace

// The card must withhold the open button for such an address yet keep the code and its copy
// button, so the sign-in can still be finished by hand.
TEST_F(CLIUpdatesViewsTest, AnHttpSignInLinkIsNeverOffered)
{
    test::FakeURLOpener opener;
    SubscriptionsCard::Services services;
    services.service = std::make_shared<CLIUpdatesHttpSignIn>();
    services.clock = &clock;
    services.opener = &opener;
    SubscriptionsCard card(services);
    card.show();
    ASSERT_TRUE(test::waitUntil([&] { return textOf(&card, "subscriptions-status-server") == "Not signed in"; }))
        << "no \"openai-codex\" provider reads as not signed in";
    named<QPushButton>(&card, "subscriptions-action-server")->click();
    ASSERT_TRUE(test::waitUntil([&] { return textOf(&card, "subscriptions-code-server") == "HTTP-CODE"; }));
    EXPECT_TRUE(named(&card, "subscriptions-copy-server"));
    EXPECT_FALSE(named(&card, "subscriptions-open-server")) << "the code can still be read off and typed";
    EXPECT_TRUE(opener.opened.isEmpty());
    named<QPushButton>(&card, "subscriptions-cancel-server")->click();
    // The panel goes away after the cancel call has run, so its absence is awaited and not checked
    // at once.
    ASSERT_TRUE(test::waitUntil([&] { return !named(&card, "subscriptions-panel-server"); }));
}

// Runs three checks in turn: a server error before any version is known, a good answer, and an
// answer that cannot be decoded. Only the last has earlier results to fall back on.
TEST_F(CLIUpdatesViewsTest, TheCardKeepsItsRowsWhenALaterCheckFails)
{
    CLIUpdatesStore store(client(), &clock);
    CLIUpdatesCardView card(&store, cliUpdatesMatrix(), {});
    card.resize(620, 400);
    card.show();
    server().script("GET", "/api/home/harnesses/latest", SimResponse::error(500, QStringLiteral("registry down")));
    test::runTask(store.loadLatest());
    EXPECT_EQ(textOf(&card, "cli-updates-summary"), "Could not check latest versions");
    EXPECT_EQ(textOf(&card, "cli-updates-latest-error"), "registry down");
    // No check has succeeded yet, so no update is known and there is nothing to run.
    EXPECT_FALSE(card.updateAllButton());
    // Nothing is scripted for this request, so the demo server answers and gives the card the
    // results that must survive the next failure.
    test::runTask(store.loadLatest());
    // Valid JSON with a success status, but "codex" holds a bare string where the client expects
    // another shape, so the failure comes from decoding and not from the server.
    server().script("GET", "/api/home/harnesses/latest", SimResponse::json(QJsonObject{{"clis", QJsonObject{{"codex", "0.62"}}}}));
    test::runTask(store.loadLatest());
    // The summary still counts from the good answer while the error appears in a label of its own,
    // so the two can be on show together.
    EXPECT_EQ(textOf(&card, "cli-updates-summary"), "2 updates available");
    EXPECT_TRUE(textOf(&card, "cli-updates-latest-error").startsWith("Unexpected response shape from /api/home/harnesses/latest"))
        << textOf(&card, "cli-updates-latest-error").toStdString();
    EXPECT_TRUE(named(&card, "cli-updates-row-claude") && named(&card, "cli-updates-row-codex")) << "the last rows stay";
}

// Automatic opening does not depend on the failed count: "3 updated" gives no link to press, yet
// showing the widget fetches the operation and opens the sheet.
TEST_F(CLIUpdatesViewsTest, AutoOpeningLoadsTheFailuresOnceShownEvenWithoutAFailedCount)
{
    UpdateScheduleStatus status = test::runTask(client().get<UpdateScheduleStatus>(Endpoint::updateSchedule()));
    status.lastRun->summary = QStringLiteral("3 updated");
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* link = new CLIUpdateFailureLink(status, client(), true, errors.get(), &host);
    column->addWidget(link);
    EXPECT_FALSE(link->isLink());
    // Construction and layout must not send the request; the check has to come before host.show(),
    // which sets it off.
    EXPECT_EQ(server().hitCount("/api/home/update"), 0) << "nothing before the link is shown";
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return link->sheet() != nullptr; }));
    EXPECT_EQ(server().hitCount("/api/home/update"), 1);
    UpdateScheduleStatus never = status;
    never.lastRun.reset();
    link->setStatus(never);
    EXPECT_EQ(textOf(&host, "cli-auto-update-last-run-line"), "Never run yet");
    // The condition can't come true, so this simply runs the event loop for 50 ms. A second
    // request would have time to reach the server and raise the count checked next.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(server().hitCount("/api/home/update"), 1) << "without a last run the task does nothing";
}
