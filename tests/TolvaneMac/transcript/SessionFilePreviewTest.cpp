// What a session file previews as, read from its bytes; the PDF pages of the
// demo's three-page hand-off (the first page drawn before the view is even
// shown, the others as they scroll in, Page Down a page at a time); and, in
// the main window, the links of a message opening a PDF and a file that can
// only be named, sized and opened outside through the URL opener.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/transcript/MacSessionConversationEventRow.h"
#include "TolvaneMac/transcript/MacSessionReadableContent.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/transcript/SessionFileKinds.h"
#include "TolvaneMac/transcript/SessionFilePdfView.h"
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "homesim/DemoFleet.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"
#include <QtGui/QPainter>

#include <QtCore/QBuffer>
#include <QtCore/QUrlQuery>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// A real 4 by 4 PNG encoded in memory, so the classifier sees a true PNG signature without a
// fixture file.
QByteArray previewPngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray handOffPdf()
{
    return homesim::DemoFleet::fixtureFile(QStringLiteral("files/onboarding-flow.pdf"));
}

/// Pixels of `image` (over white) that are clearly not white.
int inkedPixels(const QImage& image, const QRect& area)
{
    // The format has no alpha, and white is laid underneath first. A transparent pixel read
    // directly would have a grey value of 0 and count as ink, so an undrawn sheet could pass for a
    // full one.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before any pixel of `flat` is read.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    int inked = 0;
    // Clipping lets callers pass an area larger than the image; where nothing overlaps, the loops
    // do not run and the count is 0. Both loops step by 2, so about one pixel in four is looked
    // at: a result of 500 stands for roughly 2000 dark pixels. The demo's orange band, 0xe08a1e,
    // has a grey value of 150 and counts as ink.
    const QRect within = area.intersected(flat.rect());
    for (int y = within.top(); y <= within.bottom(); y += 2)
        for (int x = within.left(); x <= within.right(); x += 2)
            if (qGray(flat.pixel(x, y)) < 200) ++inked;
    return inked;
}

/// The colour of the heading band of the demo PDF's page, sampled at its left.
QColor bandColour(const QImage& page)
{
    // Dropping alpha makes the sample an opaque colour, which can equal the plain `QColor(r, g,
    // b)` values the tests compare with.
    QImage flat = page.convertToFormat(QImage::Format_RGB32);
    // The point is a tenth of the way across and down, so it lands on the same spot of the page
    // whatever width it was drawn at: x is 60 in a page 600 pixels wide and 40 in one of 400.
    return flat.pixelColor(int(page.width() * 0.1), int(page.height() * 0.1));
}

// Runs the classifier over pairs of path and bytes, several of which disagree on purpose. No file
// is opened at these paths; they only supply a name.
TEST(SessionFileKinds, ClassifiesByTheBytes)
{
    struct Case {
        const char* path;
        QByteArray bytes;
        SessionFileKind kind;
    };
    // The literal has 15 characters, so a length of 16 takes in its terminating NUL as well, which
    // gives the 16-byte header of an SQLite file.
    QByteArray binary("SQLite format 3", 16);
    binary.append("\x01\x02\x03", 3);
    // The text rows mark the border: UTF-8 with tabs and CRLF, terminal colour escapes and an
    // empty file all count as text, while a BEL, a NUL or a byte that is not UTF-8 makes the file
    // `other`. The NUL row passes its length of 3, since without it the array would end at the NUL
    // and hold just "a", losing the case.
    const QList<Case> cases{
        {"/tmp/a.png", previewPngBytes(), SessionFileKind::image},
        {"/tmp/picture.bin", previewPngBytes(), SessionFileKind::image}, // the bytes decide, not the name
        {"/tmp/report.pdf", handOffPdf(), SessionFileKind::pdf},
        {"/tmp/report", handOffPdf(), SessionFileKind::pdf},
        {"/tmp/broken.PDF", QByteArray("not a pdf"), SessionFileKind::pdf}, // tried as a PDF, then named
        {"/tmp/notes.md", QByteArray("# Notes\n\n- caf\xc3\xa9\tdone\r\n"), SessionFileKind::text},
        {"/tmp/index.html", QByteArray("<html><body>hi</body></html>"), SessionFileKind::text},
        {"/tmp/build.log", QByteArray("\x1b[31mfailed\x1b[0m\n"), SessionFileKind::text},
        {"/tmp/empty.txt", QByteArray(), SessionFileKind::text},
        {"/tmp/app.db", binary, SessionFileKind::other},
        {"/tmp/latin1.txt", QByteArray("caf\xe9\n"), SessionFileKind::other}, // not UTF-8
        {"/tmp/bell.txt", QByteArray("ding\x07"), SessionFileKind::other},
        {"/tmp/nul.txt", QByteArray("a\0b", 3), SessionFileKind::other},
    };
    // The path is streamed into the message so a failure names its row, and EXPECT lets the
    // remaining rows run.
    for (const Case& c : cases)
        EXPECT_EQ(SessionFileKinds::classify(QString::fromLatin1(c.path), c.bytes), c.kind) << c.path;

}

// Follows one view from hidden, to shown, to paged, to resized. Each demo page has its own band
// colour (blue, orange, green), so checking the colour proves that the picture stored under an
// index belongs to that page.
TEST(SessionFilePdfView, RendersTheFirstPageAtOnceAndPagesDown)
{
    SessionFilePdfView view;
    // The size is set before loading because the first page is drawn for the view's width, and
    // here that happens while the view is still hidden.
    view.resize(720, 520);
    QSignalSpy rendered(&view, &SessionFilePdfView::pageRendered);
    ASSERT_TRUE(view.load(handOffPdf()));
    EXPECT_EQ(view.pageCount(), 3);
    // The first page is asked for before the view is shown; the others wait.
    ASSERT_TRUE(test::waitUntil([&] { return !view.pageImage(0).isNull(); }));
    // Still null although page 0 is ready: being hidden, the view has asked for nothing beyond its
    // first page.
    EXPECT_TRUE(view.pageImage(1).isNull());
    // This copy keeps the wide picture for the comparison at the end, after the view has replaced
    // its own.
    const QImage first = view.pageImage(0);
    // Drawn at the page's width in the view, which the view's own width sets even while hidden.
    EXPECT_EQ(first.width(), view.pageRect(0).width());
    EXPECT_GT(first.width(), 600);
    EXPECT_EQ(first.height(), view.pageRect(0).height());
    EXPECT_GT(inkedPixels(first, first.rect()), 500);
    EXPECT_EQ(bandColour(first), QColor(0x2f, 0x6f, 0xeb));

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* label = view.findChild<QLabel*>(QStringLiteral("session-file-preview-page"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Page 1 of 3");
    // The shown view draws the page: its top is not a blank sheet.
    const QImage shown = view.scrollArea()->viewport()->grab().toImage();
    EXPECT_GT(inkedPixels(shown, QRect(0, 0, shown.width(), shown.height() / 3)), 500);

    // The spy starts only now, so the single signal expected below must come from the Page Down.
    QSignalSpy paged(&view, &SessionFilePdfView::currentPageChanged);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_PageDown);
    // Indexes count from 0 and the label from 1, so page index 1 reads "Page 2 of 3".
    EXPECT_EQ(view.currentPage(), 1);
    EXPECT_EQ(label->text(), "Page 2 of 3");
    ASSERT_EQ(paged.size(), 1);
    EXPECT_EQ(paged.at(0).at(0).toInt(), 1);
    // The scroll value is the distance between the two page tops, so the second page sits as far
    // below the viewport's edge as the first did at value 0. With tops at 10 and 900, for example,
    // it would be 890.
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), view.pageRect(1).top() - view.pageRect(0).top());
    // The page number and scroll position change within the key press, but the picture arrives
    // later and has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !view.pageImage(1).isNull(); }));
    EXPECT_EQ(bandColour(view.pageImage(1)), QColor(0xe0, 0x8a, 0x1e));

    auto* next = view.findChild<QAbstractButton*>(QStringLiteral("session-file-preview-next-page"));
    auto* previous = view.findChild<QAbstractButton*>(QStringLiteral("session-file-preview-previous-page"));
    ASSERT_TRUE(next && previous);
    // The button takes the same step as Page Down; reaching the last page disables it.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), "Page 3 of 3");
    EXPECT_FALSE(next->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !view.pageImage(2).isNull(); }));
    EXPECT_EQ(bandColour(view.pageImage(2)), QColor(0x2e, 0xa0, 0x4f));
    QTest::keyClick(&view, Qt::Key_PageDown); // the last page stays
    EXPECT_EQ(view.currentPage(), 2);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(label->text(), "Page 1 of 3");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    // A narrower view draws its pages again at the new width; until then the
    // older picture stands in, scaled, and is not the sharp one.
    ASSERT_TRUE(view.isPageSharp(0));
    // The next two checks run with no wait in between, so the resize itself must mark the page as
    // no longer sharp while keeping the old picture available.
    view.resize(480, 520);
    EXPECT_FALSE(view.isPageSharp(0));
    EXPECT_FALSE(view.pageImage(0).isNull());
    ASSERT_TRUE(test::waitUntil([&] { return view.isPageSharp(0); }));
    EXPECT_EQ(view.pageImage(0).width(), view.pageRect(0).width());
    EXPECT_LT(view.pageImage(0).width(), first.width());
}

TEST(SessionFilePdfView, RefusesBytesThatAreNoPdf)
{
    // Three ways to fail: a PDF header followed by junk, no bytes at all, and the real file cut at
    // 2000 bytes. The last starts correctly but lacks its end, where a PDF keeps its trailer.
    for (const QByteArray& bytes : {QByteArray("%PDF-1.4\nnot really"), QByteArray(), handOffPdf().left(2000)}) {
        // A new view for each input, so the page count of 0 cannot be left over from an earlier
        // load.
        SessionFilePdfView view;
        EXPECT_FALSE(view.load(bytes)) << bytes.size();
        EXPECT_EQ(view.pageCount(), 0);
    }
}

// Names the chat for both the tab and the directly built previews. Its first and last parts come
// back as `machine` and `id` in the URL handed to the opener.
const SessionConversationTarget kHandOffChat{QStringLiteral("workstation"), QStringLiteral("claude"),
                                             QStringLiteral("s-onboarding")};

// Runs the main window on the hand-off chat. The base class supplies the clock, context and fakes;
// this class adds the conversation stores, the window and the clicks on links.
class SessionFilePreviewWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        // The registry is shared by the whole process, so the factory must be in place before a
        // window opens a conversation and must be removed again in `TearDown`.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // Previews are top-level widgets of their own, so a test that stops early can leave one
        // behind; they go first, while the window and stores still exist.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SessionFileQuickPreview*>(w)) delete w;
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // The factory's services point at this fixture's clock, so it must not survive into the
        // next test.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    // Returns the view instead of asserting on it, because gtest's ASSERT macros need a function
    // returning void; callers check for null.
    MacSessionConversationView* openHandOff()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // Run to completion before the window is made, so the machine list is loaded when the
        // chat's tab is selected.
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        return test::selectChatTab(*window, kHandOffChat, QStringLiteral("Rewrite the onboarding flow"));
    }
    /// Clicks, in the message `rowID`, the file link whose path ends in `ending`.
    void clickFileLink(MacSessionConversationView* view, const QString& rowID, const QString& ending)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // Scrolling is retried until the row can be reached, and the layout is then forced so that
        // a widget exists for it. A failed ASSERT in here leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(test::waitUntil([&] { return scroll->scrollToRow(rowID, false); }));
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(rowID);
        ASSERT_TRUE(row);
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>()) {
            text->grab(); // laid out as drawn
            const QTextDocument& document = text->document();
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    // A link is a character format in Qt's rich text, so it has to be looked for
                    // fragment by fragment.
                    const QUrl link(fragment.charFormat().anchorHref());
                    if (link.scheme() != QLatin1String("tolvane-file") ||
                        !QUrlQuery(link).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded).endsWith(ending))
                        continue;
                    // The middle of the link, counted from the start of its block, since the
                    // block's layout knows only such offsets. For a block at 100 and a fragment at
                    // 112 with 19 characters this is 112 - 100 + 9 = 21.
                    const int at = fragment.position() - block.position() + fragment.length() / 2;
                    // A link may wrap, so the line is looked up for that one character and not for
                    // the whole fragment.
                    const QTextLine line = block.layout()->lineForTextPosition(at);
                    ASSERT_TRUE(line.isValid());
                    const QPointF inLayout(line.cursorToX(at), line.y() + line.height() / 2);
                    // Adds up three origins: the text area within the widget, the block within the
                    // document, and the point within the block's layout.
                    const QPoint point = text->textRect().topLeft() + (block.layout()->position() + inLayout).toPoint();
                    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, point);
                    return;
                }
        }
        FAIL() << "no file link ending in " << ending.toStdString();
    }
    // Hidden previews are skipped because a closed one may still exist as a widget. Null means
    // none is visible, which tests also use to wait for a close.
    SessionFileQuickPreview* shownPreview() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<SessionFileQuickPreview*>(w); preview && preview->isVisible()) return preview;
        return nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(SessionFilePreviewWindow, APdfLinkShowsItsPagesAndAnUnknownFileOnlyItsNameAndSize)
{
    MacSessionConversationView* view = openHandOff();
    ASSERT_TRUE(view);
    clickFileLink(view, QStringLiteral("on-004"), QStringLiteral("onboarding-flow.pdf"));
    SessionFileQuickPreview* preview = nullptr;
    // Each poll looks the preview up again, as the click may not have opened it yet; once the wait
    // succeeds, `preview` points at the loaded one.
    ASSERT_TRUE(test::waitUntil([&] {
        preview = shownPreview();
        return preview && preview->state() == SessionFileQuickPreview::State::shown;
    }));
    EXPECT_EQ(preview->windowTitle(), "onboarding-flow.pdf");
    ASSERT_EQ(preview->shownKind(), SessionFileKind::pdf);
    SessionFilePdfView* pdf = preview->pdfView();
    ASSERT_TRUE(pdf->isVisible());
    EXPECT_EQ(pdf->pageCount(), 3);
    // The first page fills the sheet's width and is no blank sheet.
    ASSERT_TRUE(test::waitUntil([&] { return !pdf->pageImage(0).isNull(); }));
    EXPECT_GT(pdf->pageRect(0).width(), 600);
    const QImage sheet = pdf->scrollArea()->viewport()->grab().toImage();
    EXPECT_GT(inkedPixels(sheet, QRect(0, 0, sheet.width(), sheet.height() / 3)), 500);
    // The keys page it, from the sheet as it opened.
    EXPECT_TRUE(pdf->hasFocus() || pdf->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(pdf, Qt::Key_PageDown);
    EXPECT_EQ(pdf->findChild<QLabel*>(QStringLiteral("session-file-preview-page"))->text(), "Page 2 of 3");
    ASSERT_TRUE(test::waitUntil([&] { return !pdf->pageImage(1).isNull(); }));
    EXPECT_EQ(bandColour(pdf->pageImage(1)), QColor(0xe0, 0x8a, 0x1e));
    preview->findChild<QPushButton*>(QStringLiteral("session-file-preview-done"))->click();
    // The first sheet must be gone before the next click, or `shownPreview` could return it in
    // place of the new one.
    ASSERT_TRUE(test::waitUntil([&] { return !shownPreview(); }));

    // A database file: its name and size, never its bytes, and "Open with…".
    clickFileLink(view, QStringLiteral("on-004"), QStringLiteral("import-sample.db"));
    ASSERT_TRUE(test::waitUntil([&] {
        preview = shownPreview();
        return preview && preview->state() == SessionFileQuickPreview::State::shown;
    }));
    ASSERT_EQ(preview->shownKind(), SessionFileKind::other);
    auto* other = preview->findChild<QWidget*>(QStringLiteral("session-file-preview-other"));
    ASSERT_TRUE(other && other->isVisible());
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("session-file-preview-name"))->text(), "import-sample.db");
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("session-file-preview-size"))->text(), "8.2 kB");
    EXPECT_FALSE(preview->findChild<QWidget*>(QStringLiteral("session-file-preview-text"))->isVisible());
    auto* openWith = preview->findChild<QPushButton*>(QStringLiteral("session-file-preview-open-with"));
    ASSERT_TRUE(openWith && openWith->isVisible());
    EXPECT_EQ(openWith->text(), "Open with…");
    QTest::mouseClick(openWith, Qt::LeftButton);
    // The fake opener records the URL, so nothing leaves the test. ASSERT guards the `first()`
    // below against an empty list.
    ASSERT_EQ(fake.urlOpener->opened.size(), 1);
    const QUrl opened = fake.urlOpener->opened.first();
    // The file lives on the session's machine, so what is opened is the home server's address for
    // it, with path, machine and session in the query, and not a local file URL.
    EXPECT_EQ(opened.scheme(), baseUrl().scheme());
    EXPECT_EQ(opened.host(), baseUrl().host());
    EXPECT_EQ(opened.path(), "/api/home/session-file");
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded), "/opt/shared-handoffs/import-sample.db");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("machine")), "workstation");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), "s-onboarding");
    EXPECT_FALSE(preview->findChild<QLabel*>(QStringLiteral("session-file-preview-open-refused"))->isVisible());
}

/// A desktop that cannot open anything (no browser): it is asked, and says no.
class PreviewClosedDesktop final : public URLOpener {
public:
    QList<QUrl> asked;

protected:
    bool openOutside(const QUrl& url) override
    {
        // Recorded before refusing, so the test can tell a refused request from one never made.
        asked.append(url);
        return false;
    }
};

TEST_F(SessionFilePreviewWindow, ADamagedPdfIsNamedAndADesktopThatCannotOpenItSaysSo)
{
    MacSessionConversationView* view = openHandOff();
    ASSERT_TRUE(view);
    // Scripted before the click, so the preview's fetch gets it. Status, content type and header
    // all say PDF, but the body breaks off after 34 bytes, the size the label shows below.
    server().script("GET", QStringLiteral("/api/home/session-file"),
                    homesim::SimResponse::text("%PDF-1.7\n1 0 obj << /Type /Catalog", 200, "application/pdf"));
    clickFileLink(view, QStringLiteral("on-004"), QStringLiteral("onboarding-flow.pdf"));
    SessionFileQuickPreview* preview = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        preview = shownPreview();
        return preview && preview->state() == SessionFileQuickPreview::State::shown;
    }));
    // The kind ends as `other` even though the name and header point to a PDF: failing to load
    // moves it to the name-and-size page, with a note giving the reason.
    EXPECT_EQ(preview->shownKind(), SessionFileKind::other);
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("session-file-preview-note"))->text(),
              "This PDF could not be read here.");
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("session-file-preview-size"))->text(), "34 bytes");
    preview->close();

    PreviewClosedDesktop desktop;
    // Built directly so the refusing opener can be passed in. It is a local declared after
    // `desktop`, so it is destroyed before the opener it points to, and before `TearDown` deletes
    // leftover previews.
    SessionFileQuickPreview direct(QStringLiteral("/opt/shared-handoffs/import-sample.db"), kHandOffChat,
                                   app->makeClient(), nullptr, &desktop);
    // Loading does not depend on being visible: the state is reached before `show()` is called.
    ASSERT_TRUE(test::waitUntil([&] { return direct.state() == SessionFileQuickPreview::State::shown; }));
    direct.show();
    auto* refused = direct.findChild<QLabel*>(QStringLiteral("session-file-preview-open-refused"));
    // Checked before the press too, so the later check proves that the refusal made the message
    // appear.
    EXPECT_FALSE(refused->isVisible());
    direct.findChild<QPushButton*>(QStringLiteral("session-file-preview-open-with"))->click();
    ASSERT_EQ(desktop.asked.size(), 1);
    EXPECT_TRUE(refused->isVisible());
    EXPECT_EQ(refused->text(), "The file could not be opened outside the app.");

    // Without an opener there is no button to press.
    SessionFileQuickPreview bare(QStringLiteral("/opt/shared-handoffs/import-sample.db"), kHandOffChat, app->makeClient());
    ASSERT_TRUE(test::waitUntil([&] { return bare.state() == SessionFileQuickPreview::State::shown; }));
    bare.show();
    // The button still exists in the widget tree and is only hidden, so it can be found and asked.
    EXPECT_FALSE(bare.findChild<QPushButton*>(QStringLiteral("session-file-preview-open-with"))->isVisible());
}

} // namespace
} // namespace tolvane
