/*
 * Drives the create sheet through its real widgets against a simulated home server, with the
 * create step replaced by a recording callback. The fixture installs the demo model routes, and
 * sheet() then returns a shown sheet whose first model load has ended. Field text and the selected
 * model flow through the Create button into the callback, which adds to calls and then returns a
 * session or throws. Tests read the outcome from calls, the sheet's signals and its error text.
 */
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogListView.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeCreateSheet.h"
#include "homesim/demo/SessionModelsDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Arguments of one create call; the optionals keep a missing title apart from an empty one.
struct CreateCall {
    QString workspace;
    std::optional<QString> title;
    std::optional<QString> model;
};

class OpenCodeCreateSheetTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base goes first because server(), used by the next line, belongs to it.
        test::HomesimTest::SetUp();
        homesim::installSessionModelsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    std::unique_ptr<OpenCodeCreateSheet> sheet()
    {
        OpenCodeCreateSheet::Create create = [this](QString workspace, std::optional<QString> title,
                                                    std::optional<QString> model) -> QCoro::Task<OpenCodeSession> {
            // Recorded before the refusal check, so a failed attempt is in calls too.
            calls.append({workspace, title, model});
            if (refusal) {
                const APIError error = APIError::transport(*refusal);
                throw error;
            }
            OpenCodeSession session;
            session.id = QStringLiteral("ses_1");
            session.title = title.value_or(QString());
            co_return session;
        };
        auto s = std::make_unique<OpenCodeCreateSheet>(
            APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false), create, &clock, nullptr,
            FilterableRecorder());
        s->show();
        // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns
        // a value. On a timeout the test is marked failed but carries on.
        EXPECT_TRUE(test::waitUntil([&] { return !s->isLoadingModels(); }));
        return s;
    }

    // The sheet is given plain pointers to session and clock. Tests hold the sheet in a local
    // variable, so it is gone before these members are.
    URLSession session;
    ManualClock clock;
    QList<CreateCall> calls;
    std::optional<QString> refusal;
};

} // namespace

// The workspace and title are trimmed, a blank title is none, and create runs once.
TEST_F(OpenCodeCreateSheetTest, CreatesOnceWithTrimmedValues)
{
    auto s = sheet();
    EXPECT_EQ(s->workspaceField()->text(), "/var/www/vhosts");
    EXPECT_EQ(s->filteredModels().size(), 9);
    EXPECT_EQ(server().requestsTo("/api/home/harnesses/hosted-models").first().rawPathAndQuery,
              "/api/home/harnesses/hosted-models?machine=server&refresh=0&cli=opencode");
    s->workspaceField()->setText("   ");
    EXPECT_FALSE(s->createButton()->isEnabled());
    s->workspaceField()->setText("  /srv/site \n");
    s->titleField()->setText("   ");
    const int row = s->list()->rows()->rowOf("opencode-model-qwen/qwen3-coder");
    ASSERT_GE(row, 0);
    s->list()->pressRow(row);
    EXPECT_EQ(s->selectedModel(), "qwen/qwen3-coder");
    int created = 0;
    int closed = 0;
    QObject::connect(s.get(), &OpenCodeCreateSheet::created, [&](const OpenCodeSession& c) {
        EXPECT_EQ(c.id, "ses_1");
        ++created;
    });
    QObject::connect(s.get(), &OpenCodeCreateSheet::closeRequested, [&] { ++closed; });
    // Both clicks happen before the test waits on anything. The second must start nothing, which
    // the single entry in calls proves.
    s->createButton()->click();
    s->createButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().workspace, "/srv/site");
    EXPECT_FALSE(calls.first().title);
    EXPECT_EQ(calls.first().model, "qwen/qwen3-coder");
    EXPECT_EQ(created, 1);
}

// A failed create keeps the sheet open with its text and every field.
TEST_F(OpenCodeCreateSheetTest, FailureKeepsTheSheetOpen)
{
    refusal = QStringLiteral("workspace is required");
    auto s = sheet();
    int closed = 0;
    QObject::connect(s.get(), &OpenCodeCreateSheet::closeRequested, [&] { ++closed; });
    s->titleField()->setText("  Plugin registry  ");
    // The workspace is left at its prefilled path; with a blank one the button would be disabled
    // and click() would do nothing.
    s->createButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return s->error().has_value(); }));
    EXPECT_EQ(*s->error(), "Network error: workspace is required");
    EXPECT_TRUE(s->findChild<QLabel*>("opencode-create-error")->isVisible());
    EXPECT_EQ(closed, 0);
    // Only the value passed to create is trimmed; the field keeps its outer spaces, as the last
    // check shows.
    EXPECT_EQ(calls.first().title, "Plugin registry");
    EXPECT_TRUE(s->createButton()->isEnabled());
    EXPECT_EQ(s->titleField()->text(), "  Plugin registry  ");
}

// The model list: Return selects the highlighted match once within 0.05 s; a
// list that fails to load shows its text and "Retry model list".
TEST_F(OpenCodeCreateSheetTest, FilterReturnAndFailedList)
{
    auto s = sheet();
    s->activateWindow();
    // Qt gives a widget keyboard focus only in the active window, so the search field can't take
    // it before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    s->searchBar()->field()->setFocus();
    QTest::keyClicks(s->searchBar()->field(), "kimi");
    EXPECT_EQ(s->filteredModels().size(), 1);
    QTest::keyClick(s->searchBar()->field(), Qt::Key_Return);
    EXPECT_EQ(s->selectedModel(), "moonshotai/kimi-k2");
    EXPECT_EQ(s->findChild<QLabel*>("opencode-model-count")->text(), "1 of 9 models");

    // The scripted answer is valid JSON, but its one model has just an id, and the sheet reports
    // that as a failed load.
    server().script("GET", "/api/home/harnesses/hosted-models",
                    homesim::SimResponse::json(QJsonObject{{"models", QJsonArray{QJsonObject{{"id", "x"}}}}}));
    s->loadModels(true);
    ASSERT_TRUE(test::waitUntil([&] { return !s->isLoadingModels(); }));
    ASSERT_TRUE(s->modelError());
    EXPECT_TRUE(s->modelError()->startsWith(QStringLiteral("Models could not be loaded \u2014 ")));
    EXPECT_EQ(s->findChild<QPushButton*>("opencode-model-retry")->text(), "Retry model list");
    // A failed reload leaves the earlier choice in place.
    EXPECT_EQ(s->selectedModel(), "moonshotai/kimi-k2");
}
