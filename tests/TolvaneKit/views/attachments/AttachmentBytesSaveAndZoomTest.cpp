// The attachment bytes loader against homesim's demo files, "Save file"
// under a file card, and the zoomable picture of the quick preview.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/views/attachments/SessionAttachmentBytesLoader.h"
#include "TolvaneKit/views/attachments/SessionAttachmentFileAction.h"
#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"
#include "TolvaneKit/views/attachments/SessionAttachmentZoomableImage.h"
#include "homesim/demo/DraftsDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Names the conversation whose attachments the demo server holds; each load and preview in this
// file asks on its behalf.
const SessionConversationTarget kBytesTarget{QStringLiteral("server"), QStringLiteral("codex"),
                                             QStringLiteral("7c2e9d40-release-24")};
const QString kBytesRoute = QStringLiteral("/api/home/chat/attachment");

// Builds the record a client would hold. The id selects the server's file while the size is only
// what the record claims, so a test can pair a real id with a wrong size.
SessionMessageAttachment demoFile(const QString& id, const QString& name, const QString& mime, qint64 size)
{
    SessionMessageAttachment a;
    a.attachmentId = id;
    a.name = name;
    a.mime = mime;
    a.size = size;
    return a;
}

// 652 is the true length of the demo file. The loader compares the two, so this number must change
// together with the demo.
const SessionMessageAttachment kNotes =
    demoFile("demo-release-notes", "release-notes-2.4.pdf", "application/pdf", 652);
const SessionMessageAttachment kPicture =
    demoFile("demo-release-dashboard", "release-dashboard.png", "image/png", 159596);

/// Writes a view's picture as a screen when TOLVANE_SCREENS_DIR is set.
void attachmentScreen(QWidget* widget, const QString& name)
{
    // Lets pending layout and paint events run first, so the grabbed picture shows the state the
    // test has just checked.
    QApplication::processEvents();
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    widget->grab().save(screens + QStringLiteral("/attachments-") + name + QStringLiteral(".png"));
}

class AttachmentBytes : public test::HomesimTest {
protected:
    // The demo goes in after the base class has set up, since it registers on the fixture's
    // server. The lambda hands each handler back unchanged.
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installDraftsDemo(server(), [](auto handler) { return handler; });
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Counts the GET requests for attachment bytes so far, either those with preview=1 or those
    // without it. The count covers the whole test, so callers compare it with an earlier value.
    int gets(bool preview)
    {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(kBytesRoute))
            if (r.method == "GET" && (r.queryValue("preview") == "1") == preview) ++n;
        return n;
    }
    // googletest builds a new fixture object for each test, so each one gets its own empty folder,
    // removed with its files when the fixture goes.
    QTemporaryDir saves;
};

} // namespace

TEST_F(AttachmentBytes, LoadRefusesOversizeRecordsBeforeAskingAndChecksTheLength)
{
    using Code = SessionAttachmentBytesError::Code;
    // The limit is 25 * 1024 * 1024 = 26,214,400 bytes. One more, or a negative size, is refused
    // from the record alone with no request. The limit itself is allowed, so the server is asked,
    // and its 652 bytes then fail the length check. A claim of 653 fails the same way, so a
    // difference of one byte is enough.
    const struct {
        const char* name;
        SessionMessageAttachment attachment;
        int requests;
        std::optional<Code> error; // none: the bytes arrive
    } cases[] = {
        {"the recorded size", kNotes, 1, std::nullopt},
        {"declared one byte over 25 MiB", demoFile("demo-release-notes", "big.pdf", "application/pdf", 26'214'401), 0,
         Code::tooLarge},
        {"a negative size", demoFile("demo-release-notes", "odd.pdf", "application/pdf", -1), 0, Code::tooLarge},
        {"declared exactly 25 MiB: asked, then refused as short",
         demoFile("demo-release-notes", "limit.pdf", "application/pdf", 26'214'400), 1, Code::corrupt},
        {"one byte more than the server holds", demoFile("demo-release-notes", "long.pdf", "application/pdf", 653), 1,
         Code::corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gets(false);
        try {
            const QByteArray bytes = test::runTask(SessionAttachmentBytesLoader::load(c.attachment, kBytesTarget, client()));
            // Reaching this line means load did not throw, which is wrong for a row that names an
            // error.
            EXPECT_FALSE(c.error);
            EXPECT_EQ(bytes.size(), 652);
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
        } catch (const SessionAttachmentBytesError& e) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(e.code(), *c.error);
        }
        // Checked on both paths, because a refusal must also have cost exactly the expected number
        // of requests: 0 before asking, 1 after.
        EXPECT_EQ(gets(false) - before, c.requests);
    }
    // A record the server does not know is the client's error, after one request.
    const int before = gets(false);
    // The server's refusal comes through as an APIError and is not turned into a
    // SessionAttachmentBytesError, so callers have to handle both types.
    EXPECT_THROW(test::runTask(SessionAttachmentBytesLoader::load(demoFile("no-such", "x.pdf", "application/pdf", 3),
                                                                  kBytesTarget, client())),
                 APIError);
    EXPECT_EQ(gets(false) - before, 1);
}

TEST_F(AttachmentBytes, PicturesThatDoNotDecodeFallBackToTheServersPreviewOnce)
{
    // The same decoder serves the original bytes and the server's preview, so both ways end in a
    // picture of 480 by 300.
    const auto decode = SessionAttachmentBytesLoader::decoder(480);
    const QByteArray png = test::runTask(SessionAttachmentBytesLoader::load(kPicture, kBytesTarget, client()));
    const QImage direct = test::runTask(SessionAttachmentBytesLoader::image(png, kPicture, kBytesTarget, client(), decode));
    EXPECT_EQ(direct.size(), QSize(480, 300));
    // Bytes that decode must not cost a preview request.
    EXPECT_EQ(gets(true), 0);

    // Capturing starts only after the direct decode, so the line found below comes from the
    // fallback.
    Log::Capture log;
    const QImage fallback =
        test::runTask(SessionAttachmentBytesLoader::image("not a picture", kPicture, kBytesTarget, client(), decode));
    EXPECT_EQ(fallback.size(), QSize(480, 300));
    EXPECT_EQ(gets(true), 1);
    EXPECT_TRUE(log.contains("attachment decode failed, using the server preview: "));

    // The server's preview of a PDF is no picture either: the second failure reaches the caller.
    EXPECT_THROW(test::runTask(SessionAttachmentBytesLoader::image("still not", kNotes, kBytesTarget, client(), decode)),
                 SessionAttachmentImageDecodeError);
    // One more than before: the preview is asked for once per call, and its failure is thrown and
    // not tried again.
    EXPECT_EQ(gets(true), 2);
}

TEST_F(AttachmentBytes, SaveFileDownloadsOncePerPressAndSaysHowItWent)
{
    QStringList asked;
    // The chooser below captures this by reference, so assigning a new answer decides what the
    // next save dialog returns: a path, or nothing for a cancel.
    std::optional<QString> answer = saves.filePath("notes.pdf");
    SessionAttachmentFileAction action(kNotes, kBytesTarget, client(), [&](const QString& suggested) {
        asked.append(suggested);
        return answer;
    });
    action.resize(260, 60);
    action.show();
    EXPECT_EQ(action.button()->text(), "Save file");
    EXPECT_FALSE(action.button()->objectName().isEmpty());
    EXPECT_FALSE(action.button()->accessibleName().isEmpty());

    // Two quick presses: one download.
    const int before = gets(false);
    // The press only starts the download. The button changes its text and is disabled before
    // control returns, and that is what blocks the presses that follow.
    QTest::mouseClick(action.button(), Qt::LeftButton);
    EXPECT_EQ(action.button()->text(), "Preparing file…");
    EXPECT_FALSE(action.button()->isEnabled());
    // QAbstractButton ignores click() while disabled, whether called directly or by name through
    // the meta object, so neither call may start a second download.
    action.button()->click();
    QMetaObject::invokeMethod(action.button(), "click");
    // Waits for both signs, since the feedback is empty during the download and the loading flag
    // alone would not show that a result was reported.
    ASSERT_TRUE(test::waitUntil([&] { return !action.isLoading() && !action.feedback().isEmpty(); }));
    EXPECT_EQ(gets(false) - before, 1);
    EXPECT_EQ(asked, QStringList{"release-notes-2.4.pdf"});
    EXPECT_EQ(action.feedback(), "File saved.");
    QFile saved(*answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().size(), 652);
    attachmentScreen(&action, "save-feedback");

    // A place that cannot be written: the save failure text; the bytes were downloaded afresh.
    answer = saves.filePath("missing-folder/notes.pdf");
    action.button()->click();
    EXPECT_EQ(action.feedback(), QString()); // a press clears the line at once
    ASSERT_TRUE(test::waitUntil([&] { return !action.feedback().isEmpty(); }));
    EXPECT_EQ(action.feedback(), "Could not save the file. Please try again.");
    // The second press asks the server again; the bytes of the first are not reused.
    EXPECT_EQ(gets(false) - before, 2);

    // The owner cancels the save dialog: no line.
    answer = std::nullopt;
    action.button()->click();
    // A cancel leaves no feedback to wait for. The third entry in asked proves that the download
    // finished and the dialog was reached before the empty line is checked.
    ASSERT_TRUE(test::waitUntil([&] { return !action.isLoading() && asked.size() == 3; }));
    EXPECT_EQ(action.feedback(), QString());
}

TEST_F(AttachmentBytes, SaveFileOfAnOversizeRecordFailsWithoutARequest)
{
    int exports = 0;
    SessionAttachmentFileAction action(demoFile("demo-release-notes", "huge.pdf", "application/pdf", 26'214'401),
                                       kBytesTarget, client(), [&](const QString&) {
                                           ++exports;
                                           return std::optional<QString>(saves.filePath("huge.pdf"));
                                       });
    const int before = gets(false);
    action.button()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !action.isLoading(); }));
    // The download text, not the save text, since the loader refuses the record by its size:
    // 26,214,401 is one byte over the limit.
    EXPECT_EQ(action.feedback(), "Could not download the file. Please try again.");
    EXPECT_EQ(gets(false), before);
    // The owner is not asked for a place when there is nothing to save, and so no empty file is
    // left behind.
    EXPECT_EQ(exports, 0);
    EXPECT_FALSE(QFile::exists(saves.filePath("huge.pdf")));
}

TEST_F(AttachmentBytes, OnlyFileCardsOfMessagesAndTilesOfferSaveFile)
{
    // Both conditions must hold: the attachment is a file and not a picture, and the style is not
    // pending. The last two rows each break one of them.
    const struct {
        SessionMessageAttachment attachment;
        SessionAttachmentPreview::Style style;
        bool offered;
    } cases[] = {
        {kNotes, SessionAttachmentPreview::Style::message, true},
        {kNotes, SessionAttachmentPreview::Style::tile, true},
        {kNotes, SessionAttachmentPreview::Style::pending, false},
        {kPicture, SessionAttachmentPreview::Style::message, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        SessionAttachmentPreview preview(c.attachment, kBytesTarget, client(), false, c.style, false);
        EXPECT_EQ(preview.fileAction() != nullptr, c.offered);
    }
    // Without a client there is nothing to download from.
    SessionAttachmentPreview offline(kNotes, kBytesTarget, std::nullopt, false, SessionAttachmentPreview::Style::message,
                                     false);
    EXPECT_FALSE(offline.fileAction());
}

TEST(SessionAttachmentZoomableImage, PinchesDragsAndResetsFollowTheirArithmetic)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    SessionAttachmentZoomableImage view(picture, "board.png");
    EXPECT_EQ(view.accessibleName(), "board.png");
    EXPECT_EQ(view.accessibleDescription(), "Pinch to zoom. Double tap to reset.");

    // A pinch factor multiplies the settled zoom, and the result is kept between 1 and 6: 1 * 10
    // stops at 6.
    view.magnifyChanged(10);
    EXPECT_EQ(view.zoom(), 6);
    view.magnifyEnded();
    // Counts from the 6 settled by the previous magnifyEnded, giving 3. Without that call the
    // factor would still apply to 1.
    view.magnifyChanged(0.5);
    EXPECT_EQ(view.zoom(), 3);
    // Still the same pinch, so the base is 6 and not 3: 6 * 0.01 = 0.06, raised to 1.
    view.magnifyChanged(0.01);
    EXPECT_EQ(view.zoom(), 1);
    view.magnifyEnded();
    EXPECT_EQ(view.settledZoom(), 1);

    // A drag at scale 1 does nothing; zoomed, it moves by the whole translation, and the next continues.
    view.panChanged({30, 40});
    view.panEnded();
    EXPECT_EQ(view.offset(), QPointF());
    // Two pinches of 2, each settled, multiply to 4; a second factor within one pinch would
    // replace the first instead.
    view.magnifyChanged(2);
    view.magnifyEnded();
    view.magnifyChanged(2);
    EXPECT_EQ(view.zoom(), 4);
    view.magnifyEnded();
    view.panChanged({30, 40});
    view.panEnded();
    view.panChanged({-10, 5});
    // Read before panEnded, so the live offset already includes the settled one: 30 - 10 = 20 and
    // 40 + 5 = 45.
    EXPECT_EQ(view.offset(), QPointF(20, 45));
    view.panEnded();
    // A pinch ending above 1 keeps the shift; one ending at 1 takes it home.
    view.magnifyChanged(0.5);
    view.magnifyEnded();
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(view.offset(), QPointF(20, 45));
    // 2 * 0.2 = 0.4 is raised to 1. At that zoom the picture fits again, so both the shown and the
    // settled offset return to zero; a settled one left over would make the next drag jump.
    view.magnifyChanged(0.2);
    view.magnifyEnded();
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.offset(), QPointF());
    EXPECT_EQ(view.settledOffset(), QPointF());
}

TEST(SessionAttachmentZoomableImage, CtrlWheelZoomsToSixTimesAndADoubleClickFitsAgain)
{
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    SessionAttachmentZoomableImage view(picture, "wide.png");
    view.resize(400, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The 800 by 400 picture is scaled by 0.5 to fit the width, giving 400 by 200, and the spare
    // 200 points of height are split into 100 above and below.
    EXPECT_EQ(view.imageRect(), QRectF(0, 100, 400, 200));
    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        // Qt reports a usual wheel notch as an angle of 120. The pixel delta stays empty, as with
        // a plain mouse, so the view has only the angle to go by.
        QWheelEvent event(QPointF(200, 200), view.mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    };
    wheel(3, Qt::NoModifier); // a plain wheel scrolls, it does not zoom
    EXPECT_EQ(view.zoom(), 1);
    // Twelve notches are enough to run into the upper limit, so the check does not depend on how
    // much one notch adds.
    for (int i = 0; i < 12; ++i) wheel(1, Qt::ControlModifier);
    EXPECT_EQ(view.zoom(), 6);
    // The fitted 400 by 200 times six.
    EXPECT_EQ(view.imageRect().size(), QSizeF(2400, 1200));

    // A press that moves less than 10 points is no drag; a longer one moves the picture.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 200));
    // 5 across and 4 down is about 6.4 points, under the threshold.
    QTest::mouseMove(&view, QPoint(205, 204));
    EXPECT_EQ(view.offset(), QPointF());
    QTest::mouseMove(&view, QPoint(260, 230));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(260, 230));
    // The offset is the whole way from the press at (200, 200) to (260, 230); the points used up
    // by the threshold are not taken off.
    EXPECT_EQ(view.offset(), QPointF(60, 30));
    attachmentScreen(&view, "zoomed");

    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.offset(), QPointF());
    // Zoom and offset are back at once, but the drawn rectangle may take longer to arrive, so it
    // is polled.
    ASSERT_TRUE(test::waitUntil([&] { return view.imageRect() == QRectF(0, 100, 400, 200); }));
}
