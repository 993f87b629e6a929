// Attachments in the main window over the demo fleet, as the owner reaches
// them: photos picked through "+" → Photos (a HEIC photo arrives as a JPEG,
// an EXIF-marked PNG as a screenshot), a 40 MB video shrunk under the limit
// before it is uploaded (and one chosen through "+" → Files), "Save file"
// under the file cards of a sent message, and the quick preview of its PDF
// and of its picture, zoomed to 6× and back.
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/attachments/SessionAttachmentFileAction.h"
#include "TolvaneKit/views/attachments/SessionAttachmentZoomableImage.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"
#include "TolvaneMac/transcript/SessionFilePdfView.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/TolvaneMac/attachments/PhotoFixtures.h"
#include "tests/support/RunTask.h"
#include "tests/support/VideoClips.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The chat that every test here opens, and also the key of its attachment workspace, which SetUp
// and TearDown clear.
const SessionConversationTarget kAttachmentsChat{QStringLiteral("server"), QStringLiteral("codex"),
                                                 QStringLiteral("7c2e9d40-release-24")};

class AttachmentsWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(files.isValid());
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        // The workspace is looked up by chat and outlives a window, so attachments or an error
        // from another test would upset the counts expected here.
        SessionAttachmentWorkspace::retained(kAttachmentsChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kAttachmentsChat)->setError(std::nullopt);
    }
    void TearDown() override
    {
        // The window uses the conversation stores and the workspace, so it goes before they are
        // reset.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        SessionAttachmentWorkspace::retained(kAttachmentsChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kAttachmentsChat)->setError(std::nullopt);
        AppShellTest::TearDown();
    }
    // The window owns the returned view, which is gone once the window is reset. A function with a
    // result cannot use ASSERT, so callers must check for null themselves.
    MacSessionConversationView* openChat()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // The machines are loaded before the window opens, so the chat's machine is known when its
        // tab is selected.
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        auto* view = test::selectChatTab(*window, kAttachmentsChat, QStringLiteral("Cut the 2.4 release"));
        EXPECT_TRUE(view && view->store());
        return view;
    }
    /// Picks `paths` through the composer's "+" and its Photos tile.
    void pickPhotos(MacSessionConversationView* view, const QStringList& paths)
    {
        // Set before the click, because the fake picker hands these paths over as soon as the tile
        // asks for files.
        fake.filePicker->nextOpen = paths;
        auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
        ASSERT_TRUE(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        ASSERT_TRUE(plus->plusMenu());
        ComposerPlusTileButton* photos = plus->plusMenu()->tileButton("photos");
        ASSERT_TRUE(photos);
        QTest::mouseClick(photos, Qt::LeftButton);
    }
    /// Picks `paths` through the composer's "+" and its Files tile.
    void pickFiles(MacSessionConversationView* view, const QStringList& paths)
    {
        fake.filePicker->nextOpen = paths;
        auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
        ASSERT_TRUE(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        ASSERT_TRUE(plus->plusMenu());
        // This local name hides the temporary folder of the same name for the rest of the
        // function.
        ComposerPlusTileButton* files = plus->plusMenu()->tileButton("files");
        ASSERT_TRUE(files);
        QTest::mouseClick(files, Qt::LeftButton);
    }
    /// The uploads' query values (name, mime, kind) and sizes, in order.
    QList<homesim::SimRequest> uploads()
    {
        // Uploads and downloads share one route, so the method tells them apart. The result is a
        // copy, and a test that waits has to call this again.
        QList<homesim::SimRequest> out;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/home/chat/attachment")))
            if (r.method == "POST") out.append(r);
        return out;
    }
    // Counts downloads of one attachment since the test began, so later steps expect a running
    // total.
    int bytesGets(const QString& attachmentId)
    {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/home/chat/attachment")))
            if (r.method == "GET" && r.queryValue("attachmentId") == attachmentId) ++n;
        return n;
    }
    /// Brings the owner's message with the demo files into view.
    QWidget* filesMessage(MacSessionConversationView* view)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // Scrolling fails until the row has been loaded, so it is retried; null means that the
        // message did not turn up in time.
        if (!test::waitUntil([&] { return scroll->scrollToRow(QStringLiteral("rl-003"), false); })) return nullptr;
        // Laying out at once makes the row's widget available to the next call without a trip
        // through the event loop.
        scroll->layoutNow();
        return scroll->widgetFor(QStringLiteral("rl-003"));
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed as the function returns, so the bytes are on disk before the caller
        // uses the path.
        return file.fileName();
    }
    // Saves a picture when TOLVANE_SCREENS_DIR is set and otherwise just lets pending events run;
    // no test result depends on it.
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        widget->grab().save(screens + QStringLiteral("/attachments-") + name + QStringLiteral(".png"));
    }
    // Looks for a visible top-level sheet first and then for one parented to the window. That
    // second search does not ask whether the sheet is visible, so an earlier sheet has to be
    // deleted before the next is opened.
    SessionAttachmentQuickPreview* openedSheet()
    {
        SessionAttachmentQuickPreview* sheet = nullptr;
        test::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<SessionAttachmentQuickPreview*>(w); s && s->isVisible()) sheet = s;
            if (!sheet) sheet = window->findChild<SessionAttachmentQuickPreview*>();
            return sheet != nullptr;
        });
        return sheet;
    }

    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(AttachmentsWindow, PhotosSendHeicAsJpegAndTellScreenshotsByTheirExifMark)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    const QImage picture = test::picksPicture(320, 240);
    const QByteArray heic = test::picksHeic(picture);
    // An empty result would mean that the fixture could not encode HEIC, which should not look
    // like a fault in picking.
    ASSERT_FALSE(heic.isEmpty());
    pickPhotos(view, {writeFile("IMG_0042.HEIC", heic),
                      writeFile("Screenshot 2026-12-18 at 09.41.07.png", test::picksPngWithComment(picture, "Screenshot")),
                      writeFile("broken.png", "not a picture")});
    MacSessionConversationComposerDock* dock = view->dock();
    // Three files are picked but two are expected, since broken.png has a picture's name and plain
    // text inside.
    ASSERT_TRUE(test::waitUntil([&] { return dock->workspace()->attachments().size() == 2; }, std::chrono::seconds(20)));
    // The uploads follow the order of the picks, so the first is the HEIC and the second the PNG.
    const QList<homesim::SimRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].queryValue("name"), "IMG_0042.jpg");
    EXPECT_EQ(sent[0].queryValue("mime"), "image/jpeg");
    EXPECT_EQ(sent[0].queryValue("kind"), "photo");
    // FF D8 opens a JPEG stream, so the bytes really were converted and not just renamed. The next
    // line shows that the picture kept its 320 by 240 size.
    EXPECT_TRUE(sent[0].body.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(sent[0].body).size(), picture.size());
    EXPECT_EQ(sent[1].queryValue("name"), "Screenshot 2026-12-18 at 09.41.07.png");
    EXPECT_EQ(sent[1].queryValue("mime"), "image/png");
    EXPECT_EQ(sent[1].queryValue("kind"), "screenshot");
    // The unreadable pick says so on its own; the two others were staged.
    ASSERT_TRUE(test::waitUntil([&] { return dock->workspace()->error().has_value(); }));
    EXPECT_TRUE(dock->workspace()->error()->contains("broken.png")) << dock->workspace()->error()->toStdString();
}

TEST_F(AttachmentsWindow, AFortyMegabyteVideoIsShrunkUnderTheLimitThenUploaded)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    const QString clip = files.filePath("launch demo.mp4");
    QString error;
    ASSERT_TRUE(test::makeVideoClip(clip, {.bytes = 40 * 1'048'576, .seconds = 12}, &error)) << error.toStdString();
    // Checks the fixture: a clip already under the limit could be uploaded unchanged and the test
    // would prove nothing.
    ASSERT_GT(QFileInfo(clip).size(), SessionAttachmentLimits::chatBytes);
    pickPhotos(view, {clip});
    // The long wait is for re-encoding the clip, which comes before the upload.
    ASSERT_TRUE(test::waitUntil([&] { return uploads().size() == 1; }, std::chrono::seconds(110)));
    const homesim::SimRequest sent = uploads().front();
    EXPECT_EQ(sent.queryValue("name"), "launch demo.mp4");
    EXPECT_EQ(sent.queryValue("mime"), "video/mp4");
    // Photos and screenshots carry a kind; a video is sent without one.
    EXPECT_FALSE(sent.query.hasQueryItem("kind"));
    EXPECT_GT(sent.body.size(), 0);
    EXPECT_LE(sent.body.size(), SessionAttachmentLimits::chatBytes);
    const QString received = writeFile("received.mp4", sent.body);
    // The clip lasts 12 seconds, so more than 300 frames means over 25 a second. It was not made
    // smaller by cutting it short or dropping most of its frames.
    EXPECT_GT(test::decodeVideoFrames(received), 300);
    // The server sees the upload before the composer has handled the answer, so the staged
    // attachment needs a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return view->dock()->workspace()->attachments().size() == 1; }));
    EXPECT_TRUE(QFile::exists(clip)); // the owner's file is left as it was
}

TEST_F(AttachmentsWindow, AVideoChosenThroughFilesIsShrunkLikeAPickedOne)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    const QString clip = files.filePath("standup.mp4");
    QString error;
    // 28 MiB is 29,360,128 bytes; the check below confirms that this is over the chat limit.
    ASSERT_TRUE(test::makeVideoClip(clip, {.bytes = 28 * 1'048'576, .seconds = 6}, &error)) << error.toStdString();
    ASSERT_GT(QFileInfo(clip).size(), SessionAttachmentLimits::chatBytes);
    pickFiles(view, {clip, writeFile("notes.txt", "release notes")});
    ASSERT_TRUE(test::waitUntil([&] { return uploads().size() == 2; }, std::chrono::seconds(110)));
    // Both go up together once read: the shrunk video, and the note as it is.
    std::optional<homesim::SimRequest> video, note;
    // The two are found by name because their order is not fixed.
    for (const homesim::SimRequest& r : uploads()) {
        if (r.queryValue("name") == "standup.mp4") video = r;
        if (r.queryValue("name") == "notes.txt") note = r;
    }
    ASSERT_TRUE(video && note);
    EXPECT_EQ(video->queryValue("mime"), "video/mp4");
    EXPECT_GT(video->body.size(), 0);
    EXPECT_LE(video->body.size(), SessionAttachmentLimits::chatBytes);
    // Six seconds with more than 100 frames is about 17 a second or better, enough to show that
    // the whole clip still plays.
    EXPECT_GT(test::decodeVideoFrames(writeFile("received-standup.mp4", video->body)), 100);
    EXPECT_EQ(note->body, "release notes");
    ASSERT_TRUE(test::waitUntil([&] { return view->dock()->workspace()->attachments().size() == 2; }));
    // Mixing a video that needs shrinking with a plain file must not leave an error behind.
    EXPECT_FALSE(view->dock()->workspace()->error().has_value());
}

TEST_F(AttachmentsWindow, SaveFileUnderAFileCardDownloadsOncePerPressAndSaysHowItWent)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    QWidget* message = filesMessage(view);
    ASSERT_TRUE(message);
    auto* logs = message->findChild<SessionAttachmentFileAction*>("attachment-file-action-demo-build-logs");
    ASSERT_TRUE(logs);
    EXPECT_EQ(logs->button()->text(), "Save file");
    // The dashboard is a picture shown as a tile that opens the preview, so it has no save button
    // under it.
    EXPECT_FALSE(message->findChild<SessionAttachmentFileAction*>("attachment-file-action-demo-release-dashboard"));

    fake.filePicker->nextSave = files.filePath("saved-logs.zip");
    QTest::mouseClick(logs->button(), Qt::LeftButton);
    // The second press lands while the first save is still running and must be ignored; the single
    // download counted below proves it.
    QTest::mouseClick(logs->button(), Qt::LeftButton);
    EXPECT_EQ(logs->button()->text(), "Preparing file…");
    ASSERT_TRUE(test::waitUntil([&] { return logs->feedback() == "File saved."; }));
    EXPECT_EQ(bytesGets("demo-build-logs"), 1);
    // The dialog is offered the attachment's own name, whatever name the owner then chooses.
    EXPECT_EQ(fake.filePicker->suggestedNames.last(), "build-logs.zip");
    EXPECT_EQ(QFileInfo(files.filePath("saved-logs.zip")).size(), 1436);
    screen(logs->parentWidget(), "save-feedback");

    // A place that refuses the write.
    fake.filePicker->nextSave = files.filePath("no-such-folder/logs.zip");
    QTest::mouseClick(logs->button(), Qt::LeftButton);
    // Waiting for any text works because a new press clears the earlier "File saved."; if it
    // stayed, the comparison below would see the old sentence.
    ASSERT_TRUE(test::waitUntil([&] { return !logs->feedback().isEmpty(); }));
    EXPECT_EQ(logs->feedback(), "Could not save the file. Please try again.");
    // The total is now two: the second save fetched the bytes again and failed when writing them.
    EXPECT_EQ(bytesGets("demo-build-logs"), 2);

    // A record declared over 25 MiB is refused without a request.
    auto* capture = message->findChild<SessionAttachmentFileAction*>("attachment-file-action-demo-screen-capture");
    ASSERT_TRUE(capture);
    // Remembered so that the end of the test can show that no save dialog was opened for the
    // oversized file.
    const int asked = int(fake.filePicker->suggestedNames.size());
    QTest::mouseClick(capture->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !capture->feedback().isEmpty(); }));
    EXPECT_EQ(capture->feedback(), "Could not download the file. Please try again.");
    EXPECT_EQ(bytesGets("demo-screen-capture"), 0);
    EXPECT_EQ(fake.filePicker->suggestedNames.size(), asked);
}

TEST_F(AttachmentsWindow, TheQuickPreviewShowsThePdfAndZoomsThePicture)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    QWidget* message = filesMessage(view);
    ASSERT_TRUE(message);
    QWidget* pdfCard = message->findChild<QWidget*>("attachment-file-demo-release-notes");
    ASSERT_TRUE(pdfCard);
    QTest::mouseClick(pdfCard, Qt::LeftButton, {}, QPoint(10, 10));
    SessionAttachmentQuickPreview* sheet = openedSheet();
    ASSERT_TRUE(sheet);
    using Phase = SessionAttachmentQuickPreview::Phase;
    // Waits for loading to end in any way, so a failed load shows up as a wrong phase below and
    // not as a timeout.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->phase() != Phase::loading; }));
    ASSERT_EQ(sheet->phase(), Phase::file);
    EXPECT_EQ(sheet->fileView(), SessionAttachmentQuickPreview::FileView::pdf);
    EXPECT_EQ(sheet->pdfView()->pageCount(), 1);
    // The screen waits for the page drawn at the sheet's final width, not a scaled first picture.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->pdfView()->isPageSharp(0); }));
    // The page picture is measured in device pixels and its rectangle in logical ones. A page 600
    // wide on a screen with ratio 2 needs a picture 1200 wide.
    EXPECT_EQ(sheet->pdfView()->pageImage(0).width(),
              qRound(sheet->pdfView()->pageRect(0).width() * std::max<qreal>(1.0, sheet->devicePixelRatioF())));
    screen(sheet, "pdf-preview");
    // The sheet may delete itself on closing, and a QPointer then turns null where a plain pointer
    // would dangle.
    QPointer<SessionAttachmentQuickPreview> closing(sheet);
    auto* done = sheet->findChild<QPushButton*>("attachment-quick-preview-done");
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !closing || !closing->isVisible(); }));
    // Removes a sheet that is merely hidden, because openedSheet() could otherwise return it in
    // place of the picture's sheet.
    if (closing) delete closing;

    QWidget* tile = message->findChild<QWidget*>("attachment-tile-demo-release-dashboard");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    sheet = openedSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->phase() == Phase::image; }));
    SessionAttachmentZoomableImage* image = sheet->zoomableImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(1600, 1000));
    // The fitted rectangle is the yardstick for the zoom, so it is read once the view has a real
    // size.
    ASSERT_TRUE(test::waitUntil([&] { return image->isVisible() && image->width() > 100; }));
    const QRectF fitted = image->imageRect();
    // An angle of 120 is one notch of an ordinary mouse wheel, and Ctrl makes it zoom. sendEvent
    // delivers at once, so the zoom can be read straight after the loop.
    for (int i = 0; i < 9; ++i) {
        const QPointF centre = QRectF(image->rect()).center();
        QWheelEvent wheel(centre, image->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &wheel);
    }
    EXPECT_EQ(image->zoom(), 6);
    // The drawn width has to grow with the zoom value: a picture fitted at 800 would be 4800 wide
    // at 6, give or take half a pixel.
    EXPECT_NEAR(image->imageRect().width(), fitted.width() * 6, 0.5);
    screen(sheet, "zoomed");
    QTest::mouseDClick(image, Qt::LeftButton, {}, image->rect().center());
    EXPECT_EQ(image->zoom(), 1);
    // The zoom value is back at 1 at once, but the rectangle is given time to settle into its
    // first position and size.
    ASSERT_TRUE(test::waitUntil([&] { return image->imageRect() == fitted; }));
    sheet->close();
}

} // namespace tolvane
