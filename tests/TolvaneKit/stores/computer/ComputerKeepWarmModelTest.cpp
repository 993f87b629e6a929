// "Keep Computer 1 running" against the stand-in server: what is read, what
// a flip sends, and what the status line says.
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/computer/ComputerKeepWarmModel.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

namespace tolvane {
namespace {

const QString kKeepWarmSettingsPath = QStringLiteral("/api/home/computer/settings");

// Each test gets a model that has read nothing yet, on top of the demo's computer routes.
class ComputerKeepWarmModelTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
        model = std::make_unique<ComputerKeepWarmModel>(
            ComputerClient(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), &session));
    }
    // Reads and writes share one path, so the bodies are picked out by method. Being a list, it
    // also shows when nothing was sent.
    QList<QJsonObject> posted()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(kKeepWarmSettingsPath))
            if (r.method == "POST") out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    // Declared before the model because the client keeps a pointer to it: members are destroyed in
    // reverse order, so the model goes first.
    URLSession session;
    std::unique_ptr<ComputerKeepWarmModel> model;
};

TEST_F(ComputerKeepWarmModelTest, SwitchingOnKeepsTheOtherSlots)
{
    server().script("GET", kKeepWarmSettingsPath, homesim::SimResponse::json(QJsonObject{{"ok", true}, {"keepWarm", QJsonArray{3, 2}}}));
    test::runTask(model->set(true));
    // A list sent now would leave out slots 3 and 2, which the model has not read yet.
    EXPECT_TRUE(posted().isEmpty()) << "nothing is sent before the first read";

    test::runTask(model->load());
    EXPECT_TRUE(model->loaded());
    EXPECT_FALSE(model->isOn());
    test::runTask(model->set(true));
    ASSERT_EQ(posted().size(), 1);
    // Slot 1 joins the 3 and 2 that were read, and the list goes out sorted.
    EXPECT_EQ(posted().last(), (QJsonObject{{"keepWarm", QJsonArray{1, 2, 3}}}));
    EXPECT_EQ(model->saved(), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(model->isOn());
    EXPECT_EQ(model->status(), "Computer 1 stays running.");
    EXPECT_FALSE(model->statusIsError());

    // The server's answer wins over the list sent.
    server().script("POST", kKeepWarmSettingsPath, homesim::SimResponse::json(QJsonObject{{"ok", true}, {"keepWarm", QJsonArray{2}}}));
    // The switch is already on, yet the request is sent again. The answer holds only slot 2, so
    // the model ends up off although it was asked to be on.
    test::runTask(model->set(true));
    EXPECT_EQ(model->saved(), (QList<qint64>{2}));
    EXPECT_EQ(model->status(), "Computer 1 stops when it is idle.");
}

TEST_F(ComputerKeepWarmModelTest, FailuresShowAndLoseNothing)
{
    // An HTML page in place of JSON is a failed read, not an empty list.
    server().script("GET", kKeepWarmSettingsPath, homesim::SimResponse::html("<html>login</html>"));
    test::runTask(model->load());
    EXPECT_FALSE(model->loaded());
    EXPECT_EQ(model->status(), "The Computer settings could not be read: Unexpected answer from the Computer service.");
    EXPECT_TRUE(model->statusIsError());

    // The scripted page served one request, so this read gets the demo's own answer with slot 3,
    // and the earlier error text is cleared.
    test::runTask(model->load());
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->saved(), (QList<qint64>{3}));
    EXPECT_EQ(model->status(), "");

    server().script("POST", kKeepWarmSettingsPath, homesim::SimResponse::empty(502));
    test::runTask(model->set(true));
    EXPECT_EQ(model->status(), "Not saved: The Computer request failed (HTTP 502).");
    EXPECT_TRUE(model->statusIsError());
    EXPECT_EQ(model->saved(), (QList<qint64>{3}));
    EXPECT_FALSE(model->busy());
    // The switch follows the saved list, so a failed save leaves it off.
    EXPECT_FALSE(model->isOn());

    // A later read that fails keeps the switch usable.
    server().script("GET", kKeepWarmSettingsPath, homesim::SimResponse::empty(500));
    test::runTask(model->load());
    // The list from the earlier read is kept, which is why the next set() may still send.
    EXPECT_TRUE(model->loaded());
    EXPECT_TRUE(model->statusIsError());

    server().script("POST", kKeepWarmSettingsPath, homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    // Slot 1 is added to the kept slot 3, so 1 and 3 are sent.
    test::runTask(model->set(true));
    EXPECT_EQ(model->saved(), (QList<qint64>{1, 3})) << "an answer without a list keeps the list sent";
}

} // namespace
} // namespace tolvane
