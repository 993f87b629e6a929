// The demo routes the session action flows read: the resume-on-restart list
// keeps a switched record, and the UUID OpenCode conversation on the home
// server takes a display rename; wrongly shaped bodies are refused with a
// message.
#include "homesim/demo/TagsUsageDemo.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class ActionFlowsDemoTest : public test::DemoFleetTest {};

qsizetype listed(const QJsonObject& answer) { return answer.value("sessions").toArray().size(); }

TEST_F(ActionFlowsDemoTest, ResumeListKeepsTheSwitchedRecord)
{
    const QString path = QStringLiteral("/api/home/sessions/resume-on-restart");
    const qsizetype before = listed(signedIn("GET", path).json().toObject());
    ASSERT_GT(before, 0);
    const Reply off = signedIn("POST", path, QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "sa-working-4c1e"}, {"enabled", false}});
    ASSERT_EQ(off.status, 200);
    const QJsonObject after = signedIn("GET", path).json().toObject();
    EXPECT_EQ(listed(after), before);
    EXPECT_EQ(after.value("sessions").toArray().first().toObject().value("enabled"), QJsonValue(false));
    // A wrongly shaped switch is refused.
    EXPECT_EQ(signedIn("POST", path, QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "x"}, {"enabled", "no"}}).status, 400);
}

TEST_F(ActionFlowsDemoTest, UUIDOpenCodeConversationTakesARename)
{
    const QString id = QString::fromLatin1(homesim::kDemoOpenCodeSessions[2]);
    const QString path = QStringLiteral("/api/home/opencode/sessions/") + id + QStringLiteral("/title");
    const Reply good = signedIn("PUT", path, QJsonObject{{"title", "  Importer  "}, {"machine", "server"}});
    ASSERT_EQ(good.status, 200);
    const QJsonObject echo = good.json().toObject();
    EXPECT_EQ(echo.value("title").toString(), QStringLiteral("Importer"));
    EXPECT_EQ(echo.value("id").toString(), id);
    EXPECT_EQ(echo.value("cli").toString(), QStringLiteral("opencode"));
    const Reply bad = signedIn("PUT", path, QJsonObject{{"name", "Importer"}});
    EXPECT_NE(bad.status, 200);
    EXPECT_FALSE(bad.json().toObject().value("error").toString().isEmpty());
}

} // namespace
} // namespace tolvane
