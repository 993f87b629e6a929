// The resume-on-restart client against the stand-in server: the demo marks,
// what each change sends, and how refusals and wrongly shaped answers reach
// the caller (the server's refusal as ResumeOnRestartError, everything else
// as the client's APIError).
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"

#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The path serves two methods: GET returns the marks and POST changes one, so each scripted answer
// below has to name the method it is for.
const QString kList = QStringLiteral("/api/home/sessions/resume-on-restart");
const QString kNow = QStringLiteral("/api/home/sessions/resume-on-restart/resume-now");

class ResumeOnRestartAPITest : public test::LifecycleTest {
protected:
    ResumeOnRestartAPI api() const { return ResumeOnRestartAPI(client()); }
};

// The steps share the demo server's state and must run in this order: each change is sent, its
// body checked, and the list read again to see that the server kept it.
TEST_F(ResumeOnRestartAPITest, ListsTheDemoMarksAndSendsEachChange)
{
    const QList<SessionResumeOnRestart> marks = test::runTask(api().list());
    ASSERT_EQ(marks.size(), 4);
    EXPECT_EQ(marks.at(0).id, QStringLiteral("sa-working-4c1e"));
    EXPECT_EQ(marks.at(3).state, ResumeOnRestartState::resumeFailed);

    test::runTask(api().apply(ResumeOnRestartMenuChoice::turnOff, "server", "codex", "sa-working-4c1e"));
    EXPECT_EQ(lastBody(kList), test::jsonObject(R"({"machine":"server","cli":"codex","id":"sa-working-4c1e","enabled":false})"));
    EXPECT_EQ(test::runTask(api().list()).first().enabled, false);

    // Resuming goes to the other path and its body has no "enabled" member. The last mark read
    // resumeFailed above and reads ok afterwards.
    test::runTask(api().apply(ResumeOnRestartMenuChoice::resumeNow, "server", "codex", "sa-failed-62d8"));
    EXPECT_EQ(lastBody(kNow), test::jsonObject(R"({"machine":"server","cli":"codex","id":"sa-failed-62d8"})"));
    const QList<SessionResumeOnRestart> after = test::runTask(api().list());
    EXPECT_EQ(after.last().state, ResumeOnRestartState::ok);

    test::runTask(api().apply(ResumeOnRestartMenuChoice::turnOn, "server", "codex", "sa-working-4c1e"));
    EXPECT_EQ(lastBody(kList).value("enabled"), QJsonValue(true));
    EXPECT_EQ(test::runTask(api().list()).first().enabled, true);
}

TEST_F(ResumeOnRestartAPITest, ListAnswersTable)
{
    struct Case {
        const char* body;
        int status;
        int count;               // -1: a refusal is expected
        const char* refusal;     // the ResumeOnRestartError message, or null for an APIError
    };
    // A missing "sessions" is an empty list, but a missing "ok" or a "sessions" that is not a list
    // is an APIError. An empty error text is kept as it is and not replaced by the fixed one. The
    // same refusal shape that gives ResumeOnRestartError on 200 gives an APIError on 403.
    const QList<Case> cases{
        {R"({"ok":true})", 200, 0, nullptr},
        {R"({"ok":true,"sessions":[]})", 200, 0, nullptr},
        {R"({"ok":false})", 200, -1, "Resume on restart could not be loaded."},
        {R"({"ok":false,"error":"The owner is restarting."})", 200, -1, "The owner is restarting."},
        {R"({"ok":false,"error":""})", 200, -1, ""},
        {R"({"sessions":[]})", 200, -1, nullptr},
        {R"({"ok":true,"sessions":{"machine":"server"}})", 200, -1, nullptr},
        {R"({"ok":false,"error":"Denied"})", 403, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        scriptJson("GET", kList, c.body, c.status);
        if (c.count >= 0) {
            EXPECT_EQ(test::runTask(api().list()).size(), c.count);
        } else if (c.refusal) {
            const auto e = failureOf<ResumeOnRestartError>(api().list());
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        } else {
            failureOf<APIError>(api().list());
        }
    }
}

TEST_F(ResumeOnRestartAPITest, ChangeRefusalsUseTheirOwnFixedTexts)
{
    // A refusal with a code but no error text falls back to the fixed text for saving.
    scriptJson("POST", kList, R"({"ok":false,"code":"x"})");
    EXPECT_EQ(failureOf<ResumeOnRestartError>(api().set("server", "codex", "a", false)).message(),
              QStringLiteral("Resume on restart could not be saved."));
    // This answer serves one request only: the second resumeNow below gets past it to the demo.
    scriptJson("POST", kNow, R"({"ok":false})");
    EXPECT_EQ(failureOf<ResumeOnRestartError>(api().resumeNow("server", "codex", "a")).message(),
              QStringLiteral("The session could not be resumed."));
    // The demo refuses an unknown session with its own text.
    EXPECT_EQ(failureOf<ResumeOnRestartError>(api().resumeNow("server", "codex", "nope")).message(),
              QStringLiteral("That session has no resume-on-restart mark."));
    // Whatever else a good answer holds, it succeeds.
    scriptJson("POST", kList, R"({"ok":true,"code":"whatever","resumeOnRestart":{"state":7}})");
    // There is nothing to compare here: a thrown error would fail the test. The state of 7 shows
    // that the returned mark is not decoded.
    test::runTask(api().set("server", "codex", "a", true));
    // Without "ok" the answer counts as wrongly shaped, not as a refusal, so the error type
    // changes.
    scriptJson("POST", kNow, R"({"code":"no ok"})");
    failureOf<APIError>(api().resumeNow("server", "codex", "a"));
}

} // namespace
