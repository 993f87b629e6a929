// The in-app web sheet with a real web view (under Xvfb): its header follows
// the document, new windows load in the same view, other schemes launch
// nothing and downloads are refused.
#include "TolvaneKit/web/MacWebSheet.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWidgets/QApplication>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using homesim::SimResponse;

namespace {

/// Counts links the desktop would have been asked to open.
class SchemeLaunches : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void launch(const QUrl& url) { urls.append(url); }
};

// Serves three small pages and catches mailto links. The sheets are locals of the test bodies, so
// they are gone before the opener they point to.
class MacWebSheetTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        server().route("GET", "/titled", [](const homesim::SimRequest&) {
            return SimResponse::html("<html><head><title>Release notes</title></head><body>hi</body></html>");
        });
        server().route("GET", "/untitled", [](const homesim::SimRequest&) {
            return SimResponse::html("<html><body>no title here</body></html>");
        });
        // The attachment header makes the web engine treat this answer as a download instead of a
        // page to show.
        server().route("GET", "/file.bin", [](const homesim::SimRequest&) {
            return SimResponse::text("0123456789", 200, "application/octet-stream")
                .withHeader("Content-Disposition", "attachment; filename=file.bin");
        });
        // Qt calls the handler by the slot's name, so launch must stay a slot with exactly this
        // name. A mailto link handed to QDesktopServices is then recorded in launches instead of
        // starting a mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &launches, "launch");
    }
    void TearDown() override
    {
        // The handler is registered for the whole process, while launches dies with this fixture.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        HomesimTest::TearDown();
    }

    /// A sheet on `path`, shown, after its first load.
    std::unique_ptr<MacWebSheet> openSheet(const QString& path)
    {
        auto sheet = std::make_unique<MacWebSheet>(url(path), &opener);
        // The spy is connected before the sheet is shown and before events are processed, so the
        // first load's signal is not missed.
        QSignalSpy finished(sheet.get(), &MacWebSheet::navigationFinished);
        sheet->show();
        EXPECT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(30))) << qPrintable(path);
        return sheet;
    }
    // Returns without waiting for the script; its effects arrive through the event loop, so
    // callers wait for them.
    static void runScript(MacWebSheet& sheet, const QString& script)
    {
        sheet.webView()->page()->runJavaScript(script);
    }

    test::FakeURLOpener opener;
    SchemeLaunches launches;
};

} // namespace

TEST_F(MacWebSheetTest, HeaderShowsTheTitleElseTheHost)
{
    auto titled = openSheet("/titled");
    EXPECT_EQ(titled->shownTitle(), "Release notes");
    EXPECT_EQ(titled->shownHost(), "127.0.0.1");
    EXPECT_GE(titled->minimumWidth(), 900);
    EXPECT_GE(titled->minimumHeight(), 640);

    auto untitled = openSheet("/untitled");
    EXPECT_EQ(untitled->shownTitle(), "127.0.0.1");
    // about:blank has neither a title nor a host, which leaves the fixed text as the last choice.
    EXPECT_EQ(MacWebSheet::headerTitle(QString(), QUrl(QStringLiteral("about:blank"))), "Web link");

    // "Open in browser" hands the address shown now to the system.
    untitled->findChild<QPushButton*>(QStringLiteral("web-sheet-open-in-browser"))->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{url("/untitled")});
    // Each sheet browses with a profile of its own that keeps nothing.
    EXPECT_NE(titled->profile(), untitled->profile());
    EXPECT_TRUE(titled->profile()->isOffTheRecord());
}

TEST_F(MacWebSheetTest, ANewWindowLoadsInTheSameView)
{
    auto sheet = openSheet("/untitled");
    QSignalSpy finished(sheet.get(), &MacWebSheet::navigationFinished);
    runScript(*sheet, QStringLiteral("window.open('%1')").arg(url("/titled").toString()));
    ASSERT_TRUE(test::waitUntil([&] { return sheet->current() == url("/titled"); }, std::chrono::seconds(30)));
    // Waited for separately, because the document's title can arrive after the address has
    // changed.
    EXPECT_TRUE(test::waitUntil([&] { return sheet->shownTitle() == "Release notes"; }, std::chrono::seconds(30)));
    // Top-level widgets include hidden ones, so only the visible ones are counted; the one
    // expected is the sheet itself.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }), 1)
        << "no second window";
}

TEST_F(MacWebSheetTest, OtherSchemesLaunchNothingAndDownloadsAreRefused)
{
    auto sheet = openSheet("/untitled");
    // Both ways out of the page are tried, navigating in place and opening a window, since the
    // engine reports them through different paths.
    runScript(*sheet, QStringLiteral("location.href = 'mailto:owner@example.com'"));
    runScript(*sheet, QStringLiteral("window.open('mailto:owner@example.com')"));
    // A navigation that goes nowhere: the view stays on its page.
    QTest::qWait(1500);
    // Neither route may have been used: launches would show a link opened through
    // QDesktopServices, opener one passed to the sheet's own URL opener.
    EXPECT_TRUE(launches.urls.isEmpty());
    EXPECT_EQ(sheet->current(), url("/untitled"));
    EXPECT_TRUE(opener.opened.isEmpty());

    // Refusing is asynchronous too, so the test waits for the sheet's counter to reach exactly
    // one.
    runScript(*sheet, QStringLiteral("location.href = '%1'").arg(url("/file.bin").toString()));
    EXPECT_TRUE(test::waitUntil([&] { return sheet->refusedDownloads() == 1; }, std::chrono::seconds(30)));
}

#include "MacWebSheetTest.moc"
