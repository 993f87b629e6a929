/*
 * Tests the form row that shows a choice and opens a sheet or a popover to change it. RowFixture
 * owns the window, the clock and the selection that the row reads and writes through a binding. A
 * case adjusts the default options, calls make, and often opens the list with a click; then it
 * picks or closes, and checks the selection, the recorded callbacks and the row's text. The last
 * case only measures text widths and needs no window.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterablePickerRow.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Option = FilterableOption<int>;
using PickerRow = FilterablePickerRow<int>;

// Takes a plain character pointer, which QStringLiteral cannot, so the title is converted from
// UTF-8 at run time.
Option option(int id, const char* title, bool disabled = false)
{
    Option o;
    o.id = id;
    o.title = QString::fromUtf8(title);
    o.isDisabled = disabled;
    return o;
}

struct RowFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ManualClock clock;
    std::optional<int> selection;
    // Pairs the picked id with the selection as it stood during the callback, which shows whether
    // the binding was written before the callback ran.
    QList<std::pair<int, std::optional<int>>> selected;
    // Not owned here: the window is the row's Qt parent and deletes it.
    PickerRow* row = nullptr;

    // Members are destroyed in reverse order, which would leave the window for last. Resetting it
    // here deletes the row while the clock and the selection it points to still exist.
    ~RowFixture() { window.reset(); }

    PickerRow::Options defaults()
    {
        PickerRow::Options o;
        o.title = QStringLiteral("Effort");
        o.selection = FilterableBinding<std::optional<int>>::to(&selection);
        // High is disabled, and id 2 occurs twice, so cases can check skipping and which duplicate
        // gives the text.
        o.options = {option(1, "Low"), option(2, "Medium"), option(3, "High", true), option(2, "Medium again")};
        o.placeholder = QStringLiteral("Choose");
        o.prompt = QStringLiteral("Search");
        o.emptyMessage = QStringLiteral("Nothing");
        o.onSelect = [this](const Option& picked) { selected.append({picked.id, selection}); };
        o.recorder = FilterableRecorder();
        o.clock = &clock;
        return o;
    }

    // Call it once per fixture, since a widget can have only one layout.
    void make(PickerRow::Options o)
    {
        auto* layout = new QVBoxLayout(window.get());
        row = new PickerRow(std::move(o), window.get());
        layout->addWidget(row);
        showActive(window.get());
    }

    // Returns null when the click presented nothing. The list is a window of its own and is made
    // active before it is returned, so that typed keys find their focus.
    QWidget* openList()
    {
        QTest::mouseClick(row, Qt::LeftButton);
        QWidget* list = row->presentedList();
        if (!list) return nullptr;
        QApplication::setActiveWindow(list);
        // A fatal ASSERT returns without a value, so a function with a result has to use EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(list));
        return list;
    }
};

} // namespace

TEST(FilterablePickerRow, ShowsTheChoiceTheFallbackOrThePlaceholder)
{
    RowFixture f;
    auto o = f.defaults();
    f.make(o);
    EXPECT_EQ(f.row->displayValue(), QStringLiteral("Choose"));
    EXPECT_FALSE(f.row->hasSelectionText());
    EXPECT_EQ(f.row->accessibleName(), QStringLiteral("Effort, Choose"));

    f.selection = 2;
    // The selection is a plain variable that announces nothing, so the row is refreshed before its
    // accessible texts are read. The display value follows the binding even without this, as the
    // next step shows.
    f.row->refresh();
    EXPECT_EQ(f.row->displayValue(), QStringLiteral("Medium")) << "the first option with the identity";
    EXPECT_TRUE(f.row->hasSelectionText());
    EXPECT_EQ(f.row->accessibleName(), QStringLiteral("Effort, Medium"));
    EXPECT_EQ(f.row->accessibleDescription(), QStringLiteral("Medium"));

    // No option has id 9. Without a fallback title the placeholder returns and does not count as
    // selection text; with one, "Custom 9" does count.
    f.selection = 9;
    EXPECT_EQ(f.row->displayValue(), QStringLiteral("Choose"));
    EXPECT_FALSE(f.row->hasSelectionText());

    RowFixture g;
    auto withFallback = g.defaults();
    withFallback.fallbackTitle = [](const int& v) { return QStringLiteral("Custom %1").arg(v); };
    g.make(withFallback);
    g.selection = 9;
    EXPECT_EQ(g.row->displayValue(), QStringLiteral("Custom 9"));
    EXPECT_TRUE(g.row->hasSelectionText());
}

TEST(FilterablePickerRow, SheetPickWritesTheBindingThenTellsThenCloses)
{
    RowFixture f;
    auto o = f.defaults();
    o.allowsClearSelection = true;
    f.make(o);
    QWidget* list = f.openList();
    // A class template cannot carry Q_OBJECT, which qobject_cast needs, so the type is checked
    // with dynamic_cast.
    auto* sheet = dynamic_cast<FilterablePickerSheet<int>*>(list);
    ASSERT_NE(sheet, nullptr) << "automatic opens the sheet";
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Effort"));
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("filterable-picker-clear-selection")), nullptr)
        << "nothing chosen yet: no clear row";
    QLineEdit* field = sheet->list()->searchBar()->field();
    // Two options match "med", but both have id 2, so the recorded pick is 2 whichever ranks
    // first.
    QTest::keyClicks(field, QStringLiteral("med"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(f.selected.size(), 1);
    // The second 2 is the selection seen inside the callback: the binding had already been
    // written.
    EXPECT_EQ(f.selected[0], (std::pair<int, std::optional<int>>{2, 2}));
    EXPECT_FALSE(f.row->isPresented());
    EXPECT_EQ(f.row->displayValue(), QStringLiteral("Medium"));
}

TEST(FilterablePickerRow, PopoverPicksAndNeverOffersClearSelection)
{
    RowFixture f;
    auto o = f.defaults();
    o.presentation = FilterablePickerPresentation::popover;
    o.allowsClearSelection = true;
    // A selection is present and clearing is allowed, so the missing clear button below comes from
    // the popover itself.
    f.selection = 1;
    f.make(o);
    QWidget* list = f.openList();
    auto* popover = qobject_cast<FilterablePopover*>(list);
    ASSERT_NE(popover, nullptr);
    auto* container = dynamic_cast<FilterableListContainer<Option>*>(popover->content());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(popover->findChild<QPushButton*>(QStringLiteral("filterable-picker-clear-selection")), nullptr);
    EXPECT_EQ(container->activeIndex(), 0);
    QLineEdit* field = container->searchBar()->field();
    QTest::keyClick(field, Qt::Key_Down); // shows the choice
    QTest::keyClick(field, Qt::Key_Down); // Medium
    QTest::keyClick(field, Qt::Key_Down); // skips disabled High, to "Medium again"
    EXPECT_EQ(container->activeIndex(), 3);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(f.selected.size(), 1);
    EXPECT_EQ(f.selected[0].first, 2);
    EXPECT_EQ(f.selection, 2);
    // Deferred deletes are delivered first, so the check sees the row after the popover has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.row->isPresented());
}

TEST(FilterablePickerRow, DisabledFieldDoesNotOpen)
{
    RowFixture f;
    f.make(f.defaults());
    f.row->setEnabled(false);
    QTest::mouseClick(f.row, Qt::LeftButton);
    EXPECT_FALSE(f.row->isPresented());
}

TEST(FilterablePickerRow, ClosingWithoutAPickChangesNothing)
{
    RowFixture f;
    f.selection = 1;
    f.make(f.defaults());
    QWidget* list = f.openList();
    auto* sheet = dynamic_cast<FilterablePickerSheet<int>*>(list);
    ASSERT_NE(sheet, nullptr);
    // Done closes the sheet without picking, so the selection stays 1 and the callback is not run.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(f.row->isPresented());
    EXPECT_EQ(f.selection, 1);
    EXPECT_TRUE(f.selected.isEmpty());
}

TEST(FilterablePickerRow, AChoiceThatFitsBesideTheLabelIsShownWhole)
{
    using PickerRow = FilterablePickerRow<int>;
    for (const double size : {10.0, 11.0, 12.5, 13.0, 15.0}) {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        for (const QString& value : {QStringLiteral("Home server"), QStringLiteral("Claude Code"), QStringLiteral("Newest first"),
                                    QStringLiteral("Studio Mac mini")}) {
            // A row width of 1000 leaves ample room, so the result is the text's own need. If it
            // were even slightly short, elidedText would put an ellipsis in the middle and the
            // comparison would fail.
            const int width = PickerRow::valueWidthFor(font, value, 1000);
            EXPECT_EQ(metrics.elidedText(value, Qt::ElideMiddle, width), value) << size << " " << value.toStdString();
        }
    }
    // The text needs more than the row can give, so the limit applies: half of 60 is 30.
    EXPECT_EQ(PickerRow::valueWidthFor(QGuiApplication::font(), QStringLiteral("a rather long machine name"), 60), 30)
        << "at most half the row";
}
