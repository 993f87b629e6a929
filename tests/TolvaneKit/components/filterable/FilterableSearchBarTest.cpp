/*
 * Drives the search bar with real key and mouse events and checks the signals and widget state
 * that follow. A test calls make once on each BarFixture it builds, attaches its spies before the
 * window is shown so that early signals are counted, and then acts on the field or the clear
 * button. The second line edit in the window gives the focus somewhere else to go. Text typed by
 * the user has to reach queryChanged, while text set through setQuery must not.
 */
#include "FilterableTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace tolvane;
using namespace tolvane::test;

namespace {
struct BarFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FilterableSearchBar* bar = nullptr;
    QWidget* other = nullptr;

    // Deleting the window deletes the bar and the other field with it, as they are its children;
    // the raw pointers must not be used after that.
    ~BarFixture() { window.reset(); }

    /// `otherFirst`: another field comes first in the window, so it takes
    /// the window's initial focus.
    void make(FilterableSearchBar::Options o, bool otherFirst = false)
    {
        auto* layout = new QVBoxLayout(window.get());
        // Qt's focus chain follows the order in which widgets are created, so this order decides
        // who gets the initial focus. The layout order below is the same in both cases.
        if (otherFirst) other = new QLineEdit(window.get());
        bar = new FilterableSearchBar(std::move(o), window.get());
        if (!otherFirst) other = new QLineEdit(window.get());
        layout->addWidget(bar);
        layout->addWidget(other);
    }
};
} // namespace

TEST(FilterableSearchBar, ClearButtonFollowsTheRawTextAndClearsFirst)
{
    BarFixture f;
    f.make({.prompt = QStringLiteral("Filter")});
    QSignalSpy edits(f.bar, &FilterableSearchBar::queryChanged);
    // The start value tells a signal that never came apart from one that came with an empty query.
    QString queryAtClear = QStringLiteral("unset");
    // Reads the query while the signal is being delivered, which proves that the text is already
    // empty when cleared reaches its listeners.
    QObject::connect(f.bar, &FilterableSearchBar::cleared, [&] { queryAtClear = f.bar->query(); });
    showActive(f.window.get());

    EXPECT_FALSE(f.bar->clearButton()->isVisible());
    // A single blank is enough, since the button follows the text as typed, without trimming.
    QTest::keyClick(f.bar->field(), Qt::Key_Space);
    EXPECT_TRUE(f.bar->clearButton()->isVisible()) << "one blank shows the clear button";
    EXPECT_EQ(f.bar->clearButton()->objectName(), QStringLiteral("filterable-picker-clear"));
    EXPECT_EQ(f.bar->clearButton()->accessibleName(), QStringLiteral("Clear filter"));
    QTest::mouseClick(f.bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(queryAtClear, QString());
    EXPECT_FALSE(f.bar->clearButton()->isVisible());
    // One edit for the blank and one for the clear; index 1 is the clear and carries empty text.
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits.at(1).at(0).toString(), QString());
    EXPECT_TRUE(f.bar->field()->hasFocus()) << "clearing does not move the focus";
}

TEST(FilterableSearchBar, FocusOnAppearanceAndFocusReports)
{
    {
        BarFixture f;
        f.make({.prompt = QStringLiteral("Filter"), .autoFocusOnDesktop = true});
        // Connected before the window is shown, because the focus arrives while the window becomes
        // active.
        QSignalSpy focus(f.bar, &FilterableSearchBar::focusChanged);
        showActive(f.window.get());
        EXPECT_TRUE(f.bar->field()->hasFocus());
        // The number of reports on appearance is left open; what counts is that the last one says
        // true.
        ASSERT_GE(focus.size(), 1);
        EXPECT_TRUE(focus.last().at(0).toBool());
        f.other->setFocus();
        EXPECT_FALSE(focus.last().at(0).toBool());
        EXPECT_FALSE(f.bar->isSearchFocused());
    }
    {
        BarFixture f;
        // The other field is created first and takes the initial focus, so a bar without auto
        // focus has nothing to report until setFocus below.
        f.make({.prompt = QStringLiteral("Filter"), .autoFocusOnDesktop = false}, true);
        QSignalSpy focus(f.bar, &FilterableSearchBar::focusChanged);
        showActive(f.window.get());
        EXPECT_FALSE(f.bar->field()->hasFocus());
        EXPECT_EQ(focus.size(), 0);
        f.bar->field()->setFocus();
        ASSERT_EQ(focus.size(), 1);
        EXPECT_TRUE(focus.at(0).at(0).toBool());
    }
}

TEST(FilterableSearchBar, ReturnSubmitsAndDisabledBarIsDimmed)
{
    BarFixture f;
    f.make({.prompt = QStringLiteral("Find"), .searchAccessibilityIdentifier = QStringLiteral("models-search")});
    QSignalSpy submits(f.bar, &FilterableSearchBar::submitted);
    showActive(f.window.get());
    EXPECT_EQ(f.bar->field()->objectName(), QStringLiteral("models-search"));
    EXPECT_EQ(f.bar->field()->accessibleName(), QStringLiteral("Find"));
    EXPECT_EQ(f.bar->field()->placeholderText(), QStringLiteral("Find"));
    QTest::keyClick(f.bar->field(), Qt::Key_Return);
    EXPECT_EQ(submits.size(), 1);

    f.bar->setDisabled(true);
    EXPECT_FALSE(f.bar->field()->isEnabled());
    EXPECT_FALSE(f.bar->clearButton()->isEnabled());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(f.bar->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.55);
    f.bar->setDisabled(false);
    // Enabling removes the effect altogether; an effect left in place at opacity 1.0 would fail
    // here.
    EXPECT_EQ(f.bar->graphicsEffect(), nullptr);
}

TEST(FilterableSearchBar, PlainInputHasNoIcon)
{
    BarFixture plain;
    plain.make({.prompt = QStringLiteral("x"), .style = FilterableSearchBarStyle::plainInput});
    // The icon is recognised as a QLabel child, so any other label added to the plain style would
    // fail this check. The window need not be shown, since findChild searches the object tree.
    EXPECT_EQ(plain.bar->findChild<QLabel*>(), nullptr);
    BarFixture framed;
    framed.make({.prompt = QStringLiteral("x"), .style = FilterableSearchBarStyle::capsule});
    EXPECT_NE(framed.bar->findChild<QLabel*>(), nullptr);
}

TEST(FilterableSearchBar, SetQueryIsNotAnEdit)
{
    BarFixture f;
    f.make({.prompt = QStringLiteral("x")});
    QSignalSpy edits(f.bar, &FilterableSearchBar::queryChanged);
    f.bar->setQuery(QStringLiteral("abc"));
    EXPECT_EQ(f.bar->query(), QStringLiteral("abc"));
    EXPECT_EQ(edits.size(), 0);
    // A child of a hidden window is never visible, so the window must be shown before the button
    // can be checked.
    showActive(f.window.get());
    EXPECT_TRUE(f.bar->clearButton()->isVisible());
}
