/*
 * Checks the rules behind the filterable lists without showing a widget: fuzzy search, index
 * movement, the decision on what Return does, filter-use events and grouping. The list rules are
 * plain functions of indexes, flags and lists. The Return coordinator adds state on top: it takes
 * that decision, calls the submit or pick callback, and remembers when it last accepted a Return
 * so that another one within 50 ms is dropped. Times are passed in as seconds, so no clock is
 * needed. The shared recorder's sink is global, so the test that installs one also removes it.
 */
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableOptionGrouping.h"
#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tolvane;
namespace L = tolvane::FilterableListLogic;

namespace {

// A small type of its own shows what the templates need: an id to compare. Search fields and the
// enabled state are read through callbacks passed by the caller.
struct Item {
    QString id;
    QStringList fields;
    bool enabled = true;
    bool operator==(const Item&) const = default;
};

QStringList ids(const QList<Item>& items)
{
    QStringList out;
    for (const Item& i : items) out << i.id;
    return out;
}

// Some fields are left empty on purpose, so the filter has to cope with them next to real text.
QList<Item> models()
{
    return {{QStringLiteral("gpt-4o"), {QStringLiteral("gpt-4o"), QStringLiteral("OpenAI"), QStringLiteral("omni"), QString()}},
        {QStringLiteral("gpt-4o-mini"), {QStringLiteral("gpt-4o-mini"), QStringLiteral("OpenAI"), QStringLiteral("small"), QString()}},
        {QStringLiteral("claude-sonnet"), {QStringLiteral("claude-sonnet"), QStringLiteral("Anthropic"), QString(), QString()}}};
}

// Adds one to calls for each item whose fields are read, which lets a test prove that a blank
// query reads none. A null pointer turns counting off.
QList<Item> filter(const QList<Item>& items, const QString& query, int* calls = nullptr)
{
    return FilterableSearch::filter(items, query, [calls](const Item& i) {
        if (calls) ++*calls;
        return i.fields;
    });
}

} // namespace

TEST(FilterableSearch, FuzzyFilterOrdersMatchesAndKeepsInputOrderWhenBlank)
{
    const QList<Item> items = models();
    // Matching is fuzzy: "gpt4o" finds "gpt-4o" without its hyphen, and "sonet" finds "sonnet" one
    // letter short. Whitespace around the query, line breaks included, does not count.
    EXPECT_EQ(ids(filter(items, QStringLiteral("gpt4o"))), (QStringList{QStringLiteral("gpt-4o"), QStringLiteral("gpt-4o-mini")}));
    EXPECT_EQ(ids(filter(items, QStringLiteral("sonet"))), QStringList{QStringLiteral("claude-sonnet")});
    EXPECT_EQ(ids(filter(items, QStringLiteral(" \n sonet \t"))), QStringList{QStringLiteral("claude-sonnet")});
    // Ties keep input order: both OpenAI models match the word exactly.
    EXPECT_EQ(ids(filter(items, QStringLiteral("openai"))), (QStringList{QStringLiteral("gpt-4o"), QStringLiteral("gpt-4o-mini")}));

    int calls = 0;
    EXPECT_EQ(filter(items, QString(), &calls), items);
    EXPECT_EQ(filter(items, QStringLiteral(" \n "), &calls), items);
    EXPECT_EQ(calls, 0) << "a blank query does not read fields";
    // Not blank, but nothing left after normalising: every item in input order.
    EXPECT_EQ(filter(items, QStringLiteral("-")), items);
    EXPECT_EQ(filter(items, QStringLiteral(" : ")), items);
    EXPECT_EQ(filter(items, QStringLiteral("./:")), items);

    // Whitespace alone is not a filter, but a letter after leading whitespace is.
    EXPECT_FALSE(FilterableSearch::isFiltering(QStringLiteral("   ")));
    EXPECT_TRUE(FilterableSearch::isFiltering(QStringLiteral(" a")));
}

// An enabled selection wins. A disabled, unknown or absent one falls back to the first enabled
// item, here "b" at index 1.
TEST(FilterableListLogic, InitialIndexPrefersTheEnabledSelection)
{
    const QList<Item> items = {{QStringLiteral("a"), {}, false}, {QStringLiteral("b"), {}, true}, {QStringLiteral("c"), {}, true}};
    const auto enabled = [](const Item& i) { return i.enabled; };
    EXPECT_EQ(L::resolvedInitialIndex(items, std::optional<QString>(QStringLiteral("c")), enabled), 2);
    EXPECT_EQ(L::resolvedInitialIndex(items, std::optional<QString>(QStringLiteral("a")), enabled), 1);
    EXPECT_EQ(L::resolvedInitialIndex(items, std::optional<QString>(QStringLiteral("zz")), enabled), 1);
    EXPECT_EQ(L::resolvedInitialIndex(items, std::optional<QString>(), enabled), 1);
    // Without the predicate each item counts as enabled, so the same selection "a" now keeps its
    // index 0.
    EXPECT_EQ(L::resolvedInitialIndex(items, std::optional<QString>(QStringLiteral("a"))), 0);
    // With nothing enabled, or no items at all, the result is still 0, so the returned index does
    // not prove that there is an item to pick.
    EXPECT_EQ(L::resolvedInitialIndex(QList<Item>{{QStringLiteral("a"), {}, false}}, std::optional<QString>(QStringLiteral("a")), enabled), 0);
    EXPECT_EQ(L::resolvedInitialIndex(QList<Item>{}, std::optional<QString>(QStringLiteral("a")), enabled), 0);
}

TEST(FilterableListLogic, ClampAndMoveUseTrueModulo)
{
    // An index outside the list goes to the nearest end, and a count of zero or less gives 0
    // instead of a negative index.
    EXPECT_EQ(L::clampedIndex(5, 3), 2);
    EXPECT_EQ(L::clampedIndex(-2, 3), 0);
    EXPECT_EQ(L::clampedIndex(4, 0), 0);
    EXPECT_EQ(L::clampedIndex(4, -1), 0);

    // The result has to be enabled as well: 0 moves on to 1 here, and 7 is first brought down to
    // 2. With nothing enabled the answer is 0.
    EXPECT_EQ(L::clampedEnabledIndex(0, {false, true}), 1);
    EXPECT_EQ(L::clampedEnabledIndex(7, {true, false, true}), 2);
    EXPECT_EQ(L::clampedEnabledIndex(1, {false, false}), 0);
    EXPECT_EQ(L::clampedEnabledIndex(1, {}), 0);

    EXPECT_EQ(L::moveIndex(2, 1, 3), 0);
    EXPECT_EQ(L::moveIndex(0, -1, 3), 2);
    // The C++ remainder of -4 by 3 is -1, which is no valid index; the true modulo gives 2. The
    // same holds for -7 below.
    EXPECT_EQ(L::moveIndex(0, -4, 3), 2);
    EXPECT_EQ(L::moveIndex(1, 4, 3), 2);
    EXPECT_EQ(L::moveIndex(-7, 0, 3), 2);
    EXPECT_EQ(L::moveIndex(0, 1, 0), 0);
    // Adding the two values first would overflow. Reduced by 10 beforehand, each is 7, and 7 + 7 =
    // 14 gives 4.
    EXPECT_EQ(L::moveIndex(std::numeric_limits<qsizetype>::max(), std::numeric_limits<qsizetype>::max(), 10), 4);

    const QList<bool> tft = {true, false, true};
    EXPECT_EQ(L::moveEnabledIndex(0, 1, tft), 2);
    EXPECT_EQ(L::moveEnabledIndex(2, 1, tft), 0);
    // Starting on the disabled index 1, a step back gives 2 and not the neighbour 0. It is the
    // same answer as a step back from 0, the first enabled index.
    EXPECT_EQ(L::moveEnabledIndex(1, -1, tft), 2);
    EXPECT_EQ(L::moveEnabledIndex(0, -1, tft), 2);
    EXPECT_EQ(L::moveEnabledIndex(5, 1, {false, true, false}), 1);
    // A delta of 0 counts as a step forward, so index 0 moves to 1.
    EXPECT_EQ(L::moveEnabledIndex(0, 0, {true, true}), 1);
    EXPECT_EQ(L::moveEnabledIndex(0, -9, {true, true, true}), 2) << "only the sign of delta counts";
    EXPECT_EQ(L::moveEnabledIndex(0, 1, {false, false}), 0);
    EXPECT_EQ(L::moveEnabledIndex(0, 1, {}), 0);

    // Unlike clamping, Return takes no substitute: an index outside the list, or a disabled one
    // further down, gives no index, so a neighbouring row cannot be picked by accident.
    EXPECT_EQ(L::resolvedReturnIndex(2, 2), std::nullopt);
    EXPECT_EQ(L::resolvedReturnIndex(0, 0), std::nullopt);
    EXPECT_EQ(L::resolvedReturnIndex(-1, 3), std::nullopt);
    EXPECT_EQ(L::resolvedReturnIndex(1, 2), 1);
    EXPECT_EQ(L::resolvedEnabledReturnIndex(1, {true, false}), std::nullopt);
    EXPECT_EQ(L::resolvedEnabledReturnIndex(0, {true, false}), 0);
    EXPECT_EQ(L::resolvedEnabledReturnIndex(2, {true, false}), std::nullopt);
}

TEST(FilterableListLogic, ReturnDecision)
{
    using A = FilterableReturnAction;
    FilterableReturnInputs base{.isListOrFilterFocused = true, .activeIndex = 0, .itemCount = 1, .allowPick = true};
    EXPECT_EQ(L::resolveReturnAction(base), A::pick(0)) << "no submit handler: no highlight needed";

    // Focus is checked before anything else: even with a submit handler and a pending search,
    // Return is ignored when neither the list nor the filter has focus.
    FilterableReturnInputs unfocused = base;
    unfocused.isListOrFilterFocused = false;
    unfocused.hasSubmitQuery = true;
    unfocused.isSearchPending = true;
    EXPECT_EQ(L::resolveReturnAction(unfocused), A::ignore());

    // With a submit handler, a pending search makes Return submit the query, although base on its
    // own would pick row 0.
    FilterableReturnInputs pending = base;
    pending.hasSubmitQuery = true;
    pending.isSearchPending = true;
    EXPECT_EQ(L::resolveReturnAction(pending), A::submitQuery());

    // The query has not changed since the last submit, so there is nothing to submit. Where a
    // submit handler exists, a pick also needs a visible highlight.
    FilterableReturnInputs unchanged = base;
    unchanged.hasSubmitQuery = true;
    EXPECT_EQ(L::resolveReturnAction(unchanged), A::ignore());
    unchanged.highlightActive = true;
    EXPECT_EQ(L::resolveReturnAction(unchanged), A::pick(0));

    // With no handler to submit to, a pending search simply blocks the pick that base would allow.
    FilterableReturnInputs pendingNoSubmit = base;
    pendingNoSubmit.isSearchPending = true;
    EXPECT_EQ(L::resolveReturnAction(pendingNoSubmit), A::ignore());

    FilterableReturnInputs outOfRange = base;
    outOfRange.activeIndex = 1;
    EXPECT_EQ(L::resolveReturnAction(outOfRange), A::ignore());
    FilterableReturnInputs notAllowed = base;
    notAllowed.allowPick = false;
    EXPECT_EQ(L::resolveReturnAction(notAllowed), A::ignore());

    // Equality includes the index, which the comparisons with pick(0) above depend on.
    EXPECT_NE(A::pick(0), A::pick(1));
    EXPECT_NE(A::pick(0), A::ignore());
}

TEST(FilterableListLogic, SmallPredicates)
{
    // A blank query, spaces included, allows a pick only when the first argument is true; any real
    // text allows it either way.
    EXPECT_FALSE(L::shouldAllowReturnPick(false, QStringLiteral("  ")));
    EXPECT_TRUE(L::shouldAllowReturnPick(false, QStringLiteral("a")));
    EXPECT_TRUE(L::shouldAllowReturnPick(true, QString()));
    EXPECT_TRUE(L::shouldHandleListKey(false, true));
    EXPECT_FALSE(L::shouldHandleListKey(false, false));
    EXPECT_TRUE(L::isHoverHighlightActive(true, false, true));
    EXPECT_FALSE(L::isHoverHighlightActive(false, true, true));
    EXPECT_FALSE(L::isHoverHighlightActive(true, false, false));
    EXPECT_FALSE(L::isRowHighlightable(false));
    // The first argument can veto on its own. The last two cases differ only in the final
    // argument, which decides there.
    EXPECT_FALSE(L::shouldAutoFocusOnAppear(false, true, false, false));
    EXPECT_TRUE(L::shouldAutoFocusOnAppear(true, true, false, false));
    EXPECT_TRUE(L::shouldAutoFocusOnAppear(true, false, true, true));
    EXPECT_FALSE(L::shouldAutoFocusOnAppear(true, false, true, false));
}

TEST(FilterableListLogic, FilterUseReportsOnlyTheCount)
{
    QList<FilterableFilterEvent> events;
    const FilterableRecorder recorder([&](const FilterableFilterEvent& e) { events.append(e); });
    // A negative count is reported as 0.
    L::recordFilterUsed(-3, recorder);
    L::recordFilterUsed(12, recorder);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].count, 0);
    EXPECT_EQ(events[1].count, 12);
    const FilterableFilterEvent& e = events[1];
    // The event carries the count and fixed labels only. The key is given as "printable", so the
    // typed text does not appear in it.
    EXPECT_EQ(e.kind, QStringLiteral("key"));
    EXPECT_EQ(e.targetAction, QStringLiteral("filter"));
    EXPECT_EQ(e.targetLabel, QStringLiteral("picker-filter"));
    EXPECT_EQ(e.targetRole, QStringLiteral("search"));
    EXPECT_EQ(e.key, QStringLiteral("printable"));
    EXPECT_EQ(e.outcome, QStringLiteral("responded"));

    // The shared recorder forwards to whatever sink is installed when it records.
    const FilterableRecorder shared = FilterableRecorder::shared();
    L::recordFilterUsed(1, shared); // nothing installed: dropped
    FilterableRecorder::installShared([&](const FilterableFilterEvent& ev) { events.append(ev); });
    L::recordFilterUsed(4, shared);
    // Removes the sink, which captures the local events list by reference and would otherwise stay
    // installed after that list is gone.
    FilterableRecorder::installShared({});
    L::recordFilterUsed(5, shared);
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[2].count, 4);
}

namespace {
struct CoordinatorFixture {
    FilterableReturnCoordinator coordinator;
    QList<qsizetype> picks;
    int submits = 0;
    bool accept = true;

    // Records the index before returning accept, so picks also counts refused picks, and accept
    // can be changed between presses. The time is in seconds.
    FilterableReturnAction press(double now, FilterableReturnInputs in)
    {
        return coordinator.trigger(in, now, [this] { ++submits; }, [this](qsizetype i) {
            picks.append(i);
            return accept;
        });
    }
};
// On its own this input always decides for pick(1), so an ignore in the tests below comes from the
// coordinator or its callback.
const FilterableReturnInputs pickable{.isListOrFilterFocused = true, .activeIndex = 1, .itemCount = 3, .allowPick = true};
} // namespace

TEST(FilterableReturnCoordinator, DropsASecondReturnInsideTheWindow)
{
    using A = FilterableReturnAction;
    {
        CoordinatorFixture f;
        EXPECT_EQ(f.press(10.00, pickable), A::pick(1));
        EXPECT_EQ(f.press(10.03, pickable), A::ignore());
        EXPECT_EQ(f.picks.size(), 1) << "the suppressed Return does not call onPick";
    }
    {
        CoordinatorFixture f;
        EXPECT_EQ(f.press(10.00, pickable), A::pick(1));
        // Exactly 50 ms after the accepted Return is already outside the window.
        EXPECT_EQ(f.press(10.05, pickable), A::pick(1));
        EXPECT_EQ(f.picks.size(), 2);
    }
    {
        // Uptimes made from whole milliseconds: an interval of exactly 50 ms is
        // accepted even though 1000.05 - 1000.0 is below 0.05 in binary.
        CoordinatorFixture f;
        EXPECT_EQ(f.press(1'000'000 / 1000.0, pickable), A::pick(1));
        // Dropped at 49 ms, and without restarting the window; otherwise the Return 1 ms later
        // would be dropped too.
        EXPECT_EQ(f.press(1'000'049 / 1000.0, pickable), A::ignore());
        EXPECT_EQ(f.press(1'000'050 / 1000.0, pickable), A::pick(1));
    }
}

TEST(FilterableReturnCoordinator, RefusedPickAndIgnoredReturnDoNotStartTheWindow)
{
    using A = FilterableReturnAction;
    CoordinatorFixture f;
    f.accept = false;
    // The handler is asked and says no, so the caller gets ignore instead of pick(1).
    EXPECT_EQ(f.press(10.00, pickable), A::ignore());
    // -1 is the value of a coordinator that has not accepted a Return yet, and the refused pick
    // leaves it there.
    EXPECT_EQ(f.coordinator.lastTriggerUptime(), -1);
    f.accept = true;
    EXPECT_EQ(f.press(10.01, pickable), A::pick(1)) << "evaluated normally after a refused pick";

    // A Return ignored by the decision itself does not start the window either, so the press 10 ms
    // later still picks.
    CoordinatorFixture g;
    FilterableReturnInputs unfocused = pickable;
    unfocused.isListOrFilterFocused = false;
    EXPECT_EQ(g.press(10.00, unfocused), A::ignore());
    EXPECT_EQ(g.press(10.01, pickable), A::pick(1));

    // Without an onPick handler nothing is picked.
    FilterableReturnCoordinator bare;
    EXPECT_EQ(bare.trigger(pickable, 1.0, {}, {}), A::ignore());
}

TEST(FilterableReturnCoordinator, SubmitStartsTheWindowEvenWithoutAHandler)
{
    using A = FilterableReturnAction;
    // A changed query takes precedence over the pick that pickable would otherwise give.
    FilterableReturnInputs changed = pickable;
    changed.hasSubmitQuery = true;
    changed.queryChangedSinceLastSubmit = true;

    FilterableReturnCoordinator bare;
    EXPECT_EQ(bare.trigger(changed, 5.0, {}, {}), A::submitQuery());
    // The time is stored although no handler ran, so the Return 10 ms later falls inside the
    // window.
    EXPECT_EQ(bare.lastTriggerUptime(), 5.0);
    EXPECT_EQ(bare.trigger(changed, 5.01, {}, {}), A::ignore());

    CoordinatorFixture f;
    EXPECT_EQ(f.press(1.0, changed), A::submitQuery());
    EXPECT_EQ(f.submits, 1);
    EXPECT_TRUE(f.picks.isEmpty());
    FilterableReturnInputs unchanged = changed;
    unchanged.queryChangedSinceLastSubmit = false;
    // The presses lie a full second apart, so the window plays no part and the result comes from
    // the decision alone.
    EXPECT_EQ(f.press(2.0, unchanged), A::ignore()) << "no highlight: Return does not pick behind a caller's search";
    unchanged.highlightActive = true;
    EXPECT_EQ(f.press(3.0, unchanged), A::pick(1));
}

// Names are trimmed before they are compared, so " B " joins "B". Absent, blank and empty groups
// share one untitled section, giving three sections in the order B, A, untitled.
TEST(FilterableOptionGrouping, SectionsFollowFirstAppearanceWithOneUntitledSection)
{
    using Option = FilterableOption<int>;
    const auto option = [](int id, std::optional<QString> group) {
        Option o;
        o.id = id;
        o.title = QString::number(id);
        o.group = std::move(group);
        return o;
    };
    EXPECT_TRUE(FilterableOptionGrouping::sections(QList<Option>{}).isEmpty());

    const auto sections = FilterableOptionGrouping::sections(QList<Option>{option(1, QStringLiteral("B")), option(2, QStringLiteral("A")),
        option(3, QStringLiteral(" B ")), option(4, std::nullopt), option(5, QStringLiteral("A")), option(6, QStringLiteral("  ")),
        option(7, QString())});
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].id, QStringLiteral("B"));
    EXPECT_EQ(sections[0].title, QStringLiteral("B"));
    EXPECT_EQ(sections[1].id, QStringLiteral("A"));
    // The leading null character keeps this id apart from a group that is really named
    // "ungrouped". The size check below, 1 + 9 = 10, shows that the character has not been lost.
    EXPECT_EQ(sections[2].id, QString(QChar(u'\0')) + QStringLiteral("ungrouped"));
    EXPECT_EQ(sections[2].id.size(), 10);
    EXPECT_FALSE(sections[2].title.has_value());
    const auto idsOf = [](const FilterableSection<Option>& s) {
        QList<int> out;
        for (const Option& o : s.items) out << o.id;
        return out;
    };
    EXPECT_EQ(idsOf(sections[0]), (QList<int>{1, 3}));
    EXPECT_EQ(idsOf(sections[1]), (QList<int>{2, 5}));
    EXPECT_EQ(idsOf(sections[2]), (QList<int>{4, 6, 7}));
    // Option sections carry no dividers, unlike the action menu's sections, where each one after
    // the first has one.
    for (const auto& s : sections) EXPECT_FALSE(s.showsLeadingDivider);
}

TEST(FilterableOption, SearchFieldsAndEquality)
{
    FilterableOption<QString> o;
    o.id = QStringLiteral("id");
    o.title = QStringLiteral("T");
    o.subtitle = QString();
    o.keywords = {QStringLiteral("K1"), QString(), QStringLiteral("K2")};
    o.group = QStringLiteral("G");
    o.disabledReason = QStringLiteral("R");
    // An empty subtitle is left out, while an empty keyword keeps its place. Group and disabled
    // reason are not searched.
    EXPECT_EQ(o.searchFields(), (QStringList{QStringLiteral("T"), QStringLiteral("K1"), QString(), QStringLiteral("K2")}));
    o.subtitle = QStringLiteral("S");
    o.searchID = QStringLiteral("I");
    // The order is fixed: title, subtitle, search id, then the keywords.
    EXPECT_EQ(o.searchFields(), (QStringList{QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("K1"),
                                    QString(), QStringLiteral("K2")}));

    FilterableOption<QString> muted = o;
    muted.isMuted = true;
    EXPECT_NE(o, muted);
    // The muted flag goes into both equality and the hash. Equal options must hash alike, or
    // lookups in a hash container would miss them, which the copy below checks.
    EXPECT_NE(qHash(o), qHash(muted));
    EXPECT_EQ(qHash(o), qHash(FilterableOption<QString>(o)));
}

// A pick callback may close the view that owns the coordinator even when it
// refuses the pick; the coordinator used to write its time back afterwards,
// into freed memory (the sanitizer suite reports that as a use after free).
TEST(FilterableReturnCoordinator, ARefusedPickThatDestroysTheCoordinatorIsNotTouchedAfter)
{
    const FilterableReturnInputs in{.isListOrFilterFocused = true, .activeIndex = 0, .itemCount = 1, .allowPick = true};
    auto owner = std::make_unique<FilterableReturnCoordinator>();
    // The call goes through a raw pointer because owner is emptied while trigger is still running.
    FilterableReturnCoordinator* coordinator = owner.get();
    int picks = 0;
    const FilterableReturnAction action = coordinator->trigger(in, 10.0, {}, [&](qsizetype) {
        ++picks;
        // Destroys the coordinator in the middle of its own trigger call. After this callback
        // returns false, trigger may not read or write a member, and has to build its ignore
        // result without them.
        owner.reset(); // the view closes
        return false;
    });
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(owner);
    EXPECT_EQ(action, FilterableReturnAction::ignore());

    // A surviving coordinator still forgets a refused pick, and a copy keeps the state.
    FilterableReturnCoordinator kept;
    EXPECT_EQ(kept.trigger(in, 10.0, {}, [](qsizetype) { return true; }), FilterableReturnAction::pick(0));
    EXPECT_EQ(kept.trigger(in, 20.0, {}, [](qsizetype) { return false; }), FilterableReturnAction::ignore());
    // The accepted pick at 10.0 stays on record: the refused one neither moves the time to 20.0
    // nor resets it to -1.
    EXPECT_EQ(kept.lastTriggerUptime(), 10.0);
    const FilterableReturnCoordinator copy = kept;
    EXPECT_EQ(copy.lastTriggerUptime(), 10.0);
}
