// The needs-you banner over a table of statuses (chip, card, both, neither;
// every home reason; a sign-in with and without its link), its busy and
// narrow looks; the home-internet chip's note and the status chip's shimmer;
// the chip rows' flow; and the information sheet's Computer row against the
// stand-in server on a manual clock: its first failure, a later failure that
// keeps the last answer, and no reads while it is hidden.
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerNeedsYouBanner.h"
#include "TolvaneKit/views/computer/ComputerStatusChips.h"
#include "TolvaneKit/views/computer/ComputerTitleRow.h"
#include "TolvaneKit/views/computer/ComputerTopBar.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"
#include "TolvaneKit/views/sidepanel/RailFlowLayout.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace {

// Checks the banner, chips, top bar and title row by feeding them statuses parsed from JSON text
// and reading back their words, colours and geometry. This helper builds the statuses, with a null
// text standing for no status at all, and needsYouScreen saves pictures when a folder is set. The
// plain tests hand the status straight to the widget and need no server. The title row's fixture
// adds one, with a manual clock, so that replies arrive in real time while the interval between
// reads moves only when a test advances it.
std::optional<ComputerStatus> needsYouStatus(const char* text)
{
    if (!text) return std::nullopt;
    return ComputerStatus::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
}

// Runs pending events first, so that delayed layout work is done before the grab. Without the
// folder variable nothing is written, and the calling test still makes all its other checks.
void needsYouScreen(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

// Chip and card are decided apart: the chip needs the route "server", the card needs a needsHuman
// object, and even an empty one counts. With neither, the whole banner hides. Each case spells out
// both answers, so a change that ties one to the other fails in a named row.
TEST(ComputerNeedsYouBanner, ChipAndCardFollowTheStatus)
{
    struct Case {
        const char* name;
        const char* status;
        bool chip;
        bool card;
        QString chipText;
        bool copy;
    };
    // The common start of the chip's sentence. Each case adds its reason and the closing bracket,
    // so "stale" ends in "the connection status is out of date)".
    const QString off = QStringLiteral("Using server internet — home internet is off (");
    // Reasons are matched exactly: "stale" has its own words, while "Stale" falls back to "the
    // connection is unavailable", as a missing reason does. The copy button needs both the reason
    // needs_login and a link that is not empty, which is why a link beside "stale" leaves it
    // hidden.
    const QList<Case> cases{
        {"no status", nullptr, false, false, {}, false},
        {"home internet, nobody needed", R"({"ok": true, "state": "ready", "route": "home"})", false, false, {}, false},
        {"no route at all", R"({"ok": true, "state": "ready"})", false, false, {}, false},
        {"chip only, no reason", R"({"ok": true, "route": "server"})", true, false, off + "the connection is unavailable)", false},
        {"chip only, offline", R"({"ok": true, "route": "server", "homeReason": "sidecar_down"})", true, false,
         off + "the connection is offline)", false},
        {"chip only, no home computer", R"({"ok": true, "route": "server", "homeReason": "no_exit_node"})", true, false,
         off + "no home computer is available)", false},
        {"chip only, stale", R"({"ok": true, "route": "server", "homeReason": "stale"})", true, false,
         off + "the connection status is out of date)", false},
        {"chip only, an unknown reason", R"({"ok": true, "route": "server", "homeReason": "Stale"})", true, false,
         off + "the connection is unavailable)", false},
        {"sign-in without an exit node", R"({"ok": true, "route": "server", "homeReason": "needs_login"})", true, false,
         off + "a sign-in is needed)", false},
        {"sign-in without a link", R"({"ok": true, "route": "server", "homeReason": "needs_login", "exitNode": {"name": "mac", "healthy": false}})",
         true, false, off + "a sign-in is needed)", false},
        {"sign-in with an empty link",
         R"({"ok": true, "route": "server", "homeReason": "needs_login", "exitNode": {"healthy": false, "loginUrl": ""}})", true, false,
         off + "a sign-in is needed)", false},
        {"sign-in with a link",
         R"({"ok": true, "route": "server", "homeReason": "needs_login", "exitNode": {"healthy": false, "loginUrl": "https://login.example.com/a"}})",
         true, false, off + "a sign-in is needed)", true},
        {"a link but another reason",
         R"({"ok": true, "route": "server", "homeReason": "stale", "exitNode": {"healthy": false, "loginUrl": "https://login.example.com/a"}})", true,
         false, off + "the connection status is out of date)", false},
        {"card only, home route", R"({"ok": true, "state": "ready", "route": "home", "needsHuman": {"kind": "captcha"}})", false,
         true, {}, false},
        {"card only, no route", R"({"ok": true, "state": "ready", "needsHuman": {}})", false, true, {}, false},
        {"both", R"({"ok": true, "state": "ready", "route": "server", "needsHuman": {"kind": "sms_code"}})", true, true,
         off + "the connection is unavailable)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the stage, so it outlives the banner, which keeps using it until the
        // stage deletes its children.
        test::FakeClipboard clipboard;
        QWidget stage;
        stage.resize(900, 400);
        auto* banner = new ComputerNeedsYouBanner(&clipboard, &stage);
        const std::optional<ComputerStatus> status = needsYouStatus(c.status);
        banner->setInputs(status, std::nullopt, false);
        // isVisible() is false for a child of a hidden window, so the stage has to be shown before
        // the checks below mean anything.
        stage.show();
        // The stage has no layout, so the test gives the banner its width by hand.
        banner->fitWidth(stage.width());
        EXPECT_EQ(banner->isVisible(), c.chip || c.card) << "neither: the banner takes no room";
        EXPECT_EQ(banner->internetChip()->isVisible(), c.chip);
        EXPECT_EQ(banner->card()->isVisible(), c.card);
        EXPECT_EQ(banner->internetChip()->objectName(), "computer-internet-chip");
        EXPECT_EQ(banner->card()->objectName(), "computer-needs-you-banner");
        if (c.chip) {
            EXPECT_EQ(banner->chipText()->text(), c.chipText);
            EXPECT_EQ(banner->recheckButton()->text(), "Try home internet again");
            EXPECT_EQ(banner->copyButton()->isVisible(), c.copy);
        }
        if (c.card) {
            // Compared with the shared label function rather than fixed text, which ties the
            // banner to that function. The next test spells out one sentence in full.
            EXPECT_EQ(banner->sentence()->text(), ComputerLabels::needsYouWords(status, *MachineRegistrySnapshot::current()));
            EXPECT_EQ(banner->actButton()->objectName(), "computer-needs-you-button");
            EXPECT_EQ(banner->actButton()->text(), "Take control");
            // The card has to start below the chip's last pixel row. Without a chip the bound is
            // 0, so even a lone card keeps some space above it.
            EXPECT_GT(banner->card()->y(), c.chip ? banner->internetChip()->geometry().bottom() : 0) << "the chip comes first";
        }
        if (!c.copy) continue;
        QTest::mouseClick(banner->copyButton(), Qt::LeftButton);
        EXPECT_EQ(clipboard.contents, "https://login.example.com/a");
        EXPECT_EQ(banner->copyButton()->text(), "Copied");
        // A later status keeps "Copied" while the chip stays.
        banner->setInputs(status, std::nullopt, false);
        // Setting the same status again must not reset the label, because a repeated status would
        // otherwise wipe the confirmation soon after the press.
        EXPECT_EQ(banner->copyButton()->text(), "Copied");
    }
}

// One banner goes through busy, idle and a third status in turn, so the test also shows that
// setInputs undoes what the call before it left behind.
TEST(ComputerNeedsYouBanner, TheButtonActsUnlessBusyAndTheChipAsksForAnotherTry)
{
    const std::optional<ComputerStatus> status = needsYouStatus(
        R"({"ok": true, "state": "ready", "controller": "agent", "route": "server",
            "agent": {"cli": "codex", "title": "Fix checkout"},
            "needsHuman": {"kind": "payment", "note": "Confirm the order on shop.example.com please"}})");
    test::FakeClipboard clipboard;
    ComputerNeedsYouBanner banner(&clipboard);
    QList<QString> modes;
    int rechecks = 0;
    QObject::connect(&banner, &ComputerNeedsYouBanner::acted,
                     [&](const QString& mode, const std::optional<ComputerAgent>&) { modes.append(mode); });
    QObject::connect(&banner, &ComputerNeedsYouBanner::recheckPressed, [&] { ++rechecks; });
    // The last argument is the busy flag. It is true here and false in the later calls.
    banner.setInputs(status, std::nullopt, true);
    banner.resize(900, 200);
    banner.show();
    // The sentence is put together from three places in the status: the agent's title, the kind
    // "payment" turned into "a payment", and the host, which appears only inside the note.
    EXPECT_EQ(banner.sentence()->text(), "Fix checkout needs you: a payment on shop.example.com. Take control, then Give back.");
    EXPECT_TRUE(banner.note()->isVisible());
    EXPECT_EQ(banner.note()->text(), "Confirm the order on shop.example.com please");
    // The pointer is kept and read again after the next setInputs, so the banner has to change the
    // opacity of this one effect. Installing a new effect would delete it, as a widget owns its
    // graphics effect.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(banner.actButton()->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.55);
    QTest::mouseClick(banner.actButton(), Qt::LeftButton);
    // click() reaches the button without a mouse event, so the busy rule has to hold in the
    // button's handling and not only for the mouse.
    banner.actButton()->click();
    EXPECT_TRUE(modes.isEmpty()) << "busy: presses are ignored";

    banner.setInputs(status, std::nullopt, false);
    EXPECT_DOUBLE_EQ(dim->opacity(), 1.0);
    QTest::mouseClick(banner.actButton(), Qt::LeftButton);
    // Exactly one entry: the two presses made while busy were dropped, not kept for later.
    EXPECT_EQ(modes, QList<QString>{"human"});
    QTest::mouseClick(banner.recheckButton(), Qt::LeftButton);
    EXPECT_EQ(rechecks, 1);

    // A one-word note is no sentence: no note line.
    banner.setInputs(needsYouStatus(R"({"ok": true, "needsHuman": {"kind": "captcha", "note": "shop.example.com"}})"), std::nullopt,
                     false);
    EXPECT_FALSE(banner.note()->isVisible());
}

// Lays the same banner out at 1000 and then at 420 pixels. The wide pass also checks which points
// the banner takes from the picture below it, and the narrow pass checks that the button moves
// below the sentence without being cut off.
TEST(ComputerNeedsYouBanner, ANarrowStageMovesTheButtonUnderTheWords)
{
    // This status turns on every part at once: needs_login with a link gives the chip its copy
    // button, and needsHuman with a full sentence gives the card its note line.
    const std::optional<ComputerStatus> status = needsYouStatus(
        R"({"ok": true, "state": "ready", "controller": "agent", "route": "server", "homeReason": "needs_login",
            "agent": {"cli": "codex", "title": "Release checklist"},
            "exitNode": {"name": "studio-mac", "healthy": false, "loginUrl": "https://login.example.com/connect"},
            "needsHuman": {"kind": "captcha", "note": "The status page asks for a CAPTCHA on status.example.com first.", "count": 1}})");
    test::FakeClipboard clipboard;
    QWidget stage;
    stage.setObjectName(QStringLiteral("computer-stage"));
    // The Window colour is painted only with this flag on, so the saved picture has black behind
    // the banner as set below.
    stage.setAutoFillBackground(true);
    QPalette black = stage.palette();
    black.setColor(QPalette::Window, Qt::black);
    stage.setPalette(black);
    auto* banner = new ComputerNeedsYouBanner(&clipboard, &stage);
    banner->setInputs(status, std::nullopt, false);
    stage.resize(1000, 220);
    stage.show();
    banner->fitWidth(1000);
    EXPECT_FALSE(banner->isStacked());
    const QRect button = banner->actButton()->geometry();
    // mapTo turns the sentence's corner into card coordinates, the ones the button's geometry is
    // compared in. A button under the words would start far less than 200 pixels to the right of
    // them.
    EXPECT_GT(button.left(), banner->sentence()->mapTo(banner->card(), QPoint(0, 0)).x() + 200) << "beside the words";
    needsYouScreen(&stage, QStringLiteral("computer-needs-you"));
    // The margins leave the picture below clickable; the chip and the card take their clicks.
    EXPECT_EQ(stage.childAt(QPoint(4, 4)), nullptr);
    // This point lies between two children of the banner, so it is inside the banner itself. A
    // null answer means that the banner lets the point through, not that it ends higher up.
    EXPECT_EQ(stage.childAt(QPoint(500, banner->internetChip()->geometry().bottom() + 2)), nullptr) << "the gap between chip and card";
    // childAt returns the deepest widget at the point, which may be a label inside the card, so
    // the check asks for ancestry and not for the card itself.
    EXPECT_TRUE(banner->isAncestorOf(stage.childAt(banner->card()->geometry().center())));
    EXPECT_TRUE(banner->isAncestorOf(stage.childAt(banner->internetChip()->geometry().center())));

    banner->fitWidth(420);
    QApplication::processEvents();
    EXPECT_TRUE(banner->isStacked());
    const QRect words = QRect(banner->sentence()->mapTo(banner->card(), QPoint(0, 0)), banner->sentence()->size());
    const QRect under = banner->actButton()->geometry();
    EXPECT_GE(under.top(), words.bottom()) << "under the words";
    // QRect::right() is left + width - 1, hence the extra 1. The 10 is the space kept between the
    // button and the card's edge.
    EXPECT_EQ(under.right(), banner->card()->width() - 10 - 1) << "at the trailing edge";
    // Stacking needs more height than one row, and the banner has to have taken it already, or its
    // lower part would be cut off.
    EXPECT_GE(banner->height(), banner->heightForWidth(420));
}

// Both chips are refilled through the show functions instead of being rebuilt, so each step also
// checks that the colour or shimmer of the step before is replaced.
TEST(ComputerStatusChips, TheExitChipsNoteOpensAndAWorkingAgentShimmers)
{
    ComputerChip exit;
    ComputerStatusChips::showExit(exit, needsYouStatus(R"({"ok": true, "exitNode": {"name": "workstation", "healthy": false}})"));
    exit.show();
    EXPECT_EQ(exit.text(), "Not using home internet");
    // The palette colours are resolved against a widget, so a bare one supplies the expected
    // values for the comparisons.
    QWidget probe;
    EXPECT_EQ(exit.ink(), RedesignPalette::muted.resolve(&probe));
    ASSERT_TRUE(exit.infoButton());
    EXPECT_EQ(exit.infoButton()->accessibleName(), "What the home internet badge means");
    QTest::mouseClick(exit.infoButton(), Qt::LeftButton);
    ASSERT_TRUE(exit.notePopover());
    EXPECT_TRUE(exit.notePopover()->isVisible());
    auto* note = exit.notePopover()->findChild<QLabel*>(QStringLiteral("computer-exit-note-text"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), ComputerLabels::exitNote());
    EXPECT_LE(exit.notePopover()->width(), ComputerChip::noteWidth + 2);
    exit.notePopover()->close();

    ComputerStatusChips::showExit(exit, needsYouStatus(R"({"ok": true, "exitNode": {"name": "workstation", "healthy": true}})"));
    // The same node, now healthy, changes the ink from muted to text2 on the chip that is already
    // there.
    EXPECT_EQ(exit.ink(), RedesignPalette::text2.resolve(&probe));

    ComputerChip status;
    ComputerStatusChips::showStatus(status, std::nullopt);
    EXPECT_EQ(status.text(), "Checking…");
    // No status yet is not the same as work in progress: "Checking…" stands still, and the shimmer
    // starts only once an agent controls a ready computer.
    EXPECT_FALSE(status.shimmers());
    ComputerStatusChips::showStatus(status, needsYouStatus(R"({"ok": true, "state": "ready", "controller": "agent",
                                                              "agent": {"title": "Fix tests"}})"));
    EXPECT_TRUE(status.shimmers()) << status.text().toStdString();
    ComputerStatusChips::showStatus(status, needsYouStatus(R"({"ok": true, "state": "ready", "controller": "human"})"));
    // Only the controller matters here: the state is still "ready", but a person at the controls
    // stops the shimmer.
    EXPECT_FALSE(status.shimmers());
}

// The table tests the arithmetic alone, with every chip 28 high and a gap of 8. The second half
// runs the same rules through real chips, whose widths depend on the font.
TEST(ComputerChipFlow, RowsFitWrapAndAWideChipStaysAlone)
{
    // width is the room available, widths are the chips in order, origins their top left corners,
    // and size the area they use, which may be wider than the room.
    struct Case {
        const char* name;
        double width;
        QList<double> widths;
        QList<QPointF> origins;
        QSizeF size;
    };
    // Infinity stands for no limit, so nothing wraps: 100 + 8 puts the second chip at 108, 108 +
    // 120 + 8 the third at 236, and 236 + 90 gives the width 326.
    const double inf = std::numeric_limits<double>::infinity();
    // The limit is inclusive: 100 + 8 + 120 is 228, so 228 holds both chips and 227 sends the
    // second to y = 28 + 8 = 36, for a height of 36 + 28 = 64. A chip wider than the limit is
    // neither shrunk nor dropped, so 200 in a room of 150 makes the reported width 200.
    const QList<Case> cases{
        {"no chips", 300, {}, {}, {0, 0}},
        {"no width: one row", inf, {100, 120, 90}, {{0, 0}, {108, 0}, {236, 0}}, {326, 28}},
        {"exactly at the limit stays", 228, {100, 120}, {{0, 0}, {108, 0}}, {228, 28}},
        {"a point short wraps", 227, {100, 120}, {{0, 0}, {0, 36}}, {120, 64}},
        {"a wide first chip stays alone", 150, {200, 60}, {{0, 0}, {0, 36}}, {200, 64}},
        {"a wide chip after a narrow one", 150, {60, 200, 40}, {{0, 0}, {0, 36}, {0, 72}}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QSizeF> sizes;
        for (double w : c.widths) sizes.append(QSizeF(w, 28));
        const RailFlowLayout::Arrangement a = RailFlowLayout::arrange(c.width, sizes, 8);
        EXPECT_EQ(a.origins, c.origins);
        EXPECT_EQ(a.size, c.size);
    }

    // With the chips themselves: a status chip wider than the row keeps its width on its own row.
    QWidget row;
    auto* flow = new RailFlowLayout(8, &row);
    // A layout starts with the style's margins, which would shift the exact positions checked
    // below.
    flow->setContentsMargins(0, 0, 0, 0);
    auto* status = new ComputerChip(&row);
    auto* exit = new ComputerChip(&row);
    ComputerStatusChips::showStatus(*status, needsYouStatus(R"({"ok": true, "state": "ready", "controller": "agent",
        "agent": {"title": "Reconcile every invoice of the last quarter against the bank"}})"));
    ComputerStatusChips::showExit(*exit, std::nullopt);
    flow->addWidget(status);
    flow->addWidget(exit);
    // A precondition of the checks that follow: if the chip fitted into 300, they would say
    // nothing about a chip that is too wide.
    ASSERT_GT(status->sizeHint().width(), 300);
    // Calling setGeometry places the chips at once, so the row never has to be shown.
    flow->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(status->geometry(), QRect(QPoint(0, 0), status->sizeHint()));
    // 28 for the first row and 8 for the gap. The next line adds the second row of 28 and gets 64.
    EXPECT_EQ(exit->pos(), QPoint(0, 36));
    EXPECT_EQ(flow->heightForWidth(300), 64);
    // This width is the exact sum of both chips and the gap, so it repeats the inclusive limit
    // with real widgets. One pixel less would wrap.
    flow->setGeometry(QRect(0, 0, status->sizeHint().width() + 8 + exit->sizeHint().width(), 200));
    EXPECT_EQ(exit->pos(), QPoint(status->sizeHint().width() + 8, 0));
}

// A long status must make the bar taller, never wider. The bar is narrowed first and then widened,
// so the way back to one line is covered too.
TEST(ComputerTopBar, OnTheSecondLineLongWordsWrapAndTheChipGrowsTaller)
{
    ComputerTopBar bar;
    bar.setInputs(needsYouStatus(R"({"ok": true, "state": "ready", "controller": "agent",
                                     "agent": {"title": "Reconcile every invoice of the last quarter against the bank"}})"),
                  QStringLiteral("Computer 1"), std::nullopt);
    bar.resize(360, 120);
    bar.show();
    // The wrapped text needs more height than the first guess of 120 may give, so the height is
    // asked for at this very width before the layout is measured.
    bar.resize(360, std::max(bar.sizeHint().height(), bar.heightForWidth(360)));
    QApplication::processEvents();
    ASSERT_TRUE(bar.isCompact());
    EXPECT_EQ(bar.width(), 360) << "the bar does not grow for a long status";
    EXPECT_TRUE(bar.statusChip()->isWrapped());
    // The wrapped chip fills the row, which leaves 28 of the bar's 360 pixels outside it.
    EXPECT_EQ(bar.statusChip()->width(), 360 - 28);
    EXPECT_GT(bar.statusChip()->height(), ComputerChip::chipHeight);
    EXPECT_FALSE(bar.exitChip()->isWrapped());
    // The second chip sits below the grown height of the first plus the gap of 8, so it must not
    // rely on a fixed row of 28.
    EXPECT_EQ(bar.exitChip()->y(), bar.statusChip()->height() + 8);
    // bottom() is the last pixel inside the chip, so the row has to be at least one more than that
    // to hold it.
    EXPECT_GE(bar.chipRow()->height(), bar.exitChip()->geometry().bottom() + 1);
    needsYouScreen(&bar, QStringLiteral("computer-top-bar-compact"));

    // Wide again: one line, however long.
    bar.resize(900, 60);
    QApplication::processEvents();
    // Going wide has to undo the wrapping on the same chip, or it would keep the tall shape it had
    // on the second line.
    EXPECT_FALSE(bar.isCompact());
    EXPECT_FALSE(bar.statusChip()->isWrapped());
    EXPECT_EQ(bar.statusChip()->height(), ComputerChip::chipHeight);
}

// Gives each test a server with the demo's answers and a clock that it moves by hand. The rows are
// locals in the test bodies, so they are gone before the session and the clock that they point to.
class ComputerTitleRowTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    ComputerClient client()
    {
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        return ComputerClient(api, &session);
    }
    // Counts requests as the server saw them, scripted failures included, so an extra or missing
    // read shows up even when the label looks right.
    int reads() { return server().hitCount(QStringLiteral("/api/home/computer/status")); }
    // Replaces the demo's answer for one read, and the read after it is normal again. Status and
    // body are set apart, so a 200 can carry a body that does not parse into a status.
    void failNext(int status, const QByteArray& body)
    {
        homesim::SimResponse fault;
        fault.status = status;
        fault.body = body;
        server().script("GET", QStringLiteral("/api/home/computer/status"), fault);
    }

    URLSession session;
    ManualClock clock;
};

// Four reads run in turn: bad, good, bad, good. A failure with no earlier answer has nothing to
// show and says so, while a later one keeps the old label and speaks only through the tooltip.
TEST_F(ComputerTitleRowTest, AFirstFailureSaysSoAndALaterOneKeepsTheLastAnswer)
{
    // A wrongly shaped answer is a failed read like any other.
    failNext(200, R"({"ok": true, "computers": "three"})");
    // The failure is scripted before the row exists, because showing the row starts the first
    // read.
    ComputerTitleRow row(client(), &clock);
    EXPECT_EQ(row.shown().text, "Checking…");
    EXPECT_EQ(row.shown().dot, SessionActivity::Tint::grey);
    EXPECT_EQ(row.statusPart()->objectName(), "computer-title-status");
    row.resize(396, 44);
    row.show();
    ASSERT_TRUE(test::waitUntil([&] { return row.failed(); }));
    EXPECT_EQ(row.shown().text, "Couldn't check");
    // unchecked marks a failure with no answer to fall back on. After the second failure it is
    // false, since "Needs you" is still known.
    EXPECT_TRUE(row.shown().unchecked);
    EXPECT_EQ(row.shown().dot, SessionActivity::Tint::amber);
    EXPECT_EQ(row.statusPart()->toolTip(), "The last status check failed. Showing the last answer.");
    EXPECT_EQ(reads(), 1);

    // 5 s after the read ended, the next one: the demo's first computer needs a person.
    clock.advance(4999);
    // The manual clock does not carry network traffic. This short real wait gives a request sent
    // too early the time to reach the server and be counted.
    QTest::qWait(20);
    EXPECT_EQ(reads(), 1) << "not before 5 s";
    // 4999 + 1 makes exactly 5000, the first moment at which the next read may start.
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !row.failed(); }));
    EXPECT_EQ(row.shown().text, "Needs you");
    EXPECT_EQ(row.shown().tone, ComputerTone::waiting);
    EXPECT_EQ(row.shown().dot, SessionActivity::Tint::amber);
    EXPECT_TRUE(row.statusPart()->toolTip().isEmpty());
    needsYouScreen(&row, QStringLiteral("computer-title-row"));

    failNext(502, R"({"ok": false, "error": "busy"})");
    // The fault is scripted before the clock moves, since this step is what sends the request.
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return row.failed(); }));
    EXPECT_EQ(row.shown().text, "Needs you") << "the last label stays";
    EXPECT_FALSE(row.shown().unchecked);
    EXPECT_EQ(row.statusPart()->toolTip(), ComputerTitleRow::failedHelp());
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return !row.failed(); }));
    EXPECT_TRUE(row.statusPart()->toolTip().isEmpty());
    // One read on showing the row and one after each of the three full intervals.
    EXPECT_EQ(reads(), 4);
}

// Being visible is what drives the loop: show() starts it with a read at once, hide() ends it, and
// a click does neither.
TEST_F(ComputerTitleRowTest, AHiddenRowReadsNothingAndAShownOneReadsAtOnce)
{
    ComputerTitleRow row(client(), &clock);
    int opened = 0;
    QObject::connect(&row, &QAbstractButton::clicked, [&] { ++opened; });
    EXPECT_EQ(reads(), 0) << "nothing before it is shown";
    row.resize(396, 44);
    row.show();
    ASSERT_TRUE(test::waitUntil([&] { return row.status().has_value(); }));
    EXPECT_EQ(reads(), 1);
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(row.isReading()) << "pressing it leaves the loop running";
    row.hide();
    EXPECT_FALSE(row.isReading());
    // Four intervals pass, 20 s on the manual clock, so a loop that was still running would have
    // asked again.
    for (int i = 0; i < 4; ++i) clock.advance(5000);
    QTest::qWait(50);
    EXPECT_EQ(reads(), 1) << "no request while hidden";
    row.show();
    // The clock is not advanced after show(), so this second read can only come from the row being
    // shown.
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 2; }));
    EXPECT_EQ(row.shown().text, "Needs you");
}

// summary works from a status and a failed flag alone, so the words, tone and dot can be checked
// without a row, a server or a clock.
TEST(ComputerTitleRowSummary, ShimmerOnlyWhileTheReadsSucceed)
{
    const std::optional<ComputerStatus> working = needsYouStatus(
        R"({"ok": true, "limit": 3, "computers": [{"slot": 1, "state": "ready", "controller": "agent", "agent": {"title": "Fix tests"}},
                                                  {"slot": 2, "state": "off"}]})");
    const ComputerTitleRow::Summary good = ComputerTitleRow::summary(working, false);
    // The 3 is the status's limit and not the length of its list, which has two entries. Slot 2 is
    // off, so only slot 1 counts as in use.
    EXPECT_EQ(good.text, "1 of 3 in use");
    EXPECT_EQ(good.tone, ComputerTone::working);
    EXPECT_EQ(good.dot, SessionActivity::Tint::blue);
    EXPECT_TRUE(good.shimmer);
    // The same status with the failed flag keeps its text but turns the dot from blue to amber and
    // stops the shimmer, so old news does not look live.
    const ComputerTitleRow::Summary stale = ComputerTitleRow::summary(working, true);
    EXPECT_EQ(stale.text, "1 of 3 in use");
    EXPECT_FALSE(stale.shimmer);
    EXPECT_EQ(stale.dot, SessionActivity::Tint::amber);
    EXPECT_EQ(stale.help, ComputerTitleRow::failedHelp());
    const ComputerTitleRow::Summary ready =
        ComputerTitleRow::summary(needsYouStatus(R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}]})"), false);
    // A ready computer without a controller is not in use, so the count gives way to a plain word.
    EXPECT_EQ(ready.text, "Ready");
    EXPECT_EQ(ready.dot, SessionActivity::Tint::green);
}

} // namespace tolvane
