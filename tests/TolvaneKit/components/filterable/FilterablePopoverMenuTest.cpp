/*
 * Checks an action menu shown in a popover: how its actions form sections, how keys and clicks run
 * or refuse them, and how its width follows the options. MenuFixture::defaults gives each action a
 * callback that writes to the same log as the dismiss handler, so one list shows what ran and in
 * which order. MenuFixture::present then shows the anchor, places the menu in the popover and
 * waits for focus in the search field, which has to happen before any key is sent. The static
 * grouping and row functions, and the width rules, are called without a popover.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"

#include <QtCore/QPointer>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Section and group together decide where an action lands; leaving out the section makes the group
// alone the key.
FilterableMenuAction action(const char* id, const char* title, std::optional<QString> section = std::nullopt, const char* group = "")
{
    FilterableMenuAction a;
    a.id = QString::fromUtf8(id);
    a.title = QString::fromUtf8(title);
    a.section = std::move(section);
    a.group = QString::fromUtf8(group);
    return a;
}

// Reduces a section to what grouping decides, with items as bare ids, so that expected results can
// be written as literals and compared as a whole.
struct Shape {
    QString id;
    std::optional<QString> title;
    QStringList items;
    bool divider = false;
    bool operator==(const Shape&) const = default;
};

QList<Shape> shape(const QList<FilterableSection<FilterableMenuAction>>& sections)
{
    QList<Shape> out;
    for (const auto& s : sections) {
        QStringList ids;
        for (const auto& a : s.items) ids << a.id;
        out.append({s.id, s.title, ids, s.showsLeadingDivider});
    }
    return out;
}

struct MenuFixture {
    std::unique_ptr<QWidget> anchor = std::make_unique<QWidget>();
    ManualClock clock;
    RecordedEvents telemetry;
    QStringList log;
    // Guarded, as the popover may be gone once it has closed; the tests check the pointer before
    // they ask whether it is visible.
    QPointer<FilterablePopover> popover;
    QPointer<FilterablePopoverMenuList> menu;

    // Destroys the anchor first. As the first member it would otherwise go last, after the clock,
    // recorder and log that the menu's options refer to.
    ~MenuFixture() { anchor.reset(); }

    FilterablePopoverMenuList::Options defaults(QList<FilterableMenuAction> actions)
    {
        for (FilterableMenuAction& a : actions) {
            // The callback needs its own copy of the id, because a refers to an element of a local
            // list that no longer exists when the callback runs.
            const QString id = a.id;
            a.action = [this, id] { log << QStringLiteral("run ") + id; };
        }
        FilterablePopoverMenuList::Options o;
        o.actions = std::move(actions);
        o.prompt = QStringLiteral("Sort by");
        // Runs when a pick dismisses the menu. Closing with Escape does not come through here, so
        // a "dismiss" entry in the log stands for a pick.
        o.onDismiss = [this] {
            log << QStringLiteral("dismiss");
            if (popover) popover->close();
        };
        o.recorder = telemetry.recorder();
        o.clock = &clock;
        return o;
    }

    void present(FilterablePopoverMenuList::Options options)
    {
        anchor->resize(200, 30);
        showActive(anchor.get());
        popover = new FilterablePopover(anchor.get());
        menu = new FilterablePopoverMenuList(std::move(options));
        popover->setContent(menu);
        popover->present();
        QApplication::setActiveWindow(popover);
        ASSERT_TRUE(QTest::qWaitForWindowActive(popover.data()));
        ASSERT_TRUE(menu->list()->searchHasFocus());
    }

    QLineEdit* field() const { return menu->list()->searchBar()->field(); }
    void key(Qt::Key k) { QTest::keyClick(field(), k); }
};

} // namespace

TEST(FilterablePopoverMenu, GroupsActionsBySectionAndGroup)
{
    EXPECT_TRUE(FilterablePopoverMenuList::groupedSections({}).isEmpty());
    const QString sort = QStringLiteral("Sort");
    const QList<FilterableMenuAction> actions = {action("date", "Date", sort, "a"), action("name", "Name", sort, "b"),
        action("x", "X", std::nullopt, "g"), action("manual", "Manual", sort, "a"), action("y", "Y", std::nullopt, "g"),
        action("z", "Z", std::nullopt, "h")};
    // The section id is "section|group", or the group alone without a section. "date" and "manual"
    // share "Sort|a" although other actions lie between them, sections follow first appearance,
    // and each one after the first starts with a divider.
    EXPECT_EQ(shape(FilterablePopoverMenuList::groupedSections(actions)),
        (QList<Shape>{{QStringLiteral("Sort|a"), sort, {"date", "manual"}, false}, {QStringLiteral("Sort|b"), sort, {"name"}, true},
            {QStringLiteral("g"), std::nullopt, {"x", "y"}, true}, {QStringLiteral("h"), std::nullopt, {"z"}, true}}));

    // Grouping runs after filtering: the first remaining section has no divider.
    MenuFixture f;
    f.present(f.defaults(actions));
    f.menu->list()->setQuery(QStringLiteral("name"));
    // "Sort|b" had a divider in the full list and loses it here, being the only section left.
    EXPECT_EQ(shape(f.menu->list()->displayedSections()), (QList<Shape>{{QStringLiteral("Sort|b"), sort, {"name"}, false}}));
}

TEST(FilterablePopoverMenu, KeyboardSessionPicksDismissesFirstAndSkipsDisabled)
{
    MenuFixture f;
    QList<FilterableMenuAction> actions = {action("a", "Archive"), action("b", "Block"), action("c", "Copy"), action("d", "Delete")};
    actions[1].isDisabled = true;
    actions[3].isDestructive = true;
    f.present(f.defaults(actions));
    auto* list = f.menu->list();

    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.log.isEmpty()) << "no arrow yet and a blank query: nothing";
    // No action is selected, so the first Down already moves on from the first row, past the
    // disabled "Block", to index 2.
    f.key(Qt::Key_Down);
    EXPECT_EQ(list->activeIndex(), 2);
    f.key(Qt::Key_Up);
    EXPECT_EQ(list->activeIndex(), 0);
    f.key(Qt::Key_Up);
    EXPECT_EQ(list->activeIndex(), 3) << "up from the first row wraps to the last";
    f.key(Qt::Key_Return);
    // The menu is dismissed before the action runs, so an action must not count on the popover
    // still being open.
    EXPECT_EQ(f.log, (QStringList{"dismiss", "run d"}));
    EXPECT_FALSE(f.popover && f.popover->isVisible());
}

TEST(FilterablePopoverMenu, ReturnsAFractionApartPickOnceOrTwice)
{
    MenuFixture f;
    auto o = f.defaults({action("a", "Archive"), action("b", "Block")});
    // The popover has to stay open, or there would be no field left to receive the second and
    // third Return.
    o.dismissOnPick = false;
    f.present(o);
    QTest::keyClicks(f.field(), QStringLiteral("blo"));
    f.key(Qt::Key_Return);
    f.clock.advance(30);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.log, QStringList{"run b"});
    // The window runs from the last accepted pick, not from the dropped Return: 30 + 20 = 50 ms is
    // enough. Counted from the dropped one it would be only 20 ms and this Return would be lost.
    f.clock.advance(20);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.log, (QStringList{"run b", "run b"}));
    EXPECT_TRUE(f.popover->isVisible()) << "without dismissOnPick the menu stays open";
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{1, 1, 1}));
}

TEST(FilterablePopoverMenu, EscapeClearsTheQueryThenClosesThePopover)
{
    MenuFixture f;
    f.present(f.defaults({action("a", "Archive"), action("b", "Block")}));
    QTest::keyClicks(f.field(), QStringLiteral("zz"));
    EXPECT_TRUE(f.menu->list()->isShowingEmptyState());
    f.key(Qt::Key_Escape);
    EXPECT_TRUE(f.popover->isVisible());
    EXPECT_EQ(f.menu->list()->visibleItemCount(), 2);
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.popover && f.popover->isVisible());
    // Neither an action nor onDismiss has run: Escape closes the popover by another path.
    EXPECT_TRUE(f.log.isEmpty());
}

TEST(FilterablePopoverMenu, DisabledActionsNeverRunAndSelectedActionsAreMarked)
{
    MenuFixture f;
    QList<FilterableMenuAction> actions = {action("a", "Archive"), action("b", "Block"), action("c", "Copy")};
    actions[0].isDisabled = true;
    actions[1].isSelected = true;
    actions[2].isSelected = true;
    actions[2].accessibilityIdentifier = QStringLiteral("menu-copy");
    // An empty subtitle counts as none: the row content shows no subtitle, and the search fields
    // below hold just the title.
    actions[0].subtitle = QString();
    f.present(f.defaults(actions));
    auto* list = f.menu->list();
    EXPECT_EQ(list->activeIndex(), 1) << "the first selected action is the menu's selection";
    // Every selected action gets a checkmark, although only the first one sets the active row.
    EXPECT_TRUE(FilterablePopoverMenuList::rowContent(actions[1]).showsCheckmark);
    EXPECT_TRUE(FilterablePopoverMenuList::rowContent(actions[2]).showsCheckmark);
    EXPECT_TRUE(FilterablePopoverMenuList::rowContent(actions[0]).subtitle.isEmpty());
    EXPECT_EQ(FilterablePopoverMenuList::rowContent(actions[0]).opacity, 0.5);
    EXPECT_EQ(actions[0].searchFields(), QStringList{"Archive"});

    auto* model = list->body()->model();
    // Without an accessibilityIdentifier of its own, a row is identified by the action's id.
    EXPECT_EQ(model->data(model->index(model->rowOfItem(0)), FilterableRowsModel::IdentifierRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(model->data(model->index(model->rowOfItem(2)), FilterableRowsModel::IdentifierRole).toString(), QStringLiteral("menu-copy"));

    // The query leaves only the disabled action, so Return has a match but nothing it may run. The
    // click then tries the same row with the mouse.
    QTest::keyClicks(f.field(), QStringLiteral("archive"));
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.log.isEmpty());
    auto* view = list->body()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(0))).center());
    EXPECT_TRUE(f.log.isEmpty());
}

// The minimum width is the ideal width capped at 240: an ideal of 200 gives 200, and 320 gives
// 240, while the size hint still asks for the full 320.
TEST(FilterablePopoverMenu, WidthFollowsTheIdealWidth)
{
    FilterablePopoverMenuList::Options narrow;
    narrow.idealWidth = 200;
    narrow.maxHeight = 300;
    FilterablePopoverMenuList a(narrow);
    EXPECT_EQ(a.minimumWidth(), 200);
    EXPECT_EQ(a.maximumHeight(), 300);
    FilterablePopoverMenuList::Options wide;
    wide.idealWidth = 320;
    FilterablePopoverMenuList b(wide);
    EXPECT_EQ(b.minimumWidth(), 240);
    EXPECT_EQ(b.sizeHint().width(), 320);
}
