// The reader's own scrolling as the window sees it: presses, drags, wheel
// steps and scroll keys sent to the window (as the platform delivers them),
// what the tracking reports and when, on a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/chat/ChatScrollInteractionTracking.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <vector>

#include <functional>

using namespace tolvane;

namespace {

/// The reports as a standard vector: Qt 6.4 compares two empty QList<bool>
/// with memcmp on null pointers, which the undefined-behaviour checks refuse.
std::vector<bool> trackingReports(const QList<bool>& reports)
{
    return std::vector<bool>(reports.begin(), reports.end());
}

/// A window with a read-only "transcript" on the left, an editable
/// "composer" under it and a side list on the right.
class ScrollTrackingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* columns = new QHBoxLayout(&window);
        auto* left = new QVBoxLayout();
        transcript = new QPlainTextEdit(&window);
        transcript->setReadOnly(true);
        transcript->setPlainText(QString(400, QLatin1Char('x')));
        composer = new QPlainTextEdit(&window);
        side = new QPlainTextEdit(&window);
        side->setReadOnly(true);
        left->addWidget(transcript, 3);
        left->addWidget(composer, 1);
        columns->addLayout(left, 2);
        columns->addWidget(side, 1);
        tracking = new ChatScrollInteractionTracking(transcript, &clock);
        QObject::connect(tracking, &ChatScrollInteractionTracking::changed, [this](bool on) { reports.append(on); });
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        reports.clear();
    }

    QPoint in(QWidget* w) const { return w->mapTo(&window, w->rect().center()); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void drag(QPoint at) { mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void wheel(QPoint at)
    {
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void key(int k)
    {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void wait(qint64 ms)
    {
        clock.advance(ms);
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    // Before the window: the tracking it takes down may still report.
    QList<bool> reports;
    QWidget window;
    QPlainTextEdit* transcript = nullptr;
    QPlainTextEdit* composer = nullptr;
    QPlainTextEdit* side = nullptr;
    ChatScrollInteractionTracking* tracking = nullptr;
};

TEST_F(ScrollTrackingWindow, EachGestureReportsItsStartAndEndsAfterItsDelay)
{
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        Step act;                // the gesture
        QList<bool> atOnce;      // reported by the gesture itself
        qint64 endsAfterMs;      // -1: no end is scheduled
    };
    const QPoint inside = in(transcript);
    const QPoint outside = in(side);
    const QList<Case> cases{
        {"a click inside", [&] { press(inside); release(inside); }, {true}, 150},
        {"a drag that leaves the window",
         [&] { press(inside); drag(outside); release(QPoint(-40, -40)); }, {true, true}, 150},
        {"a wheel step inside", [&] { wheel(inside); }, {true}, 150},
        {"a wheel step over the side list", [&] { wheel(outside); }, {}, -1},
        {"a press over the side list", [&] { press(outside); release(outside); }, {}, -1},
        {"the down arrow in the transcript", [&] { transcript->setFocus(); key(Qt::Key_Down); }, {true}, 500},
        {"Page Down in the transcript", [&] { transcript->setFocus(); key(Qt::Key_PageDown); }, {true}, 500},
        {"a letter in the transcript", [&] { transcript->setFocus(); key(Qt::Key_A); }, {}, -1},
        {"the down arrow in the composer", [&] { composer->setFocus(); key(Qt::Key_Down); }, {}, -1},
        {"the down arrow in the side list", [&] { side->setFocus(); key(Qt::Key_Down); }, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        c.act();
        EXPECT_EQ(trackingReports(reports), trackingReports(c.atOnce));
        if (c.endsAfterMs < 0) {
            wait(2000);
            EXPECT_EQ(trackingReports(reports), trackingReports(c.atOnce)) << "nothing ends what never began";
            continue;
        }
        wait(c.endsAfterMs - 1);
        EXPECT_EQ(trackingReports(reports), trackingReports(c.atOnce)) << "not yet";
        wait(1);
        QList<bool> ended = c.atOnce;
        ended.append(false);
        EXPECT_EQ(trackingReports(reports), trackingReports(ended));
    }
}

TEST_F(ScrollTrackingWindow, RepeatsPushTheEndBackAndADragOwnsItsEnd)
{
    const QPoint inside = in(transcript);
    // Held down arrow: true on each repeat, false 0.5 s after the last.
    transcript->setFocus();
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Down);
        wait(300);
    }
    EXPECT_EQ(reports, (QList<bool>{true, true, true}));
    wait(200);
    EXPECT_EQ(reports, (QList<bool>{true, true, true, false}));

    // A wheel step during a drag reports true but schedules no end: the release does.
    reports.clear();
    press(inside);
    wheel(inside);
    wait(1000);
    EXPECT_EQ(reports, (QList<bool>{true, true}));
    EXPECT_TRUE(tracking->isDragging());
    release(inside);
    wait(150);
    EXPECT_EQ(reports, (QList<bool>{true, true, false}));

    // Hiding the transcript ends whatever was going on, once.
    reports.clear();
    wheel(inside);
    transcript->hide();
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    wait(1000);
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    wheel(inside);
    EXPECT_EQ(reports, (QList<bool>{true, false})) << "a hidden transcript hears nothing";
    transcript->show();
    wheel(inside);
    EXPECT_EQ(reports.last(), true);
}

} // namespace
