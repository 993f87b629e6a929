/*
 * Checks session rail rows at three levels: the compact painter that places and draws the text
 * parts, the row layout that puts logo, menu and badge around them, and the delegate that caches
 * those layouts for a list view. Tests build a row, lay it out for a width at the fixed time kNow
 * and look parts up by id or kind; a few also render to an image and sample pixels. Delegates are
 * given kNow through state() before their first layout. Snapshots are written beside the test
 * program and compared with nothing.
 */
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/CompactSessionRailRowPainter.h"
#include "TolvaneKit/components/rail/LiveActivityDot.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/components/rail/ResumeBadge.h"
#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"
#include "TolvaneKit/components/rail/SessionRailRowLayout.h"
#include "TolvaneKit/components/rail/SessionRowGlowPainter.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using Painter = CompactSessionRailRowPainter;

namespace {

// A fixed time in UTC keeps layouts independent of the machine's clock and time zone.
const QDateTime kNow(QDate(2025, 3, 2), QTime(8, 0), QTimeZone::utc());

// Fills nearly every part a row can show at once, with a title and machine name long enough to
// compete for room at small widths. Tests copy it and change single fields, so a change here
// shifts many expectations below.
CompactSessionRailRow busyRow()
{
    CompactSessionRailRow row;
    row.title = QStringLiteral("Migrate the billing tables to the new schema");
    row.detail = QStringLiteral("Claude Code");
    row.modelLabel = QStringLiteral("opus");
    row.relativeTime = QStringLiteral("12 min.");
    row.isLive = true;
    row.activity = SessionActivity{SessionActivity::State::working, {}, {}, {}};
    row.machineName = QStringLiteral("Workstation under the desk");
    row.machineIdentity = QStringLiteral("workstation");
    SessionResumeOnRestart resume;
    resume.enabled = true;
    resume.state = ResumeOnRestartState::ok;
    row.resumeOnRestart = resume;
    row.continuity = ContinuitySessionState::make(ContinuitySessionState::Kind::updatePending);
    SessionHandoffRowRef ref;
    ref.cli = QStringLiteral("codex");
    ref.id = QStringLiteral("older");
    // The tags are deliberate: the popover test expects them to appear literally on a button.
    ref.title = QStringLiteral("Older <i>attempt</i>");
    row.handoff = SessionHandoffAnnotation{ref, {}};
    row.canOpenHandoffRef = true;
    row.isAttached = true;
    return row;
}

// The results of mkpath and save are not looked at, so a directory that cannot be written fails no
// test.
void saveSnapshot(const QImage& image, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Lays out and paints with the same row and width, as paint relies on the layout it is handed.
// Fractions of the height are cut off for the image size.
QImage render(const CompactSessionRailRow& row, double width, ColorScheme scheme, Painter::Motion motion = {})
{
    const auto layout = Painter::layout(row, width, kNow);
    QImage image(QSize(int(width), int(layout.height)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is painted over it.
    image.fill(RedesignPalette::background.resolve(scheme));
    QPainter painter(&image);
    Painter::paint(painter, {0, 0}, row, layout, scheme, motion);
    return image;
}

} // namespace

// Narrow rows give way in a fixed order: the detail first, then the machine;
// the marks, the status word and the time keep their size.
TEST(CompactSessionRailRowPainterTest, NarrowWidthsGiveWayInOrder)
{
    const CompactSessionRailRow row = busyRow();
    const auto wide = Painter::layout(row, 600, kNow);
    const QStringList fixedParts{"rail-activity-working", "rail-resume-badge", "rail-update-pending", "handoff-mark",
                                 "rail-attached", "rail-relative-time", "rail-status-dot"};
    // Larger than any real width, so the first pass through the loop meets both comparisons.
    double lastMachine = 1e9;
    double lastDetail = 1e9;
    bool detailGoneBeforeMachineShrank = false;
    // Goes from wide to narrow; the checks that no part grows again depend on this order.
    for (double width : {600.0, 420.0, 330.0, 290.0, 250.0}) {
        SCOPED_TRACE(width);
        const auto narrow = Painter::layout(row, width, kNow);
        for (const QString& id : fixedParts) {
            ASSERT_TRUE(narrow.find(id)) << id.toStdString();
            EXPECT_EQ(narrow.find(id)->rect.size(), wide.find(id)->rect.size()) << id.toStdString();
        }
        const double machine = narrow.find("rail-machine")->rect.width();
        const double detail = narrow.find("rail-detail")->rect.width();
        EXPECT_LE(machine, lastMachine);
        EXPECT_LE(detail, lastDetail);
        // Once the machine is narrower than at 600, the detail must already be at zero. The flag
        // records that this happened at least once, since otherwise the loop could pass without
        // testing the order.
        if (machine < wide.find("rail-machine")->rect.width()) {
            EXPECT_EQ(detail, 0) << "the machine gives way only after the detail is gone";
            detailGoneBeforeMachineShrank = true;
        }
        const QRectF marks = narrow.find("rail-attached")->rect;
        // Half a pixel is allowed for fractional text widths.
        EXPECT_LE(marks.right(), width + 0.5) << "the marks stay inside the row";
        EXPECT_LE(narrow.find("rail-relative-time")->rect.right(), width + 0.5);
        // Looks past machine icons to the next part after each separator and requires it to have
        // some width. The ASSERT also rules out a separator as the last piece.
        for (qsizetype i = 0; i < narrow.pieces.size(); ++i) {
            if (narrow.pieces.at(i).kind != Painter::Kind::separator) continue;
            qsizetype next = i + 1;
            while (next < narrow.pieces.size() && narrow.pieces.at(next).kind == Painter::Kind::machineIcon) ++next;
            ASSERT_LT(next, narrow.pieces.size());
            EXPECT_GT(narrow.pieces.at(next).rect.width(), 0) << "no separator before a part that gave way";
        }
        lastMachine = machine;
        lastDetail = detail;
        saveSnapshot(render(row, width, ColorScheme::light), QStringLiteral("rail-row-width-%1").arg(int(width)));
    }
    EXPECT_TRUE(detailGoneBeforeMachineShrank);
    EXPECT_LT(Painter::layout(row, 250, kNow).find("rail-session-title")->rect.width(), wide.find("rail-session-title")->rect.width());
}

TEST(CompactSessionRailRowPainterTest, StatusPartsAndDotsPerState)
{
    CompactSessionRailRow saved;
    saved.title = QStringLiteral("Saved");
    saved.detail = QStringLiteral("Codex");
    auto layout = Painter::layout(saved, 320, kNow);
    EXPECT_TRUE(layout.find("rail-status-dot-saved"));
    EXPECT_FALSE(layout.find(Painter::Kind::statusWord));
    EXPECT_FALSE(layout.find(Painter::Kind::separator)) << "neither machine nor status: the detail alone";
    // This row has no relative time set, and a dash takes its place.
    EXPECT_EQ(layout.find("rail-relative-time")->text, QStringLiteral("—"));

    CompactSessionRailRow checking = saved;
    // Live but without an activity: the status word falls back to the unknown state.
    checking.isLive = true;
    layout = Painter::layout(checking, 320, kNow);
    ASSERT_TRUE(layout.find("rail-activity-unknown"));
    EXPECT_EQ(layout.find("rail-activity-unknown")->text, QStringLiteral("Checking…"));

    CompactSessionRailRow restarting = busyRow();
    // The restart takes over the status word from the working activity. It gets no line of its
    // own, unlike the failed restart in the next test.
    restarting.restartStatus = SessionRestartStatus{QStringLiteral("restarting"), QStringLiteral("t"), std::nullopt};
    layout = Painter::layout(restarting, 400, kNow);
    EXPECT_TRUE(layout.find("rail-activity-restarting"));
    EXPECT_FALSE(layout.find("rail-activity-working"));
    EXPECT_FALSE(layout.find("rail-session-restart-state"));

    // The dimmed row is drawn at 0.55: its title pixels are lighter than the undimmed row's.
    const QImage dim = render(restarting, 400, ColorScheme::light);
    // The same row without the restart status, so that the two images share the title and differ
    // in the dimming.
    CompactSessionRailRow plain = restarting;
    plain.restartStatus.reset();
    const QImage full = render(plain, 400, ColorScheme::light);
    // Finds the darkest grey in the top left 100 by 28 pixels. Text is the dark part on a light
    // background, so dimming raises this minimum: black at 0.55 over white would come out near 115
    // instead of 0.
    const auto darkest = [](const QImage& image) {
        int best = 255;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 100; ++x) best = std::min(best, qGray(image.pixel(x, y)));
        return best;
    };
    EXPECT_GT(darkest(dim), darkest(full) + 20);
}

TEST(CompactSessionRailRowPainterTest, ResumeItOnlyWithAFailedStatusAndACallback)
{
    CompactSessionRailRow row;
    row.title = QStringLiteral("Rebuild the index");
    row.detail = QStringLiteral("Codex");
    row.restartStatus = SessionRestartStatus{QStringLiteral("failed"), QStringLiteral("t"), QStringLiteral("no answer")};
    // The failed status alone is not enough; the button appears after canResumeRestart is set as
    // well.
    EXPECT_FALSE(Painter::layout(row, 360, kNow).find("rail-resume-it"));
    row.canResumeRestart = true;
    const auto layout = Painter::layout(row, 360, kNow);
    const auto* button = layout.find("rail-resume-it");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text, "Resume it");
    // Compares addresses, so hitTest has to return the piece inside this very layout and not a
    // copy.
    EXPECT_EQ(Painter::hitTest(layout, button->rect.center()), button);
    EXPECT_TRUE(layout.find("rail-session-restart-state"));
    saveSnapshot(render(row, 360, ColorScheme::dark), QStringLiteral("rail-row-restart-failed-dark"));

    // The callback flag is still set here, which shows that the button depends on the state too.
    row.restartStatus->state = QStringLiteral("still_starting");
    EXPECT_FALSE(Painter::layout(row, 360, kNow).find("rail-resume-it"));
}

TEST(CompactSessionRailRowPainterTest, RestartNowAndFeedbackAreNotRepeated)
{
    CompactSessionRailRow row = busyRow();
    row.canRestartNow = true;
    // While the restart button is there it carries the feedback as its text, and the separate
    // feedback line is left out. Without the button the feedback gets that line.
    row.restartFeedback = QStringLiteral("Restarting…");
    auto layout = Painter::layout(row, 400, kNow);
    ASSERT_TRUE(layout.find("rail-restart-now"));
    EXPECT_EQ(layout.find("rail-restart-now")->text, QStringLiteral("Restarting…"));
    EXPECT_FALSE(layout.find("rail-restart-feedback"));
    row.canRestartNow = false;
    layout = Painter::layout(row, 400, kNow);
    EXPECT_FALSE(layout.find("rail-restart-now"));
    EXPECT_TRUE(layout.find("rail-restart-feedback"));
}

TEST(CompactSessionRailRowPainterTest, DotLooksAndTheCalmPulseStopsWhenInactive)
{
    using Look = LiveActivityDot::Look;
    EXPECT_EQ(LiveActivityDot::look(false, true, false), Look::steady);
    // The third argument holds the calm pulse still but leaves the working look alone, as the last
    // of these four checks shows.
    EXPECT_EQ(LiveActivityDot::look(true, true, true), Look::steady);
    EXPECT_EQ(LiveActivityDot::look(true, true, false), Look::calmPulse);
    EXPECT_EQ(LiveActivityDot::look(true, false, true), Look::working);
    EXPECT_FALSE(LiveActivityDot::moves(Look::calmPulse, false));
    EXPECT_TRUE(LiveActivityDot::moves(Look::calmPulse, true));
    // The same moment, 2800, gives full opacity when inactive and the lowest value, 0.35, when
    // active.
    EXPECT_DOUBLE_EQ(LiveActivityDot::calmOpacity(Look::calmPulse, false, 2800), 1.0);
    EXPECT_NEAR(LiveActivityDot::calmOpacity(Look::calmPulse, true, 2800), 0.35, 1e-9);

    // Drawn: at the low point of the pulse the dot is fainter while active, full while inactive.
    const auto alphaAt = [](bool active) {
        QImage image(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LiveActivityDot::paint(painter, QRectF(0, 0, 20, 20), Qt::blue, Look::calmPulse, active, ColorScheme::light, 2800);
        // Finishes the drawing before the pixel is read.
        painter.end();
        return qAlpha(image.pixel(10, 10));
    };
    // At opacity 0.35 the centre has an alpha of about 89 out of 255, well below the limit of 120.
    EXPECT_LT(alphaAt(true), 120);
    EXPECT_EQ(alphaAt(false), 255);

    CompactSessionRailRow helpers;
    helpers.title = QStringLiteral("Coordinate");
    helpers.isLive = true;
    helpers.activity = SessionActivity{SessionActivity::State::waiting_on_helpers, {}, {}, 2};
    const auto layout = Painter::layout(helpers, 360, kNow);
    // The two checks after this one each flip a single flag, and either flip is enough to stop the
    // motion.
    EXPECT_EQ(Painter::movingRects(helpers, layout, {0, true, false}).size(), 1) << "only the dot moves; the word is plain";
    EXPECT_TRUE(Painter::movingRects(helpers, layout, {0, false, false}).isEmpty());
    EXPECT_TRUE(Painter::movingRects(helpers, layout, {0, true, true}).isEmpty()) << "reduce motion holds the calm dot";
}

TEST(StatusDotAndBadgeTest, StatusDotAndResumeBadgeLooks)
{
    // A dot made from an activity takes its pulse and tint from the state. One made from a tint
    // and a size, as below, does not pulse even in the same blue.
    const SessionStatusDot helpers(SessionActivity{SessionActivity::State::waiting_on_helpers, {}, {}, {}});
    EXPECT_TRUE(helpers.pulses);
    EXPECT_EQ(helpers.tint, SessionActivity::Tint::blue);
    const SessionStatusDot blue(SessionActivity::Tint::blue, 12);
    EXPECT_FALSE(blue.pulses);
    // The dot keeps its own size of 12 inside the larger 20 by 20 area.
    EXPECT_EQ(blue.frame(QRectF(0, 0, 20, 20)).size(), QSizeF(12, 12));
    for (auto [state, tint] : {std::pair{SessionActivity::State::unknown, SessionActivity::Tint::green},
                               std::pair{SessionActivity::State::locked, SessionActivity::Tint::yellow},
                               std::pair{SessionActivity::State::failed, SessionActivity::Tint::red},
                               std::pair{SessionActivity::State::disconnected, SessionActivity::Tint::red}}) {
        const SessionStatusDot dot(SessionActivity{state, {}, {}, {}});
        EXPECT_FALSE(dot.pulses);
        EXPECT_EQ(dot.tint, tint);
    }

    SessionResumeOnRestart record;
    // A record that was never enabled shows no badge, and its zero width means it claims no space
    // in the row.
    EXPECT_FALSE(ResumeBadge{record}.isShown());
    EXPECT_EQ(ResumeBadge{record}.width(), 0);
    record.enabled = true;
    record.state = ResumeOnRestartState::paused;
    EXPECT_EQ(ResumeBadge{record}.opacity(), 0.5);
    EXPECT_FALSE(ResumeBadge{record}.isFailed());
    record.state = ResumeOnRestartState::resumeFailed;
    EXPECT_EQ(ResumeBadge{record}.opacity(), 1.0);
    EXPECT_TRUE(ResumeBadge{record}.isFailed());
    record.state = ResumeOnRestartState::resuming;
    EXPECT_EQ(ResumeBadge{record}.help(), *record.badgeText());
    // Enabled but without a state: the badge is drawn in full, as only paused is expected to halve
    // it here.
    record.state.reset();
    EXPECT_EQ(ResumeBadge{record}.opacity(), 1.0);
}

TEST(RowLayoutTest, LogoMenuAndPinBadgeFollowTheNarrowVerdict)
{
    CompactSessionRailRow row = busyRow();
    row.isPinned = true;
    // The rectangle supplies position and width; its height of 0 is ignored because the layout
    // works out its own. Whether the row counts as narrow is passed in by the caller.
    const auto wide = SessionRailRowLayout::layout(row, QRectF(0, 0, 400, 0), false, kNow);
    const auto narrow = SessionRailRowLayout::layout(row, QRectF(0, 0, 379.5, 0), true, kNow);
    EXPECT_EQ(wide.logo.width(), 42);
    EXPECT_EQ(narrow.logo.width(), 36);
    EXPECT_EQ(wide.text.left() - wide.logo.right(), 10);
    EXPECT_EQ(narrow.text.left() - narrow.logo.right(), 8);
    EXPECT_EQ(wide.menu.width(), 36);
    EXPECT_EQ(narrow.menu.width(), 32);
    EXPECT_EQ(wide.menu.height(), 44);
    ASSERT_TRUE(wide.pinBadge);
    // The badge sticks out beyond the left edge of the logo.
    EXPECT_LT(wide.pinBadge->left(), wide.logo.left());
    row.isPinned = false;
    // busyRow already enables this, so clearing isPinned is the change that removes the badge.
    row.resumeOnRestart->enabled = true;
    EXPECT_FALSE(SessionRailRowLayout::layout(row, QRectF(0, 0, 400, 0), false, kNow).pinBadge)
        << "a resume mark alone shows no badge";

    // The glow grows by the given 8 on the left and right but by 6 above and below: 100 + 16 = 116
    // wide and 50 + 12 = 62 high.
    EXPECT_EQ(SessionRowGlowPainter::glowRect(QRectF(0, 0, 100, 50), 8), QRectF(-8, -6, 116, 62));
}

// The delegate in a list: marks report their rectangles (the popover anchors),
// the handoff popover lists references as plain text and closes before it
// reports the chosen one.
TEST(SessionRailRowDelegateTest, MarksOpenTheirPopovers)
{
    SessionRailListModel model;
    // The first string is the row's key, which the mark signals hand back below.
    model.setRows({{"workstation|claude|a", "claude", busyRow()}});
    QListView view;
    SessionRailRowDelegate delegate;
    delegate.state().now = kNow;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(420, 300);
    view.show();
    // The view must be on screen before item rectangles and clicks can be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy update(&delegate, &SessionRailRowDelegate::updateMarkPressed);
    QSignalSpy handoff(&delegate, &SessionRailRowDelegate::handoffMarkPressed);
    const QModelIndex index = model.index(0);
    const QRect item = view.visualRect(index);
    const auto& g = delegate.geometry(index, item);
    // Parts are placed relative to the text area, and the text area relative to the content
    // rectangle. Adding both corners to a part's centre gives a point in the viewport.
    const QPointF at = SessionRailRowDelegate::contentRect(item).topLeft() + g.text.topLeft();
    const QPoint updateAt = (g.compact.find("rail-update-pending")->rect.center() + at).toPoint();
    const QPoint handoffAt = (g.compact.find("handoff-mark")->rect.center() + at).toPoint();
    // An item view takes its mouse events on the viewport, so the clicks go there and not to the
    // view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, updateAt);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, handoffAt);
    ASSERT_EQ(update.size(), 1);
    ASSERT_EQ(handoff.size(), 1);
    EXPECT_EQ(update.first().at(0).toString(), "workstation|claude|a");
    // The reported rectangle uses the same viewport coordinates as the click, so it must contain
    // the clicked point.
    EXPECT_TRUE(handoff.first().at(1).toRect().contains(handoffAt));

    const auto parts = *busyRow().handoffParts();
    RailMarkPopover* popover = RailMarkPopover::handoffInfo(parts, true, &view);
    QSignalSpy opened(popover, &RailMarkPopover::refOpened);
    popover->popUp(handoff.first().at(1).toRect());
    auto* ref = popover->findChild<QPushButton*>("handoff-ref-open");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text(), QStringLiteral("Older <i>attempt</i>"));
    bool closedFirst = false;
    // Samples the visibility at the moment the signal arrives. Checking after click() returns
    // could not tell which came first.
    QObject::connect(popover, &RailMarkPopover::refOpened, [&] { closedFirst = !popover->isVisible(); });
    ref->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(opened.first().at(0).value<SessionHandoffRowRef>().id, "older");
    // The text is escaped and then wrapped in a qt tag, so a tooltip shows the user's tags as
    // characters and does not apply them.
    EXPECT_EQ(SessionRailRowDelegate::escapedTip("a <b>x</b>"), "<qt>a &lt;b&gt;x&lt;/b&gt;</qt>");
}

// Searching through many rows: each search's drawn rows are laid out once;
// the delegate keeps the layouts of the rows asked for lately, not of every
// row it ever laid out, and lays out again only what it let go.
TEST(SessionRailRowDelegateTest, KeepsTheLayoutsOfTheRowsAskedForLately)
{
    SessionRailListModel model;
    SessionRailRowDelegate delegate;
    delegate.state().now = kNow;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 0);
    // Replaces the whole model with 100 rows and asks for the geometry of each, as drawing them
    // would. Keys and titles depend only on the batch and row number, so showing a batch again
    // asks for the very same rows.
    const auto showBatch = [&](int batch) {
        SessionRailListModel::Entries entries;
        for (int i = 0; i < 100; ++i) {
            CompactSessionRailRow row = busyRow();
            row.title = QStringLiteral("Row %1-%2").arg(batch).arg(i);
            entries.append({QStringLiteral("workstation|claude|%1-%2").arg(batch).arg(i), "claude", row});
        }
        model.setRows(entries);
        for (int r = 0; r < model.rowCount(); ++r) delegate.geometry(model.index(r), QRectF(option.rect));
    };
    qsizetype most = 0;
    for (int batch = 0; batch < 30; ++batch) {
        showBatch(batch);
        most = std::max(most, delegate.cachedLayoutCount());
    }
    // 30 batches of 100 rows, each laid out exactly once.
    EXPECT_EQ(delegate.layoutCount(), 3000);
    // The cache may overshoot layoutKeep for a while, but never beyond twice that number after a
    // batch.
    EXPECT_LE(most, 2 * SessionRailRowDelegate::layoutKeep) << "layouts of rows asked for long ago are let go";
    // The last batches are still laid out; the first was let go and is laid out again.
    showBatch(29);
    // Batches 29 and 28 are both served from the cache, so at least 200 layouts are still held.
    showBatch(28);
    EXPECT_EQ(delegate.layoutCount(), 3000);
    showBatch(0);
    // None of the 100 rows of batch 0 was still held: 3000 + 100 = 3100.
    EXPECT_EQ(delegate.layoutCount(), 3100);
    const QModelIndex first = model.index(0);
    const SessionRailRowLayout::Geometry laidOutAgain = delegate.geometry(first, QRectF(0, 0, 400, 0));
    // A delegate with an empty cache supplies the reference, which shows that a row let go and
    // laid out again gets the same rectangle.
    SessionRailRowDelegate fresh;
    fresh.state().now = kNow;
    EXPECT_EQ(laidOutAgain.row, fresh.geometry(first, QRectF(0, 0, 400, 0)).row);
}

// The size hints a list asks of every row give each row the height its
// layout gives it, for every kind of line a row stacks and at narrow and
// wide widths, without laying a row out (rows are laid out when drawn).
TEST(SessionRailRowDelegateTest, SizeHintsGiveTheLayoutsHeightWithoutLayingRowsOut)
{
    CompactSessionRailRow plain;
    plain.title = QStringLiteral("Rebuild the index");
    plain.detail = QStringLiteral("Codex");
    // Adds a type chip, a note and an agent line to the busy row, to cover the extra lines a row
    // can stack.
    CompactSessionRailRow worker = busyRow();
    worker.typeChip = QStringLiteral("Worker");
    worker.detailNote = QStringLiteral("Saved in the catalog a long while ago, before the move");
    worker.agentDetail = QStringLiteral("Status: running · Main: Migrate the billing tables");
    CompactSessionRailRow restartNow = busyRow();
    restartNow.canRestartNow = true;
    restartNow.restartFeedback = QStringLiteral("Restarting…");
    CompactSessionRailRow feedback = busyRow();
    // Far too long for one line at the small widths, so height() and layout() have to agree on how
    // such text is fitted.
    feedback.restartFeedback =
        QStringLiteral("The restart was asked for a while ago and the machine has not answered yet; it will be tried again");
    CompactSessionRailRow failed = plain;
    failed.restartStatus = SessionRestartStatus{QStringLiteral("failed"), QStringLiteral("t"),
                                                QStringLiteral("no answer from the machine after three tries, the last one long ago")};
    failed.canResumeRestart = true;
    CompactSessionRailRow inFlight = plain;
    inFlight.restartInFlight = true;
    CompactSessionRailRow mainChip = plain;
    mainChip.typeChip = QStringLiteral("Main");
    // The order matters: the checks at the end pick plain, worker with notes and failed restart by
    // their positions 0, 2 and 5.
    const struct {
        const char* name;
        CompactSessionRailRow row;
    } rows[] = {{"plain", plain},           {"busy", busyRow()}, {"worker with notes", worker},
                {"restart now", restartNow}, {"feedback", feedback}, {"failed restart", failed},
                {"restart in flight", inFlight}, {"main chip", mainChip}};

    for (const auto& c : rows) {
        for (double width : {90.0, 180.0, 260.0, 420.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(width)));
            // Compared without a tolerance, so height() has to arrive at exactly the number
            // layout() does. A change to the line spacing in one must be made in the other.
            EXPECT_EQ(Painter::height(c.row, width), Painter::layout(c.row, width, kNow).height);
            // The full row also holds the logo and the menu, 36 and 32 wide when narrow, so 80 is
            // added to leave room for text at the smallest width.
            for (bool narrow : {false, true})
                EXPECT_EQ(SessionRailRowLayout::height(c.row, width + 80, narrow),
                          SessionRailRowLayout::layout(c.row, QRectF(0, 0, width + 80, 0), narrow, kNow).row.height());
        }
    }

    SessionRailListModel model;
    SessionRailListModel::Entries entries;
    for (const auto& c : rows) entries.append({QStringLiteral("server|codex|") + QLatin1String(c.name), "codex", c.row});
    model.setRows(entries);
    SessionRailRowDelegate delegate;
    delegate.state().now = kNow;
    QStyleOptionViewItem option;
    // The width must equal the one given to geometry() below. Neither call is told whether the row
    // is narrow, so the delegate has to decide alike in both.
    option.rect = QRect(0, 0, 380, 0);
    QList<int> hinted;
    // All hints are collected before the first geometry() call; otherwise the count of 0 checked
    // next would mean nothing.
    for (int r = 0; r < model.rowCount(); ++r) hinted.append(delegate.sizeHint(option, model.index(r)).height());
    EXPECT_EQ(delegate.layoutCount(), 0) << "a size hint lays nothing out";
    for (int r = 0; r < model.rowCount(); ++r) {
        SCOPED_TRACE(rows[r].name);
        // A list works in whole pixels, so the hint rounds up: a layout 61.25 high needs 62, and
        // rounding down would cut off the bottom of the row.
        EXPECT_EQ(hinted.at(r), int(std::ceil(delegate.geometry(model.index(r), QRectF(0, 0, 380, 0)).row.height())));
    }
    // Starting from 0, the geometry calls above have laid out each row once.
    EXPECT_EQ(delegate.layoutCount(), model.rowCount());
    EXPECT_GT(hinted.at(2), hinted.at(0)) << "the chip and notes add lines";
    EXPECT_GT(hinted.at(5), hinted.at(0)) << "the failed restart adds its line";
}
