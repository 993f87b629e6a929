#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include "homesim/demo/DraftsDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const SessionConversationTarget kTarget{"server", "codex", "abc"};

class AttachmentUploadRoute : public test::HomesimTest {
protected:
    QTemporaryDir dir;
    // The order of these members matters: the settings file lies in the temporary directory and
    // the preferences point at the settings, so each needs the one declared before it.
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};

    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installDraftsDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    APIClient api() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    AttachmentUpload::Uploader uploader() const
    {
        const APIClient client = api();
        return [client](SessionAttachmentInput input, AttachmentUpload::Progress progress,
                        CancellationToken token) -> QCoro::Task<SessionAttachment> {
            // Copies the client into the coroutine's own frame. The captured one belongs to the
            // lambda object, which may be gone by the time the upload resumes.
            const APIClient self = client;
            SessionAttachment stored = co_await self.uploadSessionAttachment(kTarget, input, progress, token);
            co_return stored;
        };
    }
    SessionAttachmentInput file(const QByteArray& bytes) const
    {
        return SessionAttachmentInput::make(bytes, QStringLiteral("notes.txt"), QStringLiteral("text/plain"), std::nullopt);
    }
};

} // namespace

TEST_F(AttachmentUploadRoute, LandsAfterTransientFailuresAndFailsAfterThreeRetries)
{
    SessionAttachmentWorkspace ws(kTarget, &prefs);
    // Five milliseconds in place of the default waits, which start at 400 ms, since this workspace
    // is given no manual clock and waits in real time.
    ws.setRetryDelay([](int) { return qint64(5); });

    // Two 503s, then the demo route stores it.
    server().script("POST", "/api/home/chat/attachment", SimResponse::error(503, "busy"), 2);
    auto up = ws.enqueue(file("hello"), uploader());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ws.isUploading(); }, 10'000));
    // Two refused calls and the one that was stored.
    EXPECT_EQ(server().hitCount("/api/home/chat/attachment"), 3);
    ASSERT_EQ(ws.attachments().size(), 1);
    // The five bytes of "hello", as reported by the demo route.
    EXPECT_EQ(ws.attachments().first().size, 5);
    EXPECT_EQ(ws.attachments().first().name, "notes.txt");
    EXPECT_FALSE(ws.error());

    // Always 503: four calls, then failed with the server's text.
    server().clearRequests();
    server().script("POST", "/api/home/chat/attachment", SimResponse::error(503, "busy"), -1);
    auto failing = ws.enqueue(file("again"), uploader());
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing->isFailed(); }, 10'000));
    // The first call and three retries. The count starts from zero because the requests of the
    // first upload were cleared above, and the script with -1 goes on answering until the scripts
    // are cleared.
    EXPECT_EQ(server().hitCount("/api/home/chat/attachment"), 4);
    ASSERT_TRUE(ws.error());
    EXPECT_TRUE(ws.error()->startsWith("Attachment upload failed: "));

    // Retry once the server is back.
    server().clearScripts();
    ws.retryUpload(failing->id());
    // A retried upload that lands leaves the upload list, joins the attachment stored earlier and
    // takes the error with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws.uploads().isEmpty(); }, 10'000));
    EXPECT_EQ(ws.attachments().size(), 2);
    EXPECT_FALSE(ws.error());
}

TEST_F(AttachmentUploadRoute, WrongShapeFailsAndSlowUploadRemovedNeverLands)
{
    SessionAttachmentWorkspace ws(kTarget, &prefs);
    // A successful status with a body that is not an attachment must end as a failure too.
    server().script("POST", "/api/home/chat/attachment", SimResponse::json(QJsonObject{{"ok", true}}));
    auto bad = ws.enqueue(file("x"), uploader());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bad->isFailed(); }, 10'000));
    EXPECT_EQ(bad->failure(), "Unexpected response shape from session attachment.");
    // Clears the failed upload away, so the empty list checked at the end speaks for the slow
    // upload alone.
    ws.removeUpload(bad->id());

    // A slow server: the upload is removed while the request is on its way.
    test::HomesimTest::Reply scripted = send("POST", "/api/homesim/drafts/attachment-script",
                                             R"({"failures":0,"delayMs":400})", {{"Content-Type", "application/json"}});
    EXPECT_EQ(scripted.status, 200);
    auto slow = ws.enqueue(file("slow"), uploader());
    // The bad upload already made one hit, so the second means the slow request has reached the
    // server and the removal comes while its answer is held back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().hitCount("/api/home/chat/attachment") >= 2; }, 10'000));
    ws.removeUpload(slow->id());
    // Longer than the 400 ms delay, so the late answer has had time to arrive before the lists are
    // checked.
    QTest::qWait(600);
    EXPECT_TRUE(ws.attachments().isEmpty());
    EXPECT_TRUE(ws.uploads().isEmpty());
    EXPECT_EQ(ws.pending(), 0);
}

TEST_F(AttachmentUploadRoute, DemoRoutesRefuseBadInput)
{
    // An empty body is refused although the query is complete. The next request has a body but
    // lacks the machine.
    EXPECT_EQ(send("POST", "/api/home/chat/attachment?machine=server&cli=codex&id=abc&mime=text/plain", "").status, 400);
    EXPECT_EQ(send("POST", "/api/home/chat/attachment?cli=codex&id=abc", "x").status, 400);
    EXPECT_EQ(send("POST", "/api/app-log", "not json").status, 400);
    const auto ok = send("POST", "/api/app-log", R"({"kind":"draft_error","build":"mac-1+2","detail":"d"})");
    EXPECT_EQ(ok.status, 200);
    // A status that is not a number falls back to 503, and the reply reports the value in force.
    // The two failures set here also make the well-formed upload below fail.
    EXPECT_EQ(send("POST", "/api/homesim/drafts/attachment-script", R"({"failures":2,"status":"x","delayMs":-5})")
                  .json()
                  .toObject()
                  .value("status")
                  .toInt(),
              503);
    EXPECT_EQ(send("POST", "/api/home/chat/attachment?machine=server&cli=codex&id=abc&mime=text/plain", "x").status,
              503);
}
