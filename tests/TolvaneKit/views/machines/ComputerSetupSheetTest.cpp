// The add-a-computer sheet against the stand-in server: the link, its QR code
// and code, the states up to "Ready", an expired link and a refused ticket.
// With TOLVANE_SCREENS_DIR set the sheet is written there as
// machine-setup-sheet.png.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"
#include "TolvaneKit/views/machines/ComputerSetupQRCodeView.h"
#include "TolvaneKit/views/machines/ComputerSetupSheet.h"

#include "support/FakePlatform.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/machines/MachineClientTest.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <qrencode.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Used both to install the answers and to count the hits, so the two cannot drift apart.
const QString kStatus = QStringLiteral("/api/home/machines/setup-ticket-status");

// Shows a fresh sheet for each test, with ticket creation already answered and the clock and
// clipboard under the test's control. Status answers are not set here: a test calls
// statusAnswers() before it clicks create, then check() for each polling round.
class ComputerSetupSheetTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        // The address already has a query, so whatever the sheet adds must be joined with "&" and
        // keep ref=7.
        server().routeJson("POST", "/api/home/machines/setup-ticket",
                           QJsonObject{{"ok", true}, {"ticket", "t1"}, {"shortCode", "K7Q2M9XD"},
                                       {"addUrl", "https://tolvane.example/add/t1?ref=7"}});
        server().route("POST", "/api/home/machines/setup-ticket-qr",
                       [](const homesim::SimRequest&) { return SimResponse::text("<svg/>", 200, "image/svg+xml"); });
        sheet = std::make_unique<ComputerSetupSheet>(ComputerSetupClient(client()), &clock, &clipboard);
        sheet->resize(460, 720);
        sheet->show();
    }
    void TearDown() override
    {
        // The sheet goes first, while the client, server and clock it works with still exist.
        sheet.reset();
        MachineClientTest::TearDown();
    }
    // Gives null when no child has this type and object name; the callers use the result without
    // checking, so a renamed widget crashes the test.
    template <class W> W* find(const char* name) const { return sheet->findChild<W*>(QString::fromLatin1(name)); }
    QString status() const { return find<QLabel>("computer-setup-status")->text(); }
    // Answers status requests in list order and then repeats the last one. With four answers the
    // fifth request takes min(4, 3) = 3, the last again. The list must not be empty, as the index
    // would become -1. A new call replaces the route and starts from the first answer.
    void statusAnswers(QList<SimResponse> answers)
    {
        // List and counter are shared because the handler outlives this call and may be copied;
        // all copies must advance the same counter.
        auto list = std::make_shared<QList<SimResponse>>(std::move(answers));
        auto next = std::make_shared<int>(0);
        server().route("POST", kStatus, [list, next](const homesim::SimRequest&) {
            return list->at(std::min<qsizetype>((*next)++, list->size() - 1));
        });
    }
    // Runs one polling round. An ASSERT that fails here leaves this helper but not the calling
    // test, so later expectations may fail as well.
    void check()
    {
        const int before = server().hitCount(kStatus);
        // The model must already be sleeping on the clock, or the step would pass before there is
        // anything to wake.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
        clock.advance(ComputerSetupModel::checkIntervalMs);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kStatus) == before + 1; }));
        // A request that has arrived is not yet an answer that has been applied. The round is over
        // when the model sleeps again, or has stopped loading because the state was final.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1 || !sheet->model()->isLoading(); }));
    }

    ManualClock clock;
    test::FakeClipboard clipboard;
    std::unique_ptr<ComputerSetupSheet> sheet;
};

} // namespace

TEST_F(ComputerSetupSheetTest, ALinkItsCodeAndQRThenTheStatesUpToReady)
{
    EXPECT_EQ(status(), "Create a setup link to get started.");
    EXPECT_EQ(server().hitCount("/api/home/machines/setup-ticket"), 0) << "showing the sheet sends nothing";
    auto* name = find<QLineEdit>("computer-setup-name");
    auto* create = find<QPushButton>("computer-setup-create");
    // Selects whatever name is already there so that the typed blanks replace it.
    name->selectAll();
    QTest::keyClicks(name, "   ");
    EXPECT_FALSE(create->isEnabled()) << "a blank name cannot make a link";
    name->clear();
    QTest::keyClicks(name, "Studio PC");
    ASSERT_TRUE(create->isEnabled());

    // Set before the click, since polling starts once the link exists. Each check() below uses up
    // one of these answers.
    statusAnswers({SimResponse::json(QJsonObject{{"ok", true}, {"state", "waiting"}}),
                   SimResponse::json(QJsonObject{{"ok", true}}), // no state: still waiting, polling goes on
                   SimResponse::json(QJsonObject{{"ok", true}, {"state", "provisioning"}}),
                   SimResponse::json(QJsonObject{{"ok", true}, {"state", "done"}})});
    create->click();
    // Checked before the reply is handled: the button is off while the ticket is being requested,
    // so a second click cannot ask for another.
    EXPECT_FALSE(create->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->setupURL().has_value(); }));
    // The ticket's address with os and name added; the space in "Studio PC" becomes %20.
    const QString link = "https://tolvane.example/add/t1?ref=7&os=windows&name=Studio%20PC";
    EXPECT_EQ(find<QLabel>("computer-setup-link")->text(), link);
    EXPECT_EQ(find<QLabel>("computer-setup-code")->text(), "K7Q2M9XD");
    EXPECT_EQ(find<QLabel>("computer-setup-code")->accessibleName(), "Setup code K7Q2M9XD");
    auto* qr = find<ComputerSetupQRCodeView>("computer-setup-qr");
    EXPECT_EQ(qr->text(), link);
    EXPECT_TRUE(qr->showsCode());
    EXPECT_EQ(qr->accessibleName(), "QR code for the setup link");
    EXPECT_FALSE(find<QPushButton>("computer-setup-recreate")->isEnabled()) << "no new link while waiting";
    EXPECT_TRUE(find<QWidget>("computer-setup-progress")->isVisible());

    // Different content first, so the link found afterwards must come from the copy button.
    clipboard.setText("something else");
    find<QPushButton>("computer-setup-copy")->click();
    EXPECT_EQ(clipboard.text(), link);

    check();
    EXPECT_EQ(status(), "Waiting for this PC…");
    check();
    EXPECT_EQ(status(), "Waiting for this PC…");
    check();
    EXPECT_EQ(status(), "Connecting the new computer…");
    // The picture is taken at this point because the sheet still shows link, code and progress
    // together.
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        sheet->repaint();
        EXPECT_TRUE(sheet->grab().save(screens + QStringLiteral("/machine-setup-sheet.png")));
    }
    // "done" is final: check() returns here because loading has stopped, not because another sleep
    // began.
    check();
    EXPECT_EQ(status(), "Ready");
    EXPECT_TRUE(find<QPushButton>("computer-setup-recreate")->isEnabled());
    EXPECT_FALSE(find<QWidget>("computer-setup-progress")->isVisible());
    EXPECT_FALSE(find<QLabel>("computer-setup-error")->isVisible());
}

TEST_F(ComputerSetupSheetTest, AnExpiredLinkAndAFailedCheckOrTicket)
{
    // Runs three failures in a row on one sheet, each starting from what the last one left behind:
    // an expired link, a refused status check, then a refused ticket.
    statusAnswers({SimResponse::json(QJsonObject{{"ok", true}, {"state", "expired"}})});
    find<QPushButton>("computer-setup-create")->click();
    check();
    EXPECT_EQ(status(), "This setup link expired. Create a new one.");
    EXPECT_EQ(find<QLabel>("computer-setup-error")->text(), "Create a new setup link and open it on the new computer.");
    EXPECT_TRUE(find<QLabel>("computer-setup-error")->isVisible());

    // Installed before the new link is requested, so its first check already gets the refusal. The
    // sheet shows its own wording and not the server's "Ticket store offline".
    statusAnswers({SimResponse::json(QJsonObject{{"ok", false}, {"error", "Ticket store offline"}})});
    find<QPushButton>("computer-setup-recreate")->click();
    check();
    EXPECT_EQ(status(), "Setup status is unavailable.");
    EXPECT_EQ(find<QLabel>("computer-setup-error")->text(), "Could not check the new computer. Try again.");

    server().routeJson("POST", "/api/home/machines/setup-ticket", QJsonObject{{"ok", false}, {"error", "Quota of tickets used up"}});
    find<QPushButton>("computer-setup-recreate")->click();
    // Without a ticket there are no status checks, so check() would wait in vain; the test waits
    // for the status text instead.
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Setup link could not load."; }));
    EXPECT_EQ(find<QLabel>("computer-setup-error")->text(), "Tolvane could not create the setup link. Try again.");
    EXPECT_TRUE(find<QPushButton>("computer-setup-create")->isVisible()) << "no link: the create button is back";
    EXPECT_FALSE(find<QWidget>("computer-setup-qr")->isVisible());
}

TEST_F(ComputerSetupSheetTest, ClosingTheSheetStopsTheChecks)
{
    // This answer repeats without end, so polling would go on for as long as the sheet lets it.
    statusAnswers({SimResponse::json(QJsonObject{{"ok", true}, {"state", "waiting"}})});
    QSignalSpy closing(sheet.get(), &ComputerSetupSheet::closeRequested);
    find<QPushButton>("computer-setup-create")->click();
    check();
    find<QPushButton>("computer-setup-close")->click();
    EXPECT_EQ(closing.count(), 1);
    // Closing must also end the sleep in progress, not just ignore what comes after it.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 0; }));
    clock.advance(20 * ComputerSetupModel::checkIntervalMs);
    QCoreApplication::processEvents();
    // The single hit is the one from check(); twenty further intervals have added none.
    EXPECT_EQ(server().hitCount(kStatus), 1);
}

// Encodes the same link with libqrencode and compares the painted widget with that matrix, module
// by module.
TEST(ComputerSetupQRCodeView, ThePaintedModulesAreLibqrencodesMatrix)
{
    const QString link = QStringLiteral("https://tolvane.example/add/t1?ref=7&os=windows&name=Studio%20PC");
    ComputerSetupQRCodeView view(link);
    EXPECT_EQ(view.size(), QSize(150, 150));
    const QByteArray bytes = link.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits at level M. The result belongs
    // to the caller and is released with QRcode_free.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M);
    ASSERT_TRUE(code);
    const QImage image = view.grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    int mismatches = 0;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            const QRect module = ComputerSetupQRCodeView::moduleRect(code->width, x, y);
            ASSERT_GE(module.width(), 2) << "modules are whole pixel squares";
            // The lowest bit of each byte holds the colour, 1 for dark; the other bits describe
            // the module's role and are masked off.
            const bool dark = code->data[y * code->width + x] & 1;
            // The module's centre and its corners are all the module's colour: no smoothing.
            for (const QPoint p : {module.center(), module.topLeft(), module.bottomRight()}) {
                // moduleRect counts in logical pixels and the grabbed image in device pixels, so
                // the point is scaled: at a ratio of 2, x = 10 is read at 20.
                const QColor c = image.pixelColor(QPoint(int(p.x() * dpr), int(p.y() * dpr)));
                // Dark must be pure black and light pure white; a grey from smoothing counts as a
                // mismatch in either case.
                if ((c == QColor(Qt::black)) != dark || (!dark && c != QColor(Qt::white))) ++mismatches;
            }
        }
    }
    QRcode_free(code);
    EXPECT_EQ(mismatches, 0);
}

// Lowercase letters need byte mode, and the largest symbol holds 2331 bytes at level M, so 3000
// cannot fit.
TEST(ComputerSetupQRCodeView, ATextTooLongForALevelMCodeShowsThePlaceholder)
{
    ComputerSetupQRCodeView view(QString(3000, QLatin1Char('x')));
    EXPECT_FALSE(view.showsCode());
    EXPECT_FALSE(ComputerSetupQRCodeView::matrix(QString(3000, QLatin1Char('x'))));
    EXPECT_EQ(view.size(), QSize(150, 150));
    EXPECT_EQ(view.accessibleName(), "QR code for the setup link");
    const QImage image = view.grab().toImage();
    bool drew = false;
    // Looks at every third pixel in both directions and stops at the first one that is neither
    // transparent nor white.
    for (int y = 0; y < image.height() && !drew; y += 3)
        for (int x = 0; x < image.width() && !drew; x += 3) drew = image.pixelColor(x, y).alpha() > 0 && image.pixelColor(x, y) != Qt::white;
    EXPECT_TRUE(drew) << "the placeholder is drawn, not an empty square";
}
