// The rail's rows through the main window, against the stand-in server's demo
// fleet: every row state is drawn (snapshots in light and dark), the sidebar
// publishes its width, relative times follow whole minutes of the injected
// clock only while shown, glows follow reloads, and the ticker stops when the
// animation gate turns inactive.
#include "TolvaneKit/components/rail/CompactSessionRailRowPainter.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QTimeZone>

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

class FleetSidebarListTest : public test::AppShellTest {
protected:
    FleetSidebarList* openWindow()
    {
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The owner's window is the active one while they look at it.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* list = window->findChild<FleetSidebarList*>(QStringLiteral("rail-list"));
        EXPECT_TRUE(list);
        if (!list) return nullptr;
        EXPECT_TRUE(test::waitUntil([list] { return list->rows().keys().size() >= 20; }));
        // The continuity rows (update marks) come with the end of the load.
        FleetSidebar* sidebar = window->fleetSidebar();
        EXPECT_TRUE(test::waitUntil([sidebar] { return !sidebar->store().searchLoading(); }));
        return list;
    }
    void TearDown() override
    {
        window.reset();
        test::AppShellTest::TearDown();
    }

    static int rowOf(FleetSidebarList* list, const QString& idFragment)
    {
        const QStringList keys = list->rows().keys();
        for (const QString& key : keys)
            if (key.endsWith(QLatin1Char('|') + idFragment)) return list->rows().indexOfKey(key);
        for (const QString& key : keys)
            if (key.contains(idFragment)) return list->rows().indexOfKey(key);
        return -1;
    }

    static QStringList parts(FleetSidebarList* list, int row)
    {
        return list->rows().index(row).data(SessionRailListModel::PartsRole).toStringList();
    }

    std::unique_ptr<MainWindow> window;
};

QString snapshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST_F(FleetSidebarListTest, DemoFleetRowsShowEveryStateInLightAndDark)
{
    FleetSidebarList* list = openWindow();
    ASSERT_TRUE(list);
    auto* sidebar = window->findChild<QWidget*>(QStringLiteral("fleet-sidebar"));
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(list->parentWidget(), sidebar);
    EXPECT_EQ(list->rowDelegate().state().railWidth, double(sidebar->width())) << "the sidebar publishes its width";

    // Filter: the conversations collection holds no worker rows; workers and automation join when asked.
    SessionOrganizerFilter all = list->filter();
    all.includeWorkersAndAutomation = true;
    all.collection = SessionCollection::conversations;
    list->setFilter(all);
    EXPECT_TRUE(list->glows().recent().isEmpty()) << "a filter change is not a reload: nothing glows";

    struct State {
        const char* name;
        const char* id;
        const char* part;
    };
    const State states[] = {
        {"working", "5f0c6a1e", "rail-activity-working"},
        {"needs-you", "w-2291", "rail-activity-waiting"},
        {"helpers", "sa-helpers", "rail-activity-waiting_on_helpers"},
        {"locked", "sa-locked", "rail-activity-locked"},
        {"exited", "sa-exited", "rail-activity-disconnected"},
        {"failed", "sa-failed", "rail-session-restart-state"},
        {"checking", "sa-unknown", "rail-activity-unknown"},
        {"still-starting", "sa-idle", "rail-activity-restarting"},
        {"resume-failed", "sa-failed", "rail-resume-it"},
        {"restarting", "rr-restarting", "rail-activity-restarting"},
        {"saved", "9b1d7e40", "rail-status-dot-saved"},
        {"resume", "sa-working", "rail-resume-badge"},
        {"handoff", "rr-handoff", "handoff-mark"},
        {"attached", "rr-handoff", "rail-attached"},
        {"update-pending", "rr-update", "rail-update-pending"},
        {"restart-queued", "rr-queued", "rail-restart-queued"},
        {"kept", "rr-kept", "rail-continuity"},
        {"reconnecting", "rr-reconnect", "rail-continuity"},
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setSchemeOverride(window.get(), scheme);
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            const int row = rowOf(list, QString::fromLatin1(s.id));
            ASSERT_GE(row, 0);
            EXPECT_TRUE(parts(list, row).contains(QString::fromLatin1(s.part))) << parts(list, row).join(' ').toStdString();
            const QModelIndex index = list->rows().index(row);
            list->scrollTo(index);
            QCoreApplication::processEvents();
            const QRect rect = list->visualRect(index);
            ASSERT_TRUE(rect.isValid());
            const QImage image = list->viewport()->grab(rect).toImage();
            EXPECT_FALSE(image.isNull());
            image.save(snapshotDir() + QStringLiteral("/rail-row-%1-%2.png").arg(QString::fromLatin1(s.name), suffix));
        }
        list->scrollToTop();
        QCoreApplication::processEvents();
        window->grab().save(snapshotDir() + QStringLiteral("/rail-window-%1.png").arg(suffix));
    }
    // The worker row reads its type chip and agent line.
    const int worker = rowOf(list, QStringLiteral("w-2291-a"));
    ASSERT_GE(worker, 0);
    EXPECT_TRUE(parts(list, worker).contains("rail-type-chip"));
    EXPECT_TRUE(list->rows().item(worker)->row.agentDetail->startsWith("Status: "));
    // A server title holding markup stays plain text in the tooltip.
    const int markup = rowOf(list, QStringLiteral("rr-update"));
    EXPECT_EQ(list->rows().index(markup).data(Qt::ToolTipRole).toString(),
              QStringLiteral("<qt>Ship the &lt;b&gt;release&lt;/b&gt; notes</qt>"));
}

TEST_F(FleetSidebarListTest, MarksOpenPopoversFromTheWindow)
{
    FleetSidebarList* list = openWindow();
    ASSERT_TRUE(list);
    const int row = rowOf(list, QStringLiteral("rr-handoff"));
    ASSERT_GE(row, 0);
    const QString key = list->rows().item(row)->key;
    list->scrollTo(list->rows().index(row));
    QSignalSpy opened(list, &FleetSidebarList::handoffRefOpened);
    list->openMarkPopover(key, QStringLiteral("handoff-mark"));
    ASSERT_TRUE(list->openPopover());
    auto refs = list->openPopover()->findChildren<QPushButton*>(QStringLiteral("handoff-ref-open"));
    ASSERT_EQ(refs.size(), 2) << "continued from, then handed off to";
    EXPECT_EQ(refs.first()->text(), QStringLiteral("Speed up the image resizer"));
    refs.first()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().at(0).value<SessionHandoffRowRef>().id, "w-2291");

    const int update = rowOf(list, QStringLiteral("rr-update"));
    list->scrollTo(list->rows().index(update));
    list->openMarkPopover(list->rows().item(update)->key, QStringLiteral("rail-update-pending"));
    ASSERT_TRUE(list->openPopover());
    auto* detail = list->openPopover()->findChild<QLabel*>(QStringLiteral("rail-update-detail"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text(), QStringLiteral("Update waiting (v2.1.0)"));
    list->openPopover()->close();
}

TEST_F(FleetSidebarListTest, RelativeTimesRefreshOnWholeMinutesOnlyWhileShown)
{
    clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(12, 0, 30), QTimeZone::utc()));
    FleetSidebarList* list = openWindow();
    ASSERT_TRUE(list);
    const QDateTime shown = list->rowDelegate().state().now;
    EXPECT_EQ(shown.time(), QTime(12, 0, 30));
    clock.advance(20'000);
    EXPECT_EQ(list->rowDelegate().state().now, shown) << "no refresh inside the minute";
    clock.advance(10'000);
    EXPECT_EQ(list->rowDelegate().state().now.time(), QTime(12, 1, 0)) << "refreshed on the whole minute";
    clock.advance(60'000);
    EXPECT_EQ(list->rowDelegate().state().now.time(), QTime(12, 2, 0));

    window->hide();
    clock.advance(120'000);
    EXPECT_EQ(list->rowDelegate().state().now.time(), QTime(12, 2, 0)) << "no refresh while hidden";
}

// Idle with working rows on screen: the ticker runs at the slowest rate that
// looks smooth for what moves (not 30 frames a second), a frame repaints only
// the rectangles whose own next frame is due, and nothing runs while another
// window is the active one.
TEST_F(FleetSidebarListTest, TheTickerRunsAtTheRateOfWhatMovesAndStopsWhenTheWindowIsInactive)
{
    FleetSidebarList* list = openWindow();
    ASSERT_TRUE(list);
    clock.advance(3'000); // the glows of the rows that appeared are over
    list->tick();
    ASSERT_TRUE(list->isTicking()) << "working rows are on screen";
    const int interval = list->tickIntervalMs();
    EXPECT_GE(interval, CompactSessionRailRowPainter::spinnerFrameMs) << "no faster than a spinner's step";
    EXPECT_LE(interval, CompactSessionRailRowPainter::calmDotFrameMs);
    EXPECT_GE(interval, 125) << "eight wake-ups a second at most";

    // The same instant again: no rectangle's frame is due.
    EXPECT_TRUE(list->tick().isEmpty());
    // One working dot's frame later: only moving rectangles, a small part of the viewport.
    clock.advance(CompactSessionRailRowPainter::workingDotFrameMs);
    const QRegion frame = list->tick();
    ASSERT_FALSE(frame.isEmpty());
    qint64 area = 0;
    for (const QRect& r : frame) area += qint64(r.width()) * r.height();
    const QRect viewport = list->viewport()->rect();
    EXPECT_LT(area * 10, qint64(viewport.width()) * viewport.height()) << "under a tenth of the viewport";

    // Another window becomes the active one: the rows hold still and the ticker stops.
    QWidget other;
    other.setObjectName(QStringLiteral("other-window"));
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(list->rowDelegate().state().motion.active);
    EXPECT_FALSE(list->isTicking());
    EXPECT_TRUE(list->tick().isEmpty());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(list->rowDelegate().state().motion.active);
    EXPECT_TRUE(list->isTicking());
    // Hidden: nothing runs.
    window->hide();
    EXPECT_FALSE(list->isTicking());
}

TEST_F(FleetSidebarListTest, ReloadGlowsChangedRowsAndTheTickerFollowsTheGate)
{
    FleetSidebarList* list = openWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isTicking()) << "working rows are on screen";

    // The store names one visible row as changed: it glows for 2 s on the clock.
    clock.advance(2'000);
    list->tick();
    const QString key = list->rows().keys().first();
    EXPECT_TRUE(list->glows().glowing(clock.uptimeMs()).isEmpty());
    list->setChangedRows({key});
    EXPECT_EQ(list->glows().recent(), QSet<QString>{key}) << "only the changed row";
    EXPECT_EQ(list->glows().phase(key, clock.uptimeMs()), SessionRowGlowPhases::Phase::held);
    list->tick();
    EXPECT_EQ(list->rowDelegate().state().glows.value(key), 1.0);
    clock.advance(600);
    EXPECT_EQ(list->glows().phase(key, clock.uptimeMs()), SessionRowGlowPhases::Phase::fading);
    clock.advance(1400);
    list->tick();
    EXPECT_FALSE(list->rowDelegate().state().glows.contains(key));
    list->setChangedRows({});
    EXPECT_TRUE(list->glows().recent().isEmpty()) << "the set empties when the store's glow ends";

    // The gate turns inactive: nothing moves and the ticker stops.
    bool active = true;
    context->animationGate().setActiveProbe([&active] { return active; });
    active = false;
    context->animationGate().notice(WorkingAnimationGate::Notice::resignedActive);
    EXPECT_FALSE(list->rowDelegate().state().motion.active);
    EXPECT_FALSE(list->isTicking());
    EXPECT_TRUE(list->tick().isEmpty());
    active = true;
    context->animationGate().notice(WorkingAnimationGate::Notice::becameActive);
    EXPECT_TRUE(list->isTicking());

    // Reduce motion: calm pulses hold still, the working dots still breathe.
    context->platform().reduceMotion->setEnabled(true);
    EXPECT_TRUE(list->rowDelegate().state().motion.reduceMotion);
}
