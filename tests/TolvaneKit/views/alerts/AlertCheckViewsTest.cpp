// The alert check views against the stand-in server: the settings card sends
// one-field patches and shows a value only once it is accepted, keeps it on a
// refusal with "Save failed: …", and shows a failed model list with the
// stored model still offered; the screen's empty filter text, the detail of
// the canned alerts (copy through the clipboard), a list that grows by pages
// without a reset and paints only the rows in view. Writes the alert-checks
// screens when TOLVANE_SCREENS_DIR is set.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/models/alerts/AlertAuditFixture.h"
#include "TolvaneKit/networking/alerts/AlertAuditClient.h"
#include "TolvaneKit/views/alerts/AlertCheckDetailBody.h"
#include "TolvaneKit/views/alerts/AlertCheckDetailView.h"
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "TolvaneKit/views/alerts/AlertCheckRow.h"
#include "TolvaneKit/views/alerts/AlertCheckSettingsCard.h"
#include "TolvaneKit/views/alerts/AlertCheckView.h"
#include "homesim/demo/AlertChecksDemo.h"
#include "homesim/demo/NotifySettingsDemo.h"
#include "homesim/demo/SessionModelsDemo.h"

#include "support/CookieAuth.h"
#include "support/FakePlatform.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

namespace {

// Saves a picture of the widget in a snapshots folder beside the test binary, and a second copy in
// the folder from the environment variable if that is set.
void alertChecksScreen(QWidget* widget, const QString& name)
{
    // Pending layout and paint events are handled first, so the picture shows the widget's current
    // state.
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/alert-checks-") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/alert-checks-") + name + QStringLiteral(".png"));
    }
}

const QString kAlertViewsSettings = QStringLiteral("/api/home/notify/settings");
const QString kAlertViewsModels = QStringLiteral("/api/home/harnesses/cli-models");

// Runs the real client and widgets against the simulated home server, with the demo routes
// installed afresh for each test. A test then scripts or replaces single routes where it needs a
// failure or a special answer.
class AlertCheckViewsTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the installers below work on its server.
        test::HomesimTest::SetUp();
        // The installers take a function that wraps each handler. This one returns the handler
        // unchanged.
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installNotifySettingsDemo(server(), open);
        homesim::installSessionModelsDemo(server(), open);
        homesim::installAlertChecksDemo(server(), open);
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The card is shown at a fixed width and belongs to the caller. It starts reading the model
    // list by itself, so a scripted answer for that route must be in place before this is called.
    std::unique_ptr<AlertCheckSettingsCard> card(NotifyAuditCheck value)
    {
        auto made = std::make_unique<AlertCheckSettingsCard>(NotificationSettingsAPI(client()), client(), value);
        made->resize(360, made->sizeHint().height());
        made->show();
        return made;
    }
    // Finds a widget by its object name and gives null if there is none of that name and type. The
    // names are therefore part of what these tests rely on.
    template <class W = QWidget> static W* child(QWidget* root, const char* name) { return root->findChild<W*>(QString::fromLatin1(name)); }
    // Returns the body of the latest request to the settings path, whatever its method. Call it
    // only after a save has been accepted, or it may show an earlier request or find none.
    QByteArray lastPut() { return server().requestsTo(kAlertViewsSettings).last().body; }
};

TEST_F(AlertCheckViewsTest, EachControlSavesOnlyItsFieldAndShowsItOnceAccepted)
{
    NotifyAuditCheck start = AlertCheckView::defaultSettings();
    // With no stored limit the card shows 300, and the step up below starts from that number and
    // gives 350.
    start.dailyCap.reset();
    auto view = card(start);
    // The model list arrives asynchronously after the card is built, so the menu can be checked
    // only after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return !view->models().isEmpty(); }));
    EXPECT_EQ(server().requestsTo(kAlertViewsModels).first().rawPathAndQuery, "/api/home/harnesses/cli-models?machine=server&refresh=0&cli=codex");
    EXPECT_EQ(view->menuModels(), (QStringList{"openai/gpt-5", "openai/gpt-5-mini", "qwen/qwen3-coder"}));
    EXPECT_EQ(view->modelPicker()->displayValue(), "Not set");
    auto* cap = child<QLabel>(view.get(), "alert-check-cap-label");
    EXPECT_EQ(cap->text(), "Daily limit: 300 checks");

    child<QPushButton>(view.get(), "alert-check-cap-up")->click();
    EXPECT_EQ(cap->text(), "Daily limit: 300 checks") << "not before the server accepts";
    // The label changes when the server's answer is handled, so the new number is proof that the
    // save went through. The same pattern of click, wait and compare the sent body is used for the
    // other controls.
    ASSERT_TRUE(test::waitUntil([&] { return cap->text() == "Daily limit: 350 checks"; }));
    EXPECT_EQ(lastPut(), R"({"auditCheck":{"dailyCap":350}})");

    child<AccentSwitch>(view.get(), "alert-check-enabled")->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->value().enabled == true; }));
    EXPECT_EQ(lastPut(), R"({"auditCheck":{"enabled":true}})");
    EXPECT_TRUE(child<AccentSwitch>(view.get(), "alert-check-enabled")->isOn());

    child<QPushButton>(view.get(), "alert-check-effort-low")->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->value().effort == "low"; }));
    EXPECT_EQ(lastPut(), R"({"auditCheck":{"effort":"low"}})");

    // Calls the picker's callback directly with the chosen option, so no popover has to be opened
    // and clicked.
    view->modelPicker()->popoverListOptions().onPick(FilterableOption<QString>{"qwen/qwen3-coder", "qwen/qwen3-coder"});
    ASSERT_TRUE(test::waitUntil([&] { return view->value().model == "qwen/qwen3-coder"; }));
    EXPECT_EQ(lastPut(), R"({"auditCheck":{"model":"qwen/qwen3-coder"}})");
    EXPECT_EQ(view->value().cli, "codex") << "the CLI is never changed";
    EXPECT_FALSE(view->error());

    // A step is 50, as in 300 to 350, and the range is 10 to 2000. At either end there is no
    // further step. A step that would overshoot stops at the edge: 1990 would go to 2040 and gives
    // 2000, and 40 would go to -10 and gives 10.
    EXPECT_EQ(AlertCheckSettingsCard::stepped(2000, true), std::nullopt);
    EXPECT_EQ(AlertCheckSettingsCard::stepped(10, false), std::nullopt);
    EXPECT_EQ(AlertCheckSettingsCard::stepped(1990, true), 2000);
    EXPECT_EQ(AlertCheckSettingsCard::stepped(40, false), 10);
}

TEST_F(AlertCheckViewsTest, ARefusedSaveKeepsTheOldValueAndAFailedModelListKeepsTheStoredModel)
{
    // Scripted before the card is made, because the card asks for the list without being told to.
    server().script("GET", kAlertViewsModels, homesim::SimResponse::error(503, QStringLiteral("catalogue offline")));
    NotifyAuditCheck start = AlertCheckView::defaultSettings();
    // With the catalogue unavailable this name can come only from the stored settings, so finding
    // it in the menu shows that the card adds the stored model itself.
    start.model = QStringLiteral("gpt-6-luna");
    auto view = card(start);
    ASSERT_TRUE(test::waitUntil([&] { return view->error().has_value(); }));
    EXPECT_TRUE(view->error()->startsWith("The model list could not load: ")) << view->error()->toStdString();
    EXPECT_EQ(view->menuModels(), QStringList{"gpt-6-luna"});
    EXPECT_EQ(view->modelPicker()->displayValue(), "gpt-6-luna");

    // The refusal is carried by ok false and an error text in the body. The card puts "Save
    // failed: " in front of that text.
    server().script("PUT", kAlertViewsSettings, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "The server is busy; try again."}}));
    auto* toggle = child<AccentSwitch>(view.get(), "alert-check-enabled");
    toggle->click();
    auto* error = child<QLabel>(view.get(), "alert-check-error");
    // Waits for the full text, since the label is already in use for the failed model list and a
    // mere check that it is filled would pass too early.
    ASSERT_TRUE(test::waitUntil([&] { return error->text() == "Save failed: The server is busy; try again."; }));
    EXPECT_FALSE(toggle->isOn()) << "the refused switch shows the stored value";
    EXPECT_EQ(view->value().enabled, false);
    QWidget frame; // the card as the screen's header holds it
    auto* padding = new QVBoxLayout(&frame);
    padding->setContentsMargins(14, 12, 14, 12);
    // The layout gives the card to the frame as its parent, and the frame then deletes it. The
    // unique pointer has to let go with release(), or the card would be deleted twice.
    padding->addWidget(view.release());
    frame.resize(380, frame.sizeHint().height());
    frame.show();
    alertChecksScreen(&frame, QStringLiteral("card-error"));
}

TEST_F(AlertCheckViewsTest, AnEmptyFilterSaysSo)
{
    // Two list reads follow, the first load and the one after the filter click, and both should
    // find no items. Only correct is given in the counts, so the other three are expected to show
    // as 0.
    server().script("GET", QStringLiteral("/api/home/notify/audit"),
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"items", QJsonArray{}}, {"counts", QJsonObject{{"correct", 3}}}}), 2);
    AlertCheckView screen(client(), {});
    screen.resize(900, 640);
    screen.show();
    // The settings and the list are separate requests and can finish in either order, so the wait
    // asks for the card and the empty text together.
    ASSERT_TRUE(test::waitUntil([&] { return screen.card() && child<QLabel>(&screen, "alert-empty")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(&screen, "alert-empty")->text(), "No alerts have been checked yet.");
    child<QPushButton>(&screen, "alert-filter-vague")->click();
    // Both parts are needed: the filter can change before its page has arrived, and loading is
    // also false before the click takes effect.
    ASSERT_TRUE(test::waitUntil([&] { return screen.model()->filter() == AlertFilter::vague && !screen.model()->loading(); }));
    EXPECT_EQ(child<QLabel>(&screen, "alert-empty")->text(), "No vague alerts.");
    EXPECT_EQ(child<QLabel>(&screen, "alert-counts")->text(), "Correct 3 \u00B7 Vague 0 \u00B7 Wrong 0 \u00B7 Checking 0");
    EXPECT_FALSE(child<QPushButton>(&screen, "alert-load-more")->isVisible());
    alertChecksScreen(&screen, QStringLiteral("empty-filter"));
}

TEST_F(AlertCheckViewsTest, AFailedSettingsReadShowsItsLineAndTheDefaultCard)
{
    // This refusal has no error text, so the fallback "Notifications could not load." is expected
    // after the prefix. The list refusal below brings its own text, "late".
    server().script("GET", kAlertViewsSettings, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    server().script("GET", QStringLiteral("/api/home/notify/audit"), homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "late"}}));
    AlertCheckView screen(client(), {});
    screen.resize(900, 640);
    screen.show();
    // Checked straight after show(), before the test waits for any answer, so the placeholder and
    // the zero counts are still what the screen has.
    EXPECT_TRUE(child<QLabel>(&screen, "alert-check-settings-loading")->isVisible()) << "the card's place says Loading… first";
    EXPECT_EQ(child<QLabel>(&screen, "alert-counts")->text(), "Correct 0 \u00B7 Vague 0 \u00B7 Wrong 0 \u00B7 Checking 0");
    ASSERT_TRUE(test::waitUntil([&] { return screen.card() && !screen.model()->loading(); }));
    // Both failures write to the same label and the order of the two answers is not fixed. Either
    // line is accepted, depending on which came last.
    const QString line = child<QLabel>(&screen, "alert-list-error")->text();
    EXPECT_TRUE(line == "Alert check settings could not load: Notifications could not load." || line == "The alert list could not load: late")
        << line.toStdString();
    // The screen still offers a usable card when the settings cannot be read: it holds the
    // defaults, with the check switched off.
    EXPECT_EQ(screen.card()->value(), AlertCheckView::defaultSettings());
    EXPECT_FALSE(child<AccentSwitch>(screen.card(), "alert-check-enabled")->isOn());
}

TEST_F(AlertCheckViewsTest, TheCannedScreenShowsADetailAndCopiesTheBetterWording)
{
    // Declared before the screen, which keeps a pointer to it through the options, so the
    // clipboard is destroyed after the screen.
    test::FakeClipboard clipboard;
    AlertCheckDetailBody::Options detail;
    detail.clipboard = &clipboard;
    // The fixture supplies the page, the settings and the id to select, so the card and the detail
    // are there without any request.
    AlertCheckView screen(client(), detail, AlertCheckView::Fixture{AlertAuditFixture::page(), AlertAuditFixture::settings(), QStringLiteral("a3")});
    screen.resize(1000, 700);
    screen.show();
    QApplication::processEvents();
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/api/home/notify/audit")).isEmpty()) << "fixture mode reads nothing";
    ASSERT_TRUE(screen.card());
    EXPECT_EQ(screen.card()->value().model, "gpt-6-luna");
    AlertCheckDetailBody* body = screen.detail();
    ASSERT_TRUE(body);
    EXPECT_EQ(child<QLabel>(body, "alert-your-answer")->text(), "Your answer: Wrong \u2014 It told me the opposite of what happened.");
    EXPECT_TRUE(child<QLabel>(body, "alert-written-by")->text() == "Written by: model (deepseek-v4)");
    // The widget is looked up by name as a plain QWidget, and the cast relies on it being a
    // button. Checking it opens the context section, where the truncation note then shows.
    static_cast<QAbstractButton*>(child<QWidget>(body, "alert-context"))->setChecked(true);
    EXPECT_TRUE(child<QLabel>(body, "alert-context-truncated")->isVisible());
    auto* copy = child<QPushButton>(body, "alert-copy");
    copy->click();
    // Compared with the suggestion of the model's selected alert, so the test does not depend on
    // the wording in the fixture.
    EXPECT_EQ(clipboard.contents, screen.model()->selected()->check.suggestion.value());
    EXPECT_EQ(copy->text(), "Copied");
    alertChecksScreen(&screen, QStringLiteral("detail"));

    // Selects an alert whose check failed. The pointers to the body and its copy button stay valid
    // because the body is filled again and not rebuilt.
    screen.select(QStringLiteral("a2"));
    EXPECT_EQ(screen.detail(), body) << "the same body shows the next alert";
    EXPECT_EQ(copy->text(), "Copied");
    EXPECT_EQ(child<QLabel>(body, "alert-check-failure")->text(), "Could not check: The checker timed out after 120 seconds.");
    QApplication::processEvents();
    // isVisibleTo(body) asks whether the widget would show if the body did, so the result does not
    // depend on whether the body itself is on screen.
    EXPECT_FALSE(child<QWidget>(body, "alert-agree")->isVisibleTo(body));
    EXPECT_TRUE(child<QLabel>(body, "alert-context-none")->isVisibleTo(body));
}

TEST_F(AlertCheckViewsTest, TheListGrowsByPagesAndPaintsOnlyRowsInView)
{
    AlertCheckView screen(client(), {});
    screen.resize(900, 640);
    screen.show();
    // The size alone is not enough, because a click on the button while the model is still loading
    // would send nothing.
    ASSERT_TRUE(test::waitUntil([&] { return screen.model()->items().size() == 50 && !screen.model()->loading(); }));
    // The spies are attached after the first page is in, so the signals from that load are not
    // counted.
    QSignalSpy reset(screen.listModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(screen.listModel(), &QAbstractItemModel::rowsInserted);
    child<QPushButton>(&screen, "alert-load-more")->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.model()->items().size() == 100 && !screen.model()->loading(); }));
    // The request passes on the cursor o/50 from the first page, with the slash encoded as %2F in
    // the query.
    EXPECT_EQ(server().requestsTo(QStringLiteral("/api/home/notify/audit")).last().rawPathAndQuery, "/api/home/notify/audit?limit=50&cursor=o%2F50");
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // Row numbers in this signal are inclusive: 50 to 99 is the 50 new rows, reported as one
    // insertion behind the existing ones.
    EXPECT_EQ(inserted[0][1].toInt(), 50);
    EXPECT_EQ(inserted[0][2].toInt(), 99);
    QApplication::processEvents();
    // Taken after pending events are handled, so paints caused by the insertion are already in the
    // baseline.
    const int before = screen.rowDelegate()->paintCount();
    // repaint() paints at once rather than queuing an update, so the difference below is the cost
    // of a single full paint of the viewport.
    screen.listView()->viewport()->repaint();
    const int painted = screen.rowDelegate()->paintCount() - before;
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 20) << "only the rows on screen are painted";
}

TEST_F(AlertCheckViewsTest, TheDetailByIdSaysWhenTheAlertLeftTheListAndStartsAfreshWhenItIsBack)
{
    // The model begins with the fixture page but has a real client, so the later load() calls go
    // to the server. It is declared before the view, which holds a pointer to it.
    AlertCheckModel model(std::make_shared<AlertAuditClient>(client()), AlertAuditFixture::page());
    AlertCheckDetailView view(QStringLiteral("a4"), &model, {});
    view.show();
    ASSERT_TRUE(view.body());
    EXPECT_EQ(view.windowTitle(), "Alert");
    // Puts the body into its disagreeing state, which serves as a marker: if the same body came
    // back later, the mark would still be set.
    view.body()->findChild<QPushButton*>("alert-disagree")->click();
    EXPECT_TRUE(view.body()->disagreeing());
    // The new first page holds only a5. The view follows the id a4 through the model, so the
    // reload alone makes it drop the body and show the notice.
    server().routeJson("GET", "/api/home/notify/audit", QJsonObject{{"ok", true}, {"items", QJsonArray{QJsonObject{{"id", "a5"}}}}});
    test::runTask(model.load());
    EXPECT_FALSE(view.body());
    EXPECT_TRUE(view.goneNotice()->isVisibleTo(&view));
    EXPECT_EQ(view.goneNotice()->text(), "This alert is no longer in the list.");
    EXPECT_TRUE(view.windowTitle().isEmpty());
    // The alert returns under the same id with a different title. The new body has to take its
    // content from this page, not from the fixture.
    server().routeJson("GET", "/api/home/notify/audit", QJsonObject{{"ok", true}, {"items", QJsonArray{QJsonObject{{"id", "a4"}, {"title", "Back"}}}}});
    test::runTask(model.load());
    // The body is asked for again after each reload, since a pointer kept from before would refer
    // to the one that was removed.
    ASSERT_TRUE(view.body());
    EXPECT_FALSE(view.body()->disagreeing()) << "a new body starts from its initial state";
    EXPECT_EQ(view.body()->item().title, "Back");
}

} // namespace
