/*
 * Drives single uploads, the shared progress centre, the preview cache and the workspace with
 * scripted uploaders in place of a server. Retry waits run on a manual clock, so they pass only
 * when a test advances it. A scripted uploader never suspends, which means an upload can land or
 * fail before start or enqueue returns. Tests that need an upload to stay open use a real sleep
 * and the event loop instead. The progress centre and the preview cache are shared by the whole
 * process, so tests that count previews reset the cache first.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/attachments/AttachmentLocalPreviewCache.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <qcoro/qcorotimer.h>

using namespace tolvane;

namespace {

const SessionConversationTarget kUploadTarget{"server", "codex", "abc"};

// Fills the fields directly instead of going through SessionAttachmentInput::make, so the name and
// type reach the code exactly as the test gives them.
SessionAttachmentInput input(const QByteArray& data, std::optional<QString> name, QString mime)
{
    SessionAttachmentInput i;
    i.data = data;
    i.name = std::move(name);
    i.mime = std::move(mime);
    return i;
}

// An attachment as the server would return it for kUploadTarget. Only the attachment id varies
// between calls.
SessionAttachment landed(const QString& id)
{
    SessionAttachment a;
    a.attachmentId = id;
    a.machine = "server";
    a.cli = "codex";
    a.id = "abc";
    a.name = "f";
    a.size = 3;
    return a;
}

// A scripted uploader: each call takes the next answer (an attachment or an error).
struct Script {
    // Must hold at least one entry before the first call. The last entry is repeated once the list
    // has been used up.
    QList<std::function<SessionAttachment()>> answers;
    int calls = 0;
    AttachmentUpload::Uploader uploader()
    {
        // Captures the Script itself, so it has to outlive every upload using it. In return, a
        // test can swap the answers between runs.
        return [this](SessionAttachmentInput, AttachmentUpload::Progress progress,
                      CancellationToken) -> QCoro::Task<SessionAttachment> {
            const int i = calls++;
            // Reports half way before answering, so even an attempt that fails has made some
            // progress.
            if (progress) progress(0.5);
            // With the single answer 503, calls 0 to 3 all take index 0. With a 404 and then an
            // attachment, call 0 fails and call 1 lands.
            co_return answers.at(std::min<int>(i, int(answers.size()) - 1))();
        };
    }
};

auto ok(const QString& id)
{
    return [id] { return landed(id); };
}
auto status(int code)
{
    // The return type is spelled out because the body only throws: it would otherwise be deduced
    // as void and not fit the list of answers.
    return [code]() -> SessionAttachment { throw APIError::httpStatus(code, QString()); };
}

} // namespace

TEST(AttachmentUpload, ImageTestDisplayNameAndPreview)
{
    struct Case {
        std::optional<QString> name;
        QString mime;
        bool image;
    };
    // The first case is an image by its file extension despite a general type, the second by its
    // type alone, in capitals and without a name. Only images carry preview data.
    for (const Case& c : QList<Case>{{QString("photo.HEIC"), "application/octet-stream", true},
                                     {std::nullopt, "IMAGE/PNG", true},
                                     {QString("notes.txt"), "text/plain", false}}) {
        auto up = AttachmentUpload::create(input("abc", c.name, c.mime), {});
        EXPECT_EQ(up->isImage(), c.image);
        EXPECT_EQ(up->previewData().has_value(), c.image);
        EXPECT_TRUE(up->id().startsWith("upload-"));
        EXPECT_EQ(up->id(), up->id().toLower());
    }
    EXPECT_EQ(AttachmentUpload::create(input("a", std::nullopt, "x/y"), {})->displayName(), "Attachment");
    EXPECT_EQ(AttachmentUpload::defaultRetryDelay(0), 400);
    // The wait stops growing at 1600 ms. Doubling 400 three times would give 3200.
    EXPECT_EQ(AttachmentUpload::defaultRetryDelay(3), 1600);
}

TEST(AttachmentUpload, RetriesTransientFailuresThreeTimesThenFails)
{
    ManualClock clock;
    Script script;
    script.answers = {status(503)};
    auto up = AttachmentUpload::create(input("abc", QString("f"), "text/plain"), script.uploader(), &clock);
    int finished = 0;
    up->start([&](AttachmentUpload&) { ++finished; });
    // Walks through the three waits. One millisecond before each ends the call count is still 1, 2
    // or 3, and the last millisecond sets off the next call. The third retry fails as well, and
    // with it the upload.
    for (const qint64 wait : {400, 800, 1600}) {
        EXPECT_TRUE(up->isUploading());
        clock.advance(wait - 1);
        EXPECT_EQ(script.calls, 1 + (wait == 400 ? 0 : wait == 800 ? 1 : 2));
        clock.advance(1);
    }
    EXPECT_EQ(script.calls, 4);
    EXPECT_TRUE(up->isFailed());
    EXPECT_EQ(up->failure(), APIError::httpStatus(503, QString()).errorDescription());
    EXPECT_TRUE(AttachmentProgressCenter::shared().didFail(up->id()));
    // The callback comes once for the whole run, not once per attempt.
    EXPECT_EQ(finished, 1);

    // 404 fails at once; a too-big error is not retried and keeps its text.
    Script notFound;
    notFound.answers = {status(404)};
    auto up404 = AttachmentUpload::create(input("abc", QString("f"), "text/plain"), notFound.uploader(), &clock);
    // An empty callback is allowed. The outcome is then read from the upload itself.
    up404->start({});
    EXPECT_TRUE(up404->isFailed());
    EXPECT_EQ(notFound.calls, 1);
    Script tooBig;
    // The first number is the file's size and the second the limit, both shown in units of
    // 1,048,576 bytes: 20,971,520 becomes 20 MB and 26,214,400 becomes 25 MB.
    tooBig.answers = {[]() -> SessionAttachment { throw SessionAttachmentTooBigError(20'971'520, 26'214'400); }};
    auto big = AttachmentUpload::create(input("abc", QString("f"), "text/plain"), tooBig.uploader(), &clock);
    big->start({});
    EXPECT_EQ(big->failure(), "This file is too big (20 MB). The limit is 25 MB.");

    // Retry after a failure: a fresh run; it lands.
    script.answers = {ok("a1")};
    // The script's counter stands at 4, but with one answer in the list the index is cut to 0, so
    // this call gets the new attachment. Starting over also takes the failed mark out of the
    // progress centre.
    up->retry([&](AttachmentUpload&) { ++finished; });
    EXPECT_FALSE(AttachmentProgressCenter::shared().didFail(up->id()));
    EXPECT_EQ(up->state().kind, AttachmentUpload::State::Kind::uploaded);
    EXPECT_EQ(up->progress(), 1.0);
    EXPECT_EQ(finished, 2);
    // Retry on an uploaded upload does nothing.
    up->retry([&](AttachmentUpload&) { ++finished; });
    EXPECT_EQ(finished, 2);
}

TEST(AttachmentUpload, CancelDuringARetryWaitReportsNothing)
{
    ManualClock clock;
    Script script;
    script.answers = {status(502)};
    auto up = AttachmentUpload::create(input("abc", QString("f"), "text/plain"), script.uploader(), &clock);
    int finished = 0;
    up->start([&](AttachmentUpload&) { ++finished; });
    // The first call has failed with 502 and the upload is in its 400 ms wait, so there is a retry
    // to be called off.
    up->cancel();
    // More than the 2800 ms of all three waits together, so a retry left behind would show in the
    // call count.
    clock.advance(10'000);
    // Cancelling leaves the state as it was. Only hasTask tells a cancelled upload from a running
    // one.
    EXPECT_TRUE(up->isUploading());
    EXPECT_FALSE(up->hasTask());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(script.calls, 1);
    script.answers = {ok("a2")};
    // A cancelled upload can be started again, and this run does report its end.
    up->start([&](AttachmentUpload&) { ++finished; });
    EXPECT_EQ(finished, 1);
}

TEST(AttachmentUpload, ProgressOnlyRisesAndTheCentreKeepsItsHighest)
{
    AttachmentProgressCenter& centre = AttachmentProgressCenter::shared();
    AttachmentUpload::Progress report;
    std::function<void()> finishCall;
    auto up = AttachmentUpload::create(
        input("abc", QString("f"), "text/plain"),
        [&](SessionAttachmentInput, AttachmentUpload::Progress progress, CancellationToken) -> QCoro::Task<SessionAttachment> {
            // Keeps the progress callback outside the coroutine, so the test can report values
            // while the upload is asleep.
            report = progress;
            // Half a second of real time holds the upload open while the progress values are sent.
            co_await QCoro::sleepFor(std::chrono::milliseconds(500));
            throw APIError::httpStatus(404, QString());
        });
    up->start({});
    QList<double> seen;
    for (const double v : {0.2, 0.1, 0.5, 1.3}) {
        report(v);
        // Lets queued progress deliveries run before the value is read.
        QCoreApplication::processEvents();
        seen.append(up->progress());
    }
    // 0.1 is below the 0.2 already reached and changes nothing, and 1.3 is cut to 1.0.
    EXPECT_EQ(seen, (QList<double>{0.2, 0.2, 0.5, 1.0}));
    EXPECT_EQ(centre.value(up->id()), 1.0);
    // Without an id the centre answers with zero progress and no failure.
    EXPECT_EQ(centre.value(std::nullopt), 0.0);
    EXPECT_FALSE(centre.didFail(std::nullopt));
    centre.update("x", 0.6);
    centre.update("x", 0.1);
    EXPECT_EQ(centre.value(QString("x")), 0.6);
    // Sees the sleeping coroutine through to its 404, so it does not wake up after the test's
    // locals are gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return up->isFailed(); }, 5000));
}

TEST(AttachmentLocalPreviewCache, KeepsTheEightNewest)
{
    AttachmentLocalPreviewCache::reset();
    // Nine previews for eight places: storing p8 pushes out p0, the oldest.
    for (int i = 0; i < 9; ++i) AttachmentLocalPreviewCache::store(QByteArray::number(i), QString("p%1").arg(i));
    EXPECT_EQ(AttachmentLocalPreviewCache::images().size(), 8);
    EXPECT_FALSE(AttachmentLocalPreviewCache::contains("p0"));
    EXPECT_TRUE(AttachmentLocalPreviewCache::contains("p8"));
    AttachmentLocalPreviewCache::remove("p8");
    // Removing an id that is not there does nothing, so the count falls from 8 to 7 and not to 6.
    AttachmentLocalPreviewCache::remove("none");
    EXPECT_EQ(AttachmentLocalPreviewCache::images().size(), 7);
}

// The preferences outlast each workspace built on them, so a second workspace in the same test can
// stand for a restart of the app.
class AttachmentWorkspace : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
};

TEST_F(AttachmentWorkspace, UploadsLandFailRetryAndSurviveARestart)
{
    AttachmentLocalPreviewCache::reset();
    Script script;
    script.answers = {ok("a1")};
    {
        // The inner block ends this workspace's life. What the next one knows can only come from
        // the preferences.
        SessionAttachmentWorkspace ws(kUploadTarget, &prefs, &clock);
        auto image = ws.enqueue(input("png", QString("p.png"), "image/png"), script.uploader());
        EXPECT_EQ(ws.pending(), 0);
        EXPECT_TRUE(ws.uploads().isEmpty());
        ASSERT_EQ(ws.attachments().size(), 1);
        // The preview stays under the upload's id, and the workspace maps the stored attachment's
        // id to it. That link is not there after the restart below.
        EXPECT_EQ(ws.localPreviewID("a1"), image->id());
        EXPECT_EQ(ws.messageAttachment(ws.attachments().first()).localPreviewID, image->id());

        // The same attachment id landing again adds nothing.
        ws.enqueue(input("txt", QString("t.txt"), "text/plain"), script.uploader());
        EXPECT_EQ(ws.attachments().size(), 1);

        Script failing;
        failing.answers = {status(503)};
        auto bad = ws.enqueue(input("doc", QString("d.pdf"), "application/pdf"), failing.uploader());
        EXPECT_TRUE(ws.isUploading());
        EXPECT_EQ(ws.pending(), 1);
        // Three separate steps, as each wait begins only after the attempt before it has failed.
        clock.advance(400);
        clock.advance(800);
        clock.advance(1600);
        EXPECT_EQ(failing.calls, 4);
        EXPECT_TRUE(ws.hasUploadFailures());
        // A failed upload is no longer pending but still holds the message back until it is
        // retried or removed.
        EXPECT_TRUE(ws.blocksSend());
        EXPECT_EQ(ws.pending(), 0);
        ASSERT_TRUE(ws.error());
        EXPECT_TRUE(ws.error()->startsWith("Attachment upload failed: "));
        EXPECT_EQ(ws.uploads().size(), 1);
    }
    {
        // After a restart: staged list and failure are back, no uploads.
        SessionAttachmentWorkspace ws(kUploadTarget, &prefs, &clock);
        // Only a1 was stored, since the second upload landed under the same id.
        EXPECT_EQ(ws.attachments().size(), 1);
        ASSERT_TRUE(ws.error());
        EXPECT_TRUE(ws.error()->startsWith("Attachment upload failed: "));
        EXPECT_TRUE(ws.uploads().isEmpty());
        EXPECT_EQ(ws.pending(), 0);
        EXPECT_FALSE(ws.localPreviewID("a1")); // landed before the restart

        // Retry clears the failure; a failed upload retried and landing.
        Script flaky;
        flaky.answers = {status(404), ok("a3")};
        auto up = ws.enqueue(input("x", QString("x.bin"), "application/octet-stream"), flaky.uploader());
        // A 404 is not retried, so the upload has failed by the time enqueue returns and the
        // second answer is left for the manual retry.
        EXPECT_TRUE(up->isFailed());
        ws.retryUpload("unknown");
        ws.retryUpload(up->id());
        EXPECT_FALSE(ws.error());
        // The saved failure is keyed by machine, cli and id joined with bars. It has to go along
        // with the error in memory, or the next restart would bring it back.
        EXPECT_FALSE(prefs.contains("attachment-failure/server|codex|abc"));
        EXPECT_EQ(ws.attachments().size(), 2);
        EXPECT_TRUE(ws.uploads().isEmpty());

        // An empty list of sent ids removes nothing. It does not stand for all of them.
        ws.removeSent({});
        EXPECT_EQ(ws.attachments().size(), 2);
        ws.removeSent({"a1"});
        EXPECT_EQ(ws.attachments().size(), 1);
        // Another workspace on the same preferences also sees one attachment, so the removal was
        // saved.
        EXPECT_EQ(SessionAttachmentWorkspace(kUploadTarget, &prefs, &clock).attachments().size(), 1);
    }
}

TEST_F(AttachmentWorkspace, RemovedMidUploadNeverLands)
{
    SessionAttachmentWorkspace ws(kUploadTarget, &prefs, &clock);
    bool aborted = false;
    auto up = ws.enqueue(input("png", QString("p.png"), "image/png"),
                         [&](SessionAttachmentInput, AttachmentUpload::Progress, CancellationToken token)
                             -> QCoro::Task<SessionAttachment> {
                             co_await QCoro::sleepFor(std::chrono::milliseconds(30));
                             // Cancelling does not stop the sleep. The uploader only sees the
                             // cancelled token once it wakes.
                             aborted = token.isCancelled();
                             // Returns an attachment despite the cancelled token, so it is up to
                             // the upload and workspace to drop a result that comes too late.
                             co_return landed("late");
                         });
    EXPECT_TRUE(AttachmentLocalPreviewCache::contains(up->id()));
    EXPECT_EQ(ws.pending(), 1);
    ws.setError(QString("old failure"));
    ws.removeUpload("no such id");
    // An unknown id must not clear the error, even though removing the last real upload does.
    EXPECT_EQ(ws.error(), QString("old failure"));
    ws.removeUpload(up->id());
    EXPECT_EQ(ws.pending(), 0);
    EXPECT_FALSE(ws.error()); // no upload left
    EXPECT_FALSE(AttachmentLocalPreviewCache::contains(up->id()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return aborted; }, 5000));
    // The flag is set just before the coroutine returns its attachment. The extra wait gives that
    // result time to be handled, and wrongly added if it were not dropped.
    QTest::qWait(20);
    EXPECT_TRUE(ws.attachments().isEmpty());
    EXPECT_TRUE(ws.uploads().isEmpty());
}

TEST_F(AttachmentWorkspace, WaitForUploadsAndRegistry)
{
    SessionAttachmentWorkspace ws(kUploadTarget, &prefs, &clock);
    test::runTask(ws.waitForUploads()); // nothing uploading: returns at once
    Script failing;
    failing.answers = {status(404)};
    ws.enqueue(input("a", QString("a"), "x/y"), failing.uploader());
    test::runTask(ws.waitForUploads()); // a failed upload does not hold it

    // Equal targets share one retained workspace, so a conversation opened again finds the same
    // one. A different id alone is enough for another.
    EXPECT_EQ(SessionAttachmentWorkspace::retained(kUploadTarget), SessionAttachmentWorkspace::retained(kUploadTarget));
    EXPECT_NE(SessionAttachmentWorkspace::retained(kUploadTarget),
              SessionAttachmentWorkspace::retained(SessionConversationTarget{"server", "codex", "other"}));
}
