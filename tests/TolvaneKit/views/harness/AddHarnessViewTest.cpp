// The Add or manage CLIs screen against the demo's management routes: the
// rows, an install, a definition saved after its problems were fixed, the
// icon import's refusals, hide and a two-tap removal, a self-test followed to
// its report on the clock, the browser-session refusal, and the lookup model
// picker (a save, a wrongly shaped answer). Writes the cli-management screens.
#include "TolvaneKit/stores/harness/HarnessTestRun.h"
#include "TolvaneKit/views/harness/AddHarnessView.h"
#include "TolvaneKit/views/harness/CLILookupModelPicker.h"
#include "TolvaneKit/views/harness/CapabilityReportView.h"
#include "TolvaneKit/views/harness/DefineHarnessFormView.h"
#include "TolvaneKit/views/harness/DefineHarnessLookFields.h"
#include "TolvaneKit/views/harness/HarnessTestPanel.h"
#include "TolvaneKit/views/harness/InstallFromListView.h"
#include "TolvaneKit/views/harness/ManageHarnessRow.h"

#include "support/FakePlatform.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/harness/HarnessDemoFixture.h"
#include "tests/TolvaneKit/views/harness/HarnessViewsSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Drives one AddHarnessView with clicks and key presses, then checks what the widgets show, which
// requests the demo server recorded, and how often the host's callbacks ran. Every test starts
// with show(), which builds the view on the base fixture's catalogue, clock and client and waits
// for the first reads. Server answers arrive through the event loop, so a step that sends a
// request is followed by waitUntil on the state it should bring before texts are compared. Files
// for the icon import are written to a temporary folder and handed over through the fake picker.
class AddHarnessViewTest : public test::harness::HarnessOutboxTest {
protected:
    void TearDown() override
    {
        // The view was given plain pointers to the fixture's catalogue, prefetch, errors and
        // clock, so it has to go before the base class tears down.
        view.reset();
        test::harness::HarnessOutboxTest::TearDown();
    }
    void show(bool withWeb = true)
    {
        // These pointers stay owned by the fixture. The clock is the one the self-test case moves
        // by hand, so polling there does not depend on real time.
        AddHarnessView::Services services;
        services.store.catalog = &catalog;
        services.store.prefetch = prefetch.get();
        services.store.errors = errors.get();
        services.store.clock = &clock;
        services.store.fallbackMachines = [] { return QList<HarnessMachine>{{"server", "Home server"}}; };
        services.filePicker = &picker;
        if (withWeb) services.openWeb = [this] { ++webOpened; };
        // Stands for the host's refresh: it counts the call and finishes without suspending, so a
        // store that awaits it carries on straight away.
        view = std::make_unique<AddHarnessView>(client(), [this]() -> QCoro::Task<void> {
            ++changedRuns;
            co_return;
        }, std::move(services));
        view->resize(640, 900);
        // Needed for the isVisible() checks: a child reports itself visible only while all its
        // parents are shown.
        view->show();
        // Two independent loads have to end, the store's reads and the lookup picker's. Returning
        // after just one would let a test look for rows or choices that are not there yet.
        ASSERT_TRUE(test::waitUntil([&] { return view->store()->readsDone() >= 1 && view->lookupPicker()->loaded(); }));
    }
    QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QStringList problemTexts()
    {
        // The labels are found by object name in child order, so comparing the result with a
        // QStringList checks the order of the problems as well as their wording.
        QStringList out;
        for (QLabel* l : view->defineView()->problemsBox()->findChildren<QLabel*>("define-problem")) out.append(l->text());
        return out;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        // The file is closed and flushed when f goes out of scope at the return, so the bytes are
        // on disk before a caller uses the path. An existing file of that name is overwritten.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // For moments with no state to wait for: before checking that something did not happen, or
    // before a picture. Several passes are run because handling one event can post another, as
    // layouts do.
    void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    QTemporaryDir files;
    // A test sets nextOpen before each click on the icon button; an empty list is a cancelled
    // chooser.
    test::FakeFilePicker picker;
    std::unique_ptr<AddHarnessView> view;
    int changedRuns = 0;
    int webOpened = 0;
};

} // namespace

// All steps share one view and one notice line, so each notice has to be checked before the next
// action replaces it.
TEST_F(AddHarnessViewTest, ListsInstallsAndManages)
{
    show();
    EXPECT_FALSE(view->errorSection()->isVisible());
    EXPECT_FALSE(view->noticeSection()->isVisible());
    ManageHarnessRow* claude = view->row("claude");
    ManageHarnessRow* crush = view->row("crush");
    ASSERT_TRUE(claude && crush);
    EXPECT_EQ(claude->originTag()->text(), "Built-in");
    // isHidden() reads the widget's own flag, whatever its parents do. A built-in CLI offers
    // neither removal nor a test, while the added one can be removed.
    EXPECT_TRUE(claude->removeButton()->isHidden());
    EXPECT_TRUE(claude->testButton()->isHidden());
    EXPECT_EQ(crush->originTag()->text(), "Added");
    EXPECT_FALSE(crush->removeButton()->isHidden());
    test::harnessScreen(view.get(), "cli-management-screen");

    // Install a listed CLI on a machine.
    InstallFromListView* install = view->installView();
    ASSERT_TRUE(test::pickIn(install->machinePicker(), "Workstation"));
    EXPECT_EQ(install->machineKey(), "workstation");
    // Something is already chosen after picking just the machine; the next pick then makes it
    // Gemini whatever it was.
    ASSERT_TRUE(install->chosen());
    ASSERT_TRUE(test::pickIn(install->cliPicker(), "Gemini"));
    EXPECT_EQ(install->footer()->text(), "The install command for Workstation is typed into a terminal you can watch in the session list.");
    QTest::mouseClick(install->installButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->notice().has_value(); }));
    EXPECT_EQ(view->noticeText()->text(), "Install command sent on Workstation: npm install -g gemini. It runs in a terminal session on that machine; "
                                          "Gemini CLI appears here once detected.");
    // The body carries the key and the id, not the labels that were typed into the filters.
    // Comparing whole objects also catches an extra member.
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/harnesses/install").last().body).object(),
              (QJsonObject{{"machine", "workstation"}, {"cli", "gemini"}}));

    // Hide a CLI: the host refreshes the catalogue and the list reloads.
    QTest::mouseClick(claude->hideButton(), Qt::LeftButton);
    // The row is looked up by id on each try, since the reload may replace it and the pointer
    // taken at the start would not show the new profile.
    ASSERT_TRUE(test::waitUntil([&] { return view->row("claude") && view->row("claude")->profile().isHidden(); }));
    EXPECT_EQ(view->noticeText()->text(), "Claude Code hidden from pickers.");
    // Counted from the start of the test, so the install and the hide together ran the host's
    // refresh once.
    EXPECT_EQ(changedRuns, 1);
    EXPECT_EQ(view->row("claude")->hideButton()->text(), "Show in pickers");
    EXPECT_TRUE(view->row("claude")->hiddenTag()->isVisible());

    // Remove only on the second tap.
    QTest::mouseClick(crush->removeButton(), Qt::LeftButton);
    // The first tap only changes the label. The passes in settle() give a request sent too early
    // the chance to reach the server before the count is checked.
    EXPECT_EQ(crush->removeButton()->text(), "Remove Crush? Tap again");
    settle();
    EXPECT_EQ(server().hitCount("/api/home/harnesses/custom"), 0);
    QTest::mouseClick(crush->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !view->row("crush"); }));
    // Requests are looked up by the bare path; the id travels in the query, so it is checked on
    // the raw path.
    EXPECT_EQ(server().requestsTo("/api/home/harnesses/custom").last().rawPathAndQuery, "/api/home/harnesses/custom?id=crush");
    EXPECT_EQ(view->noticeText()->text(), "Crush removed (the program stays installed).");
}

// Saves three times: the form stops the first by itself, the server refuses the second, and the
// third is accepted. The hit count of the custom route tells them apart, 0 after the first and 1
// after the second.
TEST_F(AddHarnessViewTest, DefinesACLIAfterItsProblemsAreFixed)
{
    show();
    QTest::mouseClick(view->defineTabButton(), Qt::LeftButton);
    DefineHarnessFormView* form = view->defineView();
    ASSERT_TRUE(form);
    // The tabs do not keep both pages: the accessor answers null for the one that is not open.
    EXPECT_FALSE(view->installView());
    EXPECT_TRUE(form->listArgsRow()->isHidden());
    EXPECT_EQ(form->field("Start command")->text(), "{bin}");
    EXPECT_EQ(form->field("Start command")->placeholderText(), "{bin}");
    DefineHarnessLookFields* look = form->lookFields();
    QTest::keyClicks(look->nameField(), "My Jules");
    // The id is derived while the name is typed: lower case, with the space turned into a hyphen.
    EXPECT_EQ(look->idField()->text(), "my-jules");
    // The field really contains {bin}, it is not just the placeholder. keyClicks adds to what is
    // there, so without clearing the command would become "{bin}npx jules".
    form->field("Start command")->setText(QString());
    QTest::keyClicks(form->field("Start command"), "npx jules");
    // The text is a filter on the choice's title; the value sent for it later is "command-list".
    // This choice is what reveals the list arguments row, and so makes that row required.
    ASSERT_TRUE(test::pickIn(form->picker("Where it saves conversations"), "lists them"));
    EXPECT_FALSE(form->listArgsRow()->isHidden());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !form->saving() && !form->problems().isEmpty(); }));
    // One problem for each part left blank: the program, the install commands and the list
    // arguments. The start command, which was typed, adds none.
    EXPECT_EQ(problemTexts(), (QStringList{"Say which program to run (e.g. jules).", "Give an install command for at least one computer.",
                                           "Say which arguments list its sessions."}));
    EXPECT_TRUE(form->footer()->isVisible());
    EXPECT_EQ(form->footer()->text(), "Fix the items above, then Save.");
    EXPECT_EQ(look->nameField()->text(), "My Jules") << "nothing typed is lost";
    EXPECT_EQ(server().hitCount("/api/home/harnesses/custom"), 0);
    settle();
    // Brings the geometry up to date first; the problems have just made the form taller, and
    // scrolling by old positions could miss the footer.
    view->scrollArea()->widget()->layout()->activate();
    view->scrollArea()->ensureWidgetVisible(form->footer(), 0, 60);
    test::harnessScreen(view.get(), "cli-management-form-problems");

    // The server's own problems show the same way.
    QTest::keyClicks(form->field("Program"), "jules cli");
    QTest::keyClicks(form->field("Install on Home server"), "npm:@google/jules");
    QTest::keyClicks(form->field("List command arguments"), "sessions list");
    form->field("Start command")->setText(QString());
    QTest::keyClicks(form->field("Start command"), "{bin} --yolo");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The count goes up when the request arrives, before its answer is back in the form, so the
    // end of saving is awaited as well.
    ASSERT_TRUE(test::waitUntil([&] { return !form->saving() && server().hitCount("/api/home/harnesses/custom") == 1; }));
    // "jules cli" is not blank, so it passes the form's own check and fails the server's. Its
    // single problem replaces the earlier three.
    EXPECT_EQ(problemTexts(), QStringList{"The program must be one name on the PATH or a full path, without spaces."});
    EXPECT_EQ(view->errorText()->text(), "The CLI was not saved: fix the form.");
    form->field("Program")->setText(QString());
    QTest::keyClicks(form->field("Program"), "jules");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->row("my-jules") != nullptr; }));
    EXPECT_EQ(view->noticeText()->text(), "Saved My Jules. It now shows in New Session, Assign and this page. Run Test below.");
    EXPECT_FALSE(view->errorSection()->isVisible());
    // The new row says nothing about whether the form has finished, so that is awaited before the
    // reset fields are read.
    ASSERT_TRUE(test::waitUntil([&] { return !form->saving(); }));
    EXPECT_TRUE(problemTexts().isEmpty());
    EXPECT_FALSE(form->footer()->isVisible());
    EXPECT_EQ(look->nameField()->text(), QString()) << "a saved definition starts a fresh form";
    EXPECT_EQ(form->field("Program")->text(), QString());
    // A fresh form starts from the default command, not from an empty field.
    EXPECT_EQ(form->field("Start command")->text(), "{bin}");
    const QJsonObject sent = QJsonDocument::fromJson(server().requestsTo("/api/home/harnesses/custom").last().body).object().value("form").toObject();
    EXPECT_EQ(sent.value("launch"), "{bin} --yolo");
    EXPECT_EQ(sent.value("id"), "my-jules");
    // Just the machine that was filled in is sent, under its key: "Install on Home server" becomes
    // "server".
    EXPECT_EQ(sent.value("install"), (QJsonObject{{"server", "npm:@google/jules"}}));
    EXPECT_EQ(sent.value("sessions"), (QJsonObject{{"kind", "command-list"}, {"listArgs", "sessions list"}}));
    EXPECT_EQ(view->row("my-jules")->originTag()->text(), "Added");

    // Switching tabs drops what was typed.
    QTest::keyClicks(view->defineView()->lookFields()->nameField(), "Half typed");
    QTest::mouseClick(view->listTabButton(), Qt::LeftButton);
    QTest::mouseClick(view->defineTabButton(), Qt::LeftButton);
    // The page is asked for again through the view, because form and look belong to the page that
    // was open before the switch.
    EXPECT_EQ(view->defineView()->lookFields()->nameField()->text(), QString());
}

// Each case sets the chooser's answer, clicks and reads the note at once, with no waiting: the
// import is finished when the click returns. What counts in the end is form().icon, the value a
// save would send.
TEST_F(AddHarnessViewTest, ImportsAnIconOnlyWhenItFitsAndReads)
{
    show();
    QTest::mouseClick(view->defineTabButton(), Qt::LeftButton);
    DefineHarnessLookFields* look = view->defineView()->lookFields();
    // A 65 KB PNG is refused from its size: it cannot even be opened.
    const QString big = writeFile("big.png", QByteArray(65 * 1024, 'x'));
    QFile::setPermissions(big, QFileDevice::Permissions());
    picker.nextOpen = {big};
    QTest::mouseClick(look->chooseIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), "That image is 65 KB; the limit is 64 KB.");
    EXPECT_TRUE(look->iconFailed());
    EXPECT_FALSE(view->defineView()->form().icon);

    // Small enough and with the right suffix, but cut off inside a tag, so it gets as far as the
    // SVG reader and fails there.
    picker.nextOpen = {writeFile("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")};
    QTest::mouseClick(look->chooseIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), "The image could not be read: not a valid SVG image.");
    EXPECT_FALSE(view->defineView()->form().icon);

    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" height=\"16\" fill=\"#0a0\"/></svg>";
    picker.nextOpen = {writeFile("logo.svg", svg)};
    QTest::mouseClick(look->chooseIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), "logo.svg");
    EXPECT_FALSE(look->iconFailed());
    // The data URL holds the file's bytes exactly as written, not a redrawn or reformatted image.
    EXPECT_EQ(view->defineView()->form().icon, QString("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64()));
    EXPECT_EQ(look->chooseIconButton()->text(), "Replace icon\u2026");
    EXPECT_FALSE(look->removeIconButton()->isHidden());

    // A failed replacement keeps the icon; removing it brings the monogram back.
    picker.nextOpen = {writeFile("photo.jpg", "jpeg")};
    QTest::mouseClick(look->chooseIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), "Choose a PNG or SVG image.");
    EXPECT_TRUE(view->defineView()->form().icon);
    QTest::mouseClick(look->removeIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), DefineHarnessLookFields::monogramNote());
    EXPECT_FALSE(view->defineView()->form().icon);
    picker.nextOpen = {};
    QTest::mouseClick(look->chooseIconButton(), Qt::LeftButton);
    EXPECT_EQ(look->iconNote()->text(), DefineHarnessLookFields::monogramNote()) << "a cancelled chooser changes nothing";

    EXPECT_EQ(DefineHarnessLookFields::hex(QColor(255, 0, 0)), "#ff0000");
    // Half of the range rounds up to 128, which is 80 in hex; 0 gives 00 and 1 gives ff.
    EXPECT_EQ(DefineHarnessLookFields::hex(QColor::fromRgbF(0.5, 0, 1)), "#8000ff");
    EXPECT_EQ(DefineHarnessLookFields::color("8b5cf6"), QColor("#8b5cf6"));
    // Five digits are no colour, so the fallback #af52de is answered; a missing # alone, as in the
    // line before, is accepted.
    EXPECT_EQ(DefineHarnessLookFields::color("#12345"), QColor("#af52de"));
}

TEST_F(AddHarnessViewTest, FollowsASelfTestToItsReport)
{
    show();
    ManageHarnessRow* crush = view->row("crush");
    ASSERT_TRUE(crush);
    QTest::mouseClick(crush->testButton(), Qt::LeftButton);
    HarnessTestPanel* panel = crush->testPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(crush->testButton()->text(), "Hide test");
    ASSERT_TRUE(test::waitUntil([&] { return panel->notTestedLine()->isVisible(); }));
    EXPECT_FALSE(panel->installsOnlyLine()->isVisible());
    QTest::mouseClick(panel->testButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return panel->progressLine()->isVisible(); }));
    EXPECT_EQ(panel->progressLine()->text(), "Testing Crush on Home server\u2026");
    EXPECT_FALSE(panel->testButton()->isEnabled());
    // One turn is one poll. The limit of four keeps a run that never ends from looping forever;
    // the wait after the loop then fails the test.
    for (int i = 0; i < 4 && panel->run()->running(); ++i) {
        // The run must already be sleeping on the clock. Advancing earlier would move the time
        // before the sleep begins, and the poll would then wait for an advance that never comes.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; })) << i;
        clock.advance(HarnessTestRun::pollMs);
        const int reads = server().requestsTo("/api/home/harnesses/test").size();
        // Either outcome ends the turn: another request was seen, or the run finished and will
        // send no more.
        ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/harnesses/test").size() > reads || !panel->run()->running(); }));
        settle();
    }
    ASSERT_TRUE(test::waitUntil([&] { return !panel->run()->running(); }));
    EXPECT_TRUE(panel->reportView()->isVisible());
    // The middle dot has two uses here: it separates the checks, and as the last character it is
    // the mark of a check with neither a tick nor a cross.
    EXPECT_EQ(panel->reportView()->findChild<QLabel*>("capability-report-summary")->text(),
              "Installed \u2713 \u00B7 Starts \u2713 \u00B7 Sign-in check \u2717 \u00B7 Takes typed input \u2713 \u00B7 Lists its sessions \u00B7");
    EXPECT_TRUE(panel->reportView()->findChild<QLabel*>("capability-report-footer")->text().startsWith("Finished "));
    EXPECT_TRUE(panel->testButton()->isEnabled());
    settle();
    view->scrollArea()->widget()->layout()->activate();
    view->scrollArea()->ensureWidgetVisible(panel);
    test::harnessScreen(view.get(), "cli-management-test-report");

    // The custom CLI's note on another machine.
    ASSERT_TRUE(test::pickIn(panel->machinePicker(), "Workstation"));
    EXPECT_TRUE(panel->installsOnlyLine()->isVisible());
    // The same button opens and closes the panel; once closed, the row answers null for it.
    QTest::mouseClick(crush->testButton(), Qt::LeftButton);
    EXPECT_FALSE(crush->testPanel());
}

TEST_F(AddHarnessViewTest, ABrowserSessionRefusalOffersTheWeb)
{
    show();
    // Replaces the demo's answer for this route. Besides the error text, the refusal carries the
    // code cookie_required, and the screen adds the browser-session text and the web button to the
    // error.
    server().script("POST", "/api/home/harnesses/hidden",
                    SimResponse::json(QJsonObject{{"error", "Sign in on the web to change CLIs."}, {"code", "cookie_required"}}, 403));
    QTest::mouseClick(view->row("codex")->hideButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->errorSection()->isVisible(); }));
    EXPECT_EQ(view->errorText()->text(), "Sign in on the web to change CLIs.");
    EXPECT_TRUE(view->browserSessionText()->isVisible());
    EXPECT_TRUE(view->openWebButton()->isVisible());
    QTest::mouseClick(view->openWebButton(), Qt::LeftButton);
    EXPECT_EQ(webOpened, 1);
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !view->errorSection()->isVisible(); }));
}

TEST_F(AddHarnessViewTest, LookupModelSavesAndReportsAWrongAnswer)
{
    show();
    CLILookupModelPicker* lookup = view->lookupPicker();
    EXPECT_EQ(lookup->field()->displayValue(), "Best available (strongest enabled)") << "a model the server chose itself";
    EXPECT_EQ(lookup->field()->objectName(), "cli-lookup-model");
    const QList<FilterableOption<QString>> options = CLILookupModelPicker::lookupOptions(lookup->choices());
    EXPECT_EQ(options.last().title, "Gemini 2.5 Pro \u00B7 Gemini CLI (disabled)");
    // A model that is disabled stays in the list, marked in its title, but cannot be picked.
    EXPECT_TRUE(options.last().isDisabled);
    ASSERT_TRUE(test::pickIn(lookup->field(), "Haiku"));
    ASSERT_TRUE(test::waitUntil([&] { return lookup->status() == QString("Saved."); }));
    // The model's id is sent, although the pick was made by typing part of its title.
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/orchestration-models").last().body).object(),
              (QJsonObject{{"lookupModel", "claude-haiku-4"}}));
    EXPECT_EQ(lookup->field()->displayValue(), "Haiku 4 \u00B7 Claude Code");
    EXPECT_TRUE(lookup->field()->isEnabled());

    // An answer without "lookupChoices": the failure text and one report.
    server().script("GET", "/api/home/orchestration-models", SimResponse::json(QJsonObject{{"models", QJsonArray{}}}));
    // Showing the picker again makes it read again, so the wrong answer has to be scripted before
    // this.
    lookup->hide();
    lookup->show();
    ASSERT_TRUE(test::waitUntil([&] { return lookup->failed(); }));
    EXPECT_TRUE(lookup->statusLine()->text().startsWith("Could not load the lookup model: ")) << lookup->statusLine()->text().toStdString();
    EXPECT_TRUE(lookup->field()->isEnabled()) << "the last good answer stays usable";
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    const QJsonObject report = QJsonDocument::fromJson(server().requestsTo("/api/app-log").first().body).object();
    // QJsonObject answers its keys in alphabetical order, so the expected list has to be written
    // that way too.
    EXPECT_EQ(report.keys(), (QStringList{"build", "detail", "endpoint", "errorMessage"}));
    EXPECT_EQ(report.value("endpoint"), "settings/cli-lookup-model");
    EXPECT_FALSE(report.value("errorMessage").toString().isEmpty());
    EXPECT_EQ(report.value("detail").toString(), "settings/cli-lookup-model: " + report.value("errorMessage").toString());
}
