/*
 * Checks how navigation keys change a query, an active row and a highlight flag. Most cases press
 * keys on an Owner, which lends its fields to the modifier through bindings and callbacks: a case
 * sets the fields, presses a key, then reads back the fields and whether the key was handled.
 * Another case checks how Qt key events map to the modifier's keys. The last one drives a whole
 * list with random keys and checks its rows and picks after every step.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"

#include <random>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Key = FilterableKeyboardNavigationModifier::Key;

/// The owner's state of a list driven by the modifier alone.
struct Owner {
    QString query;
    qsizetype activeIndex = 0;
    bool highlightActive = false;
    // Three rows, no per-row flags, focus present, and no stop on the current row at the first
    // arrow. Cases change single members from here.
    FilterableKeyboardNavigationModifier::Inputs inputs{3, std::nullopt, true, false};
    int clears = 0;
    QList<qsizetype> returns;
    bool acceptReturn = true;
    // Declared last, so it is destroyed first, while the fields its bindings and callbacks refer
    // to still exist.
    std::unique_ptr<FilterableKeyboardNavigationModifier> modifier;

    Owner()
    {
        // The bindings and lambdas keep the addresses of this object, so an Owner must stay where
        // it was built. The inputs come through a lambda, so a case can edit them after
        // construction and the next key press sees the change.
        modifier = std::make_unique<FilterableKeyboardNavigationModifier>(FilterableBinding<QString>::to(&query),
            FilterableBinding<qsizetype>::to(&activeIndex), FilterableBinding<bool>::to(&highlightActive), [this] { return inputs; },
            [this] { ++clears; },
            [this](qsizetype row) {
                returns.append(row);
                // This answer becomes the result of handle for Return, which lets a case play an
                // owner that refuses the pick.
                return acceptReturn;
            });
    }
    bool press(Key k) { return modifier->handle(k); }
};

} // namespace

TEST(FilterableKeyboardNavigation, ArrowsWrapAndSkipDisabledRows)
{
    Owner o;
    o.activeIndex = 2;
    o.highlightActive = true;
    EXPECT_TRUE(o.press(Key::down));
    EXPECT_EQ(o.activeIndex, 0);
    EXPECT_TRUE(o.press(Key::up));
    EXPECT_EQ(o.activeIndex, 2);

    // With row 1 disabled, Down from 0 lands on 2, the next Down wraps to 0, and Up from 0 wraps
    // back to 2.
    o.inputs.enabledFlags = QList<bool>{true, false, true};
    o.activeIndex = 0;
    o.press(Key::down);
    EXPECT_EQ(o.activeIndex, 2);
    o.press(Key::down);
    EXPECT_EQ(o.activeIndex, 0);
    o.press(Key::up);
    EXPECT_EQ(o.activeIndex, 2);
}

TEST(FilterableKeyboardNavigation, NothingToMoveOverLeavesTheKeyAlone)
{
    // Three ways to have no row to move to: flags that disable everything, an empty flag list, and
    // no flags with no items. In the first two the item count is still 3, so the flags decide when
    // they are present.
    for (const std::optional<QList<bool>>& flags : {std::optional<QList<bool>>(QList<bool>{false, false}),
             std::optional<QList<bool>>(QList<bool>{}), std::optional<QList<bool>>()}) {
        Owner o;
        o.inputs.enabledFlags = flags;
        if (!flags) o.inputs.itemCount = 0;
        // Starts away from 0, so that a key which wrongly reset the row would show up.
        o.activeIndex = 1;
        EXPECT_FALSE(o.press(Key::down));
        EXPECT_FALSE(o.press(Key::up));
        EXPECT_EQ(o.activeIndex, 1);
        EXPECT_FALSE(o.highlightActive);
    }
}

TEST(FilterableKeyboardNavigation, FirstArrowShowsTheCurrentRowOnlyForABlankQuery)
{
    // Blank query and no highlight yet: the first Down only lights row 1, the second moves from 1
    // to 2.
    Owner o;
    o.inputs.activateCurrentOnFirstArrow = true;
    o.activeIndex = 1;
    EXPECT_TRUE(o.press(Key::down));
    EXPECT_TRUE(o.highlightActive);
    EXPECT_EQ(o.activeIndex, 1);
    o.press(Key::down);
    EXPECT_EQ(o.activeIndex, 2);

    // With text in the query the first arrow moves at once, from 1 to 2, although the same option
    // is on.
    Owner typed;
    typed.inputs.activateCurrentOnFirstArrow = true;
    typed.query = QStringLiteral("x");
    typed.activeIndex = 1;
    typed.press(Key::down);
    EXPECT_EQ(typed.activeIndex, 2);

    // Row 2 is current but disabled, so there is nothing to show first. The step counts from row
    // 0, the first enabled one, and ends on 1; counting from 2 would have given 3.
    Owner disabledCurrent;
    disabledCurrent.inputs = {4, QList<bool>{true, true, false, true}, true, true};
    disabledCurrent.activeIndex = 2;
    disabledCurrent.press(Key::down);
    EXPECT_EQ(disabledCurrent.activeIndex, 1) << "the step starts from the first enabled row";
}

TEST(FilterableKeyboardNavigation, ReturnNeedsAHighlightOrAQueryAndAnEnabledRow)
{
    Owner o;
    EXPECT_FALSE(o.press(Key::returnKey));
    EXPECT_TRUE(o.returns.isEmpty());

    // The text alone now makes Return eligible, without a highlight, so the disabled row 0 is what
    // stops it.
    o.query = QStringLiteral("a");
    o.inputs.enabledFlags = QList<bool>{false, true, true};
    EXPECT_FALSE(o.press(Key::returnKey)) << "the active row is disabled";
    EXPECT_TRUE(o.returns.isEmpty());

    o.activeIndex = 1;
    EXPECT_TRUE(o.press(Key::returnKey));
    EXPECT_EQ(o.returns, QList<qsizetype>{1});
    o.acceptReturn = false;
    EXPECT_FALSE(o.press(Key::returnKey)) << "a refused pick lets the key go on";
}

TEST(FilterableKeyboardNavigation, EscapeClearsAnyTextIncludingSpaces)
{
    Owner o;
    // Two spaces count as text for Escape, which looks for an empty query and not for a blank one.
    o.query = QStringLiteral("  ");
    o.activeIndex = 2;
    o.highlightActive = true;
    EXPECT_TRUE(o.press(Key::escape));
    EXPECT_EQ(o.query, QString());
    EXPECT_EQ(o.activeIndex, 0);
    EXPECT_FALSE(o.highlightActive);
    EXPECT_EQ(o.clears, 1);
    // The query is now empty, so the second Escape is left unhandled and the clear callback does
    // not run again.
    EXPECT_FALSE(o.press(Key::escape));
    EXPECT_EQ(o.clears, 1);
}

TEST(FilterableKeyboardNavigation, UnfocusedListIgnoresEveryKey)
{
    Owner o;
    o.inputs.isListOrFilterFocused = false;
    // The text and the highlight would let Escape and Return act if the list had focus, so the
    // refusals below come from the missing focus alone.
    o.query = QStringLiteral("q");
    o.highlightActive = true;
    for (Key k : {Key::down, Key::up, Key::returnKey, Key::escape}) EXPECT_FALSE(o.press(k));
    EXPECT_EQ(o.query, QStringLiteral("q"));
    EXPECT_EQ(o.activeIndex, 0);
    EXPECT_TRUE(o.returns.isEmpty());
}

TEST(FilterableKeyboardNavigation, OnlyPlainNavigationKeysAreHandled)
{
    const auto keyOf = [](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return FilterableKeyboardNavigationModifier::keyOf(&e);
    };
    EXPECT_EQ(keyOf(Qt::Key_Down, Qt::NoModifier), Key::down);
    // The keypad's Enter arrives with KeypadModifier set, so that modifier must not disqualify it.
    // Shift is tolerated as well, while Control turns Return into a key that is left alone.
    EXPECT_EQ(keyOf(Qt::Key_Enter, Qt::KeypadModifier), Key::returnKey);
    EXPECT_EQ(keyOf(Qt::Key_Down, Qt::ShiftModifier), Key::down);
    EXPECT_EQ(keyOf(Qt::Key_Return, Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(keyOf(Qt::Key_Tab, Qt::NoModifier), std::nullopt);
    EXPECT_EQ(keyOf(Qt::Key_PageDown, Qt::NoModifier), std::nullopt);
}

// Random key sessions over lists with random disabled rows: the active row is
// always a visible row (or 0 when there is none), and nothing disabled is ever
// picked.
TEST(FilterableKeyboardNavigation, RandomSessionsKeepTheActiveRowInRangeAndNeverPickDisabledRows)
{
    // The standard fixes the output of mt19937 for a given seed, so a failing session and step can
    // be reached again by rerunning.
    std::mt19937 random(20240611);
    const QStringList words = {"alpha", "beta", "gamma", "delta", "alpine", "betamax", "gambit", "deltoid", "zeta"};
    for (int session = 0; session < 25; ++session) {
        ListFixture f;
        QList<Row> items;
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i) {
            // The index at the end keeps titles distinct even when the same word is drawn twice.
            Row r{QString::number(i), words.at(int(random() % words.size())) + QString::number(i)};
            r.disabled = random() % 3 == 0;
            items.append(r);
        }
        auto o = f.defaults(items);
        // The count is tested first because a remainder by zero is undefined. The chosen row may
        // be a disabled one.
        if (count > 0 && random() % 2) o.selectedID = QString::number(int(random() % count));
        // About a third of the sessions have a submit handler, so that Return is also tried where
        // it can submit instead of pick.
        if (random() % 3 == 0) o.onSubmitQuery = [] {};
        f.make(o);
        for (int step = 0; step < 80; ++step) {
            switch (random() % 9) {
            case 0:
            case 1: f.key(Qt::Key_Down); break;
            case 2: f.key(Qt::Key_Up); break;
            case 3: f.key(Qt::Key_Return); break;
            case 4: f.key(Qt::Key_Escape); break;
            case 5: QTest::keyClick(f.field(), char('a' + random() % 8)); break;
            case 6: f.key(Qt::Key_Backspace); break;
            // Steps of 0 to 79 ms land on both sides of the 50 ms window in which a repeated
            // Return is ignored.
            case 7: f.clock.advance(qint64(random() % 80)); break;
            // Keeps a prefix of 0 to count items, so the list can shrink to nothing under the
            // active row and grow back later.
            case 8: f.list->setItems(items.mid(0, qsizetype(random() % (count + 1)))); break;
            }
            const qsizetype visible = f.list->visibleItemCount();
            const qsizetype active = f.list->activeIndex();
            if (visible == 0) ASSERT_EQ(active, 0) << "session " << session << " step " << step;
            else ASSERT_TRUE(active >= 0 && active < visible) << "session " << session << " step " << step << ": " << active << " of " << visible;
            for (const Row& picked : f.picks) ASSERT_FALSE(picked.disabled) << "picked disabled row " << picked.id.toStdString();
        }
    }
}
