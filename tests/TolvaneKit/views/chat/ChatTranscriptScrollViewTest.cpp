// The transcript scroll view over a plain list model: widgets only for the
// rows near the viewport (recycled), following the end, keeping the first
// row in view when older rows are inserted above, the jump button and its
// count, and centring a row with a highlight that ends on the clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/chat/ChatJumpToLatestButton.h"
#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

/// Rows whose height is given by the model (estimates are a fixed 30).
class FixedRows final : public ChatTranscriptRowProvider {
public:
    explicit FixedRows(QStandardItemModel* model)
        : m_model(model)
    {
    }
    int kindOf(const QModelIndex&) const override { return 0; }
    QWidget* create(int, QWidget* parent) override
    {
        ++created;
        auto* label = new QLabel(parent);
        return label;
    }
    void bind(QWidget* widget, const QModelIndex& index) override
    {
        ++binds;
        auto* label = static_cast<QLabel*>(widget);
        label->setText(index.data(Qt::DisplayRole).toString());
        label->setFixedHeight(index.data(Qt::UserRole + 2).toInt());
    }
    int estimateHeight(const QModelIndex&, int) const override { return 30; }
    void setHighlighted(QWidget* widget, bool on) override { widget->setProperty("highlighted", on); }

    int created = 0;
    int binds = 0;

private:
    QStandardItemModel* m_model;
};

QStandardItem* row(const QString& id, int height = 40)
{
    auto* item = new QStandardItem(id);
    item->setData(id, kIdRole);
    item->setData(height, Qt::UserRole + 2);
    return item;
}

class TranscriptScroll : public ::testing::Test {
protected:
    void fill(int count, int height = 40)
    {
        for (int i = 0; i < count; ++i) model.appendRow(row(QStringLiteral("e%1").arg(i), height));
    }
    void make()
    {
        view = std::make_unique<ChatTranscriptScrollView>(&rows, kIdRole, &clock);
        view->resize(400, 600);
        view->setModel(&model);
        view->show();
        view->layoutNow();
    }
    double screenY(const QString& id) { return view->rowTop(id) - view->verticalScrollBar()->value(); }
    void scrollBy(int delta)
    {
        // A reader's scroll: through the scroll bar while dragging.
        Q_EMIT view->verticalScrollBar()->sliderPressed();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + delta);
        Q_EMIT view->verticalScrollBar()->sliderReleased();
    }

    ManualClock clock;
    QStandardItemModel model;
    FixedRows rows{&model};
    std::unique_ptr<ChatTranscriptScrollView> view;
};

TEST_F(TranscriptScroll, TenThousandRowsGetWidgetsOnlyNearTheViewport)
{
    fill(10'000);
    make();
    // 600 points of viewport and half a viewport above and below: 1200 / 50 ≈ 24 rows.
    EXPECT_LE(view->liveWidgetCount(), 30);
    EXPECT_GT(view->liveWidgetCount(), 10);
    EXPECT_TRUE(view->follows());
    EXPECT_NE(view->widgetFor(QStringLiteral("e9999")), nullptr);
    EXPECT_EQ(view->widgetFor(QStringLiteral("e0")), nullptr);

    // Scrolling through a stretch of the transcript recycles widgets instead of making new ones.
    for (int i = 0; i < 40; ++i) scrollBy(-300); // about 240 rows further up
    EXPECT_LE(view->liveWidgetCount(), 30);
    EXPECT_LE(view->createdWidgetCount(), 40);
    EXPECT_FALSE(view->follows());
}

TEST_F(TranscriptScroll, IdleRefinementMeasuresInSlicesAndKeepsTheEnd)
{
    fill(2000, 64);
    make();
    const int before = view->unmeasuredCount();
    ASSERT_GT(before, 1500);
    const bool more = view->refineSlice(1);
    EXPECT_LT(view->unmeasuredCount(), before);
    while (view->refineSlice(4)) {
    }
    EXPECT_EQ(view->unmeasuredCount(), 0);
    EXPECT_TRUE(more);
    // Following: the end is still in view after every estimate became a measurement.
    EXPECT_LE(view->distanceFromBottom(), 1.0);
    EXPECT_NEAR(view->contentHeight(), 12 + 2000 * 64 + 2000 * 10 + 12 + 1, 1.0);
}

TEST_F(TranscriptScroll, AppendedRowsAreFollowedAtTheEndAndHeldWhenScrolledUp)
{
    fill(100);
    make();
    model.appendRow(row(QStringLiteral("new-1")));
    EXPECT_LE(view->distanceFromBottom(), 1.0);
    EXPECT_NE(view->widgetFor(QStringLiteral("new-1")), nullptr);

    scrollBy(-1000);
    ASSERT_FALSE(view->follows());
    const QString first = QStringLiteral("e70");
    const double y = screenY(first);
    model.appendRow(row(QStringLiteral("new-2")));
    model.appendRow(row(QStringLiteral("new-3"), 300));
    EXPECT_DOUBLE_EQ(screenY(first), y);
    EXPECT_FALSE(view->follows());
}

/// Counts the paint events of the widgets it watches.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
    QHash<QObject*, int> paints;
};

TEST_F(TranscriptScroll, ArrivalsWhileFollowingMoveThePixelsAndPaintOnlyWhatComesIntoView)
{
    fill(100);
    make();
    // The window's next frame: what was made dirty, painted into its backing store.
    auto nextFrame = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(view.get(), QEvent::UpdateRequest);
    };
    nextFrame();
    PaintCounter counter;
    const QList<QString> shown{QStringLiteral("e96"), QStringLiteral("e97"), QStringLiteral("e98"), QStringLiteral("e99")};
    for (const QString& id : shown) {
        ASSERT_NE(view->widgetFor(id), nullptr) << id.toStdString();
        view->widgetFor(id)->installEventFilter(&counter);
    }
    const double before = screenY(QStringLiteral("e99"));

    for (int i = 1; i <= 3; ++i) {
        model.appendRow(row(QStringLiteral("new-%1").arg(i), 40 + 7 * i));
        nextFrame();
    }
    EXPECT_LE(view->distanceFromBottom(), 1.0);
    EXPECT_DOUBLE_EQ(screenY(QStringLiteral("e99")), before - (47 + 54 + 61 + 3 * 10));
    // The rows that only moved kept their pixels; the new ones were painted.
    for (const QString& id : shown) EXPECT_EQ(counter.paints.value(view->widgetFor(id)), 0) << id.toStdString();
    QWidget* newest = view->widgetFor(QStringLiteral("new-3"));
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(view->viewport()->rect().contains(newest->geometry()));

    // Every shown row stands where the layout puts it, also after the viewport moved them all.
    auto expectPlaced = [this] {
        for (int i = 0; i < model.rowCount(); ++i) {
            const QString id = model.item(i)->data(kIdRole).toString();
            if (QWidget* widget = view->widgetFor(id)) {
                EXPECT_EQ(widget->y(), int(std::lround(screenY(id)))) << id.toStdString();
            }
        }
    };
    expectPlaced();

    // A reader's scroll moves the pixels too, and the jump button stays in its corner.
    const QPoint corner = view->findChild<ChatJumpToLatestButton*>()->pos();
    scrollBy(-130);
    nextFrame();
    EXPECT_EQ(view->findChild<ChatJumpToLatestButton*>()->pos(), corner);
    expectPlaced();
}

TEST_F(TranscriptScroll, AHeldChangeInSeveralStepsIsLaidOutOnce)
{
    fill(100);
    make();
    QSignalSpy layouts(view.get(), &ChatTranscriptScrollView::contentHeightChanged);
    const int binds = rows.binds;
    {
        const ChatTranscriptScrollView::LayoutHold hold(view.get());
        // The oldest row leaves, a tall one arrives, a row in view changes.
        model.removeRow(0);
        model.appendRow(row(QStringLiteral("new"), 300));
        // (A label measures again when its text changes.)
        model.item(95)->setData(80, Qt::UserRole + 2);
        model.item(95)->setText(QStringLiteral("e96, longer"));
        {
            const ChatTranscriptScrollView::LayoutHold inner(view.get());
            model.item(96)->setData(90, Qt::UserRole + 2);
            model.item(96)->setText(QStringLiteral("e97, longer"));
        }
        EXPECT_EQ(layouts.count(), 0);
        EXPECT_EQ(rows.binds, binds);
        EXPECT_EQ(view->widgetFor(QStringLiteral("new")), nullptr);
    }
    EXPECT_EQ(layouts.count(), 1);
    ASSERT_NE(view->widgetFor(QStringLiteral("new")), nullptr);
    EXPECT_EQ(view->rowHeight(QStringLiteral("new")), 300);
    EXPECT_EQ(view->rowHeight(QStringLiteral("e96")), 80);
    EXPECT_EQ(view->rowHeight(QStringLiteral("e97")), 90);
    EXPECT_LE(view->distanceFromBottom(), 1.0);
    EXPECT_EQ(view->rowTop(QStringLiteral("e0")), -1);
}

TEST_F(TranscriptScroll, OlderRowsInsertedAboveKeepTheKeptRowInPlace)
{
    fill(300);
    make();
    scrollBy(-(int(view->contentHeight()) + 100)); // to the top
    ASSERT_FALSE(view->follows());
    const double y = screenY(QStringLiteral("e0"));
    // Each older page keeps the row that was first before it.
    for (int i = 0; i < 300; ++i) {
        view->setKeepVisible(QStringLiteral("e0"), i + 1);
        model.insertRow(i, row(QStringLiteral("old%1").arg(i), 52));
    }
    EXPECT_NEAR(screenY(QStringLiteral("e0")), y, 1.0);
    EXPECT_GE(view->verticalScrollBar()->value(), 300 * 40);
    // Older rows are in the layout above the kept row.
    EXPECT_LT(view->rowTop(QStringLiteral("old299")), view->rowTop(QStringLiteral("e0")));
}

TEST_F(TranscriptScroll, JumpButtonCountsArrivalsSinceTheReaderLeft)
{
    fill(200);
    make();
    view->setArrivals(5);
    auto* jump = view->findChild<ChatJumpToLatestButton*>(QStringLiteral("chat-jump-to-latest"));
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(view->showsJump());

    scrollBy(-80); // exactly 80 points away: no button
    EXPECT_FALSE(view->showsJump());
    scrollBy(-1);
    EXPECT_TRUE(view->showsJump());
    EXPECT_TRUE(jump->isVisible());
    EXPECT_EQ(jump->count(), 0);
    EXPECT_EQ(jump->accessibleName(), QStringLiteral("Jump to latest message"));

    view->setArrivals(6);
    EXPECT_EQ(jump->text(), QStringLiteral("1 new message"));
    EXPECT_EQ(jump->accessibleName(), QStringLiteral("1 new messages. Jump to latest"));
    view->setArrivals(8);
    EXPECT_EQ(jump->text(), QStringLiteral("3 new messages"));

    QTest::mouseClick(jump, Qt::LeftButton);
    EXPECT_TRUE(view->follows());
    EXPECT_LE(view->distanceFromBottom(), 1.0);
    EXPECT_FALSE(view->showsJump());

    // Leaving again counts from zero.
    scrollBy(-500);
    EXPECT_EQ(jump->count(), 0);
}

TEST_F(TranscriptScroll, ScrollToRowCentresItAndTheHighlightEndsAfterOneAndAHalfSeconds)
{
    fill(500);
    make();
    QSignalSpy follow(view.get(), &ChatTranscriptScrollView::followChanged);
    ASSERT_TRUE(view->scrollToRow(QStringLiteral("e100"), false));
    EXPECT_FALSE(view->follows());
    EXPECT_EQ(follow.count(), 1);
    const double centre = view->rowTop(QStringLiteral("e100")) + 20 - view->verticalScrollBar()->value();
    EXPECT_NEAR(centre, view->viewport()->height() / 2.0, 2.0);
    QWidget* widget = view->widgetFor(QStringLiteral("e100"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->property("highlighted").toBool());
    EXPECT_EQ(view->highlightedAnchorID(), QStringLiteral("e100"));
    clock.advance(1499);
    EXPECT_EQ(view->highlightedAnchorID(), QStringLiteral("e100"));
    clock.advance(1);
    EXPECT_FALSE(view->highlightedAnchorID().has_value());
    EXPECT_FALSE(widget->property("highlighted").toBool());
    EXPECT_FALSE(view->scrollToRow(QStringLiteral("missing")));
}

TEST(ChatJumpToLatestButton, Labels)
{
    EXPECT_EQ(ChatJumpToLatestButton::label(0), QString());
    EXPECT_EQ(ChatJumpToLatestButton::label(1), QStringLiteral("1 new message"));
    EXPECT_EQ(ChatJumpToLatestButton::label(12), QStringLiteral("12 new messages"));
    EXPECT_EQ(ChatJumpToLatestButton::accessibleLabel(0), QStringLiteral("Jump to latest message"));
    EXPECT_EQ(ChatJumpToLatestButton::accessibleLabel(2), QStringLiteral("2 new messages. Jump to latest"));
}

} // namespace

namespace {

/// Rows of two kinds (the kind in a role), each drawn by its own widget type.
class TwoKinds final : public ChatTranscriptRowProvider {
public:
    int kindOf(const QModelIndex& index) const override { return index.data(Qt::UserRole + 3).toInt(); }
    QWidget* create(int kind, QWidget* parent) override
    {
        if (kind == 1) return new QLabel(parent);
        return new QWidget(parent);
    }
    void bind(QWidget* widget, const QModelIndex& index) override
    {
        // Binding a row to a widget of another kind would be a type confusion.
        ASSERT_EQ(kindOf(index) == 1, qobject_cast<QLabel*>(widget) != nullptr);
        widget->setFixedHeight(30);
    }
    int estimateHeight(const QModelIndex&, int) const override { return 30; }
};

TEST(TranscriptScrollKinds, ARowThatChangesKindGetsAWidgetOfItsNewKind)
{
    QStandardItemModel model;
    for (int i = 0; i < 5; ++i) {
        QStandardItem* item = row(QStringLiteral("k%1").arg(i), 30);
        item->setData(0, Qt::UserRole + 3);
        model.appendRow(item);
    }
    TwoKinds rows;
    ChatTranscriptScrollView view(&rows, kIdRole);
    view.resize(300, 400);
    view.setModel(&model);
    view.show();
    view.layoutNow();
    ASSERT_NE(view.widgetFor(QStringLiteral("k4")), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(view.widgetFor(QStringLiteral("k4"))), nullptr);
    model.item(4)->setData(1, Qt::UserRole + 3); // the same id, now of kind 1
    EXPECT_NE(qobject_cast<QLabel*>(view.widgetFor(QStringLiteral("k4"))), nullptr);
}

} // namespace
