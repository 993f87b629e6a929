// The side panel's views over a store fed by the stand-in server: the
// building blocks, the host's placement (docked from 560 pt, overlaid below,
// closed by the dim and by a drag), the pill and the tabs. The screens for
// review are scripts/view-screens.sh.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/views/rail/RailPlacement.h"
#include "TolvaneKit/views/sidepanel/RailCaption.h"
#include "TolvaneKit/views/sidepanel/RailCountBadge.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailFilesView.h"
#include "TolvaneKit/views/sidepanel/RailFlowLayout.h"
#include "TolvaneKit/views/sidepanel/RailPagesView.h"
#include "TolvaneKit/views/sidepanel/RailPillButton.h"
#include "TolvaneKit/views/sidepanel/RailQuestionsView.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailSessionView.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"
#include "TolvaneKit/core/Preferences.h"
#include "homesim/demo/SidePanelDemo.h"
#include "tests/TolvaneKit/views/sidepanel/SidePanelFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {
using SidePanelViews = test::SidePanelFixture;
} // namespace

// The spacing of 8 applies between items and between lines. Two items take 40 + 8 + 40 = 88 of the
// 100; a third would need 136, so it wraps to y = 20 + 8 = 28. The total is then 88 wide and 28 +
// 20 = 48 high.
TEST(RailBlocks, FlowLayoutWrapsAtTheWidth)
{
    const QList<QSizeF> three{{40, 20}, {40, 20}, {40, 20}};
    const RailFlowLayout::Arrangement a = RailFlowLayout::arrange(100, three, 8);
    EXPECT_EQ(a.origins, (QList<QPointF>{{0, 0}, {48, 0}, {0, 28}}));
    EXPECT_EQ(a.size, QSizeF(88, 48));
    EXPECT_EQ(RailFlowLayout::arrange(88, three, 8).origins[1], QPointF(48, 0)) << "ending exactly at the width stays";
    // No items means no size at all, with no spacing left over.
    EXPECT_EQ(RailFlowLayout::arrange(100, {}, 8).size, QSizeF(0, 0));
    // An item wider than the limit is neither shrunk nor pushed to a second line: it stays at the
    // origin, and the reported width of 150 exceeds the 100 on offer.
    const RailFlowLayout::Arrangement wide = RailFlowLayout::arrange(100, {{150, 10}}, 8);
    EXPECT_EQ(wide.origins[0], QPointF(0, 0));
    EXPECT_EQ(wide.size.width(), 150);
    // With no limit everything fits on one line: 3 × 40 + 2 × 8 = 136.
    EXPECT_EQ(RailFlowLayout::arrange(std::numeric_limits<double>::infinity(), three, 8).size, QSizeF(136, 20));
}

// Counts above 99 are shortened to "99+". Zero and negative counts give no text, and the badge
// then hides and reports an empty size hint, so it claims no room in a layout.
TEST(RailBlocks, CountBadgeText)
{
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RailCountBadge::text(c.count), QString::fromLatin1(c.text)) << c.count;
        RailCountBadge badge(c.count);
        EXPECT_EQ(badge.isVisibleTo(nullptr) || badge.isHidden() == false, c.count > 0) << c.count;
        EXPECT_EQ(badge.sizeHint().isEmpty(), c.count <= 0) << c.count;
    }
}

TEST_F(SidePanelViews, DocksFrom560AndOverlaysBelow)
{
    QWidget window;
    auto* surface = new QWidget();
    RailHost* host = wrapSurface(surface);
    RailPlacement* placement = host->placement(surface);
    placement->setParent(&window);
    window.resize(900, 700);
    // The width that decides is the placement's own, not the window's: it gets 560 inside a window
    // of 900.
    placement->setGeometry(0, 0, 560, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RailStore* store = host->store();
    // The pill stands outside the window and shares nothing but the store with it, so its name and
    // count must follow from the store.
    RailPillButton pill(store);
    EXPECT_EQ(pill.accessibleName(), "Show rail");
    // The panel has not been opened yet, so the summary is read without it. The pill's total of 4
    // covers more than these 2 to-dos.
    ASSERT_TRUE(test::waitUntil([&] { return store->snapshot().summary.todosForVesk == 2; })) << "the summary loop reads at once";
    EXPECT_EQ(pill.accessibleValue(), "4 waiting");
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&pill);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Value), "4 waiting") << "a screen reader hears the count as the pill's value";
    EXPECT_EQ(spoken->text(QAccessible::Name), "Show rail");

    // Clicks inside the pill's painted frame, which need not fill the whole widget.
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.frame().center());
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(pill.accessibleName(), "Hide rail");
    settle(placement);
    EXPECT_FALSE(placement->isOverlay());
    // Docked, the panel takes 340 and the divider 1, which leaves the surface 560 - 341 = 219.
    EXPECT_EQ(surface->width(), 560 - 341);
    EXPECT_EQ(placement->panel()->width(), 340);
    EXPECT_TRUE(placement->divider()->isVisible());
    EXPECT_FALSE(placement->dim()->isVisible());

    // One less and the open panel turns into an overlay without being closed: the surface gets
    // back the full 559, and the panel lies over it at the same width.
    placement->resize(559, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(placement->isOverlay());
    EXPECT_EQ(surface->width(), 559);
    EXPECT_TRUE(placement->dim()->isVisible());
    EXPECT_EQ(placement->panel()->width(), 559);
    EXPECT_EQ(placement->dim()->accessibleName(), "Close rail");
    // The panel is as wide as the placement here, so the click is sent to the dim itself.
    QTest::mouseClick(placement->dim(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(store->isOpen());
    // The store is closed at once, but the panel stays visible until its slide has ended.
    settle(placement);
    EXPECT_FALSE(placement->panel()->isVisible());

    store->setOpen(true, QStringLiteral("pill"));
    settle(placement);
    // Calling endDrag() directly pins the limit to the exact point. The mouse drag further down
    // checks that real events lead to the same result.
    placement->endDrag(60, 60);
    EXPECT_TRUE(store->isOpen()) << "60 pt does not close";
    placement->endDrag(61, 61);
    EXPECT_FALSE(store->isOpen()) << "61 pt closes";
    store->setOpen(true, QStringLiteral("pill"));
    settle(placement);
    QWidget* title = placement->panel()->findChild<QWidget*>(QStringLiteral("rail-title"));
    ASSERT_TRUE(title);
    // The events go to the panel, so the centre of the title is converted to the panel's
    // coordinates.
    const QPoint from = title->mapTo(placement->panel(), title->rect().center());
    QTest::mousePress(placement->panel(), Qt::LeftButton, {}, from);
    QTest::mouseMove(placement->panel(), from + QPoint(30, 0));
    QTest::mouseRelease(placement->panel(), Qt::LeftButton, {}, from + QPoint(70, 0));
    EXPECT_FALSE(store->isOpen()) << "a real drag of 70 pt closes";
}

TEST_F(SidePanelViews, TabsShowTheDemoSessionAndActOnClicks)
{
    QWidget window;
    auto* surface = new QWidget();
    RailHost* host = wrapSurface(surface);
    RailPlacement* placement = host->placement(surface);
    placement->setParent(&window);
    window.resize(900, 760);
    placement->setGeometry(0, 0, 900, 760);
    window.show();
    RailStore* store = host->store();
    // Stays empty until a jump is requested. The subscription is made before the click on a
    // question, so the request cannot be missed.
    std::optional<RailQuestionJumpRequest> jumped;
    RailQuestionNavigation* navigation = RailHost::railQuestionNavigation(surface);
    navigation->requestPublisher().sink(&window, [&](const RailQuestionJumpRequest& r) { jumped = r; });
    store->setOpen(true, QStringLiteral("pill"));
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded(); }));
    settle(placement);
    SessionRailView* panel = placement->panel();

    // content() is the view of the current tab, so the cast fails if another tab is showing. Pages
    // comes first because SetUp removed the remembered tab.
    auto* pages = qobject_cast<RailPagesView*>(panel->content());
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->list()->rowModel()->rowCount(), 3);
    EXPECT_EQ(pages->caption()->text(), "1 WAITING ON YOU");
    EXPECT_FALSE(pages->empty()->isVisible());
    EXPECT_EQ(pages->list()->rowModel()->rows()[2].key, "pg-3") << "the undated page last";

    QTest::mouseClick(panel->tabButton(RailTab::questions), Qt::LeftButton);
    auto* questions = qobject_cast<RailQuestionsView*>(panel->content());
    ASSERT_TRUE(questions);
    EXPECT_EQ(store->tab(), RailTab::questions);
    // The choice is stored as soon as the tab is clicked.
    EXPECT_EQ(Preferences().string(RailStore::lastTabStorageKey), QStringLiteral("questions"));
    QCoreApplication::processEvents();
    // rowRect() is in the list's coordinates but the click goes to its viewport, so the viewport's
    // position is subtracted: with the viewport at (1, 1), a centre of (100, 20) becomes (99, 19).
    const QRect first = questions->list()->rowRect(0);
    QTest::mouseClick(questions->list()->viewport(), Qt::LeftButton, {}, first.center() - questions->list()->viewport()->pos());
    // Guards the reads below, as dereferencing an empty optional is undefined.
    ASSERT_TRUE(jumped);
    EXPECT_EQ(jumped->eventID, "bk-007") << "the newest question's answer";
    EXPECT_EQ(jumped->sourceID, "bk-005");
    EXPECT_TRUE(store->isOpen()) << "a docked panel stays open";

    QTest::mouseClick(panel->tabButton(RailTab::todo), Qt::LeftButton);
    auto* todo = qobject_cast<RailTodoView*>(panel->content());
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->entryIds(), (QStringList{"todo-td-2", "test-ts-1", "test-ts-2", "todo-td-6", "todo-td-1"}));
    QTest::mouseClick(todo->addButton(), Qt::LeftButton);
    // Three spaces are as good as no text: the button does nothing and the field stays open.
    QTest::keyClicks(todo->addField(), QStringLiteral("   "));
    QTest::mouseClick(todo->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(todo->isAdding()) << "a blank draft sends nothing";
    todo->addField()->setText(QStringLiteral(" Label the spare disk "));
    QTest::keyClick(todo->addField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !todo->isAdding(); }));
    EXPECT_TRUE(todo->entryIds().contains(QStringLiteral("todo-td-new-1")));

    QTest::mouseClick(panel->tabButton(RailTab::session), Qt::LeftButton);
    auto* sessionTab = qobject_cast<RailSessionView*>(panel->content());
    ASSERT_TRUE(sessionTab);
    // A header speaks its title, its count and whether it is open.
    EXPECT_EQ(sessionTab->header(RailSessionSection::helpers)->accessibleName(), "Helpers, 3, collapsed");
    EXPECT_EQ(sessionTab->header(RailSessionSection::files)->accessibleName(), "Files, 7, collapsed");
    QTest::mouseClick(sessionTab->header(RailSessionSection::files), Qt::LeftButton);
    ASSERT_TRUE(sessionTab->filesView());
    // The fallback is false, so a true result proves that the click stored the open state.
    EXPECT_TRUE(Preferences().boolean(RailSessionView::openKey(RailSessionSection::files), false));
    RailRowList* sessionFiles = sessionTab->filesView()->sessionFilesList();
    // Lets the newly opened section lay itself out; before that, visualRect() could give an empty
    // or outdated rectangle.
    QCoreApplication::processEvents();
    QTest::mouseClick(sessionFiles->viewport(), Qt::LeftButton, {}, sessionFiles->visualRect(sessionFiles->model()->index(0, 0)).center());
    // A session file goes to the host's onOpenPath callback, which adds it to this list, and not
    // to the URL opener.
    EXPECT_EQ(openedPaths, (QStringList{"/etc/cron.d/backup"}));
}
