/*
 * Checks how sections turn into the flat row list of the filterable bodies, and how a list
 * container presents it. The static entries() functions take sections and flags and return pairs
 * of kind and index, so row order can be compared without building a widget. The container cases
 * build a real list through ListFixture: options first, then make(), then typing or a setter. They
 * read the outcome back from the model, the view or the child labels.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterableNativeListBody.h"
#include "TolvaneKit/components/filterable/FilterableRowContainer.h"
#include "TolvaneKit/components/filterable/FilterableScrollBody.h"

#include <QtWidgets/QLabel>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Kind = FilterableRowsModel::Kind;
using Entry = FilterableRowsModel::Entry;

// Bundles sections with the two state flags; by default the content is neither empty nor loading.
FilterableBodyContent content(QList<FilterableBodySection> sections, bool isEmpty = false, bool isLoading = false)
{
    FilterableBodyContent c;
    c.sections = std::move(sections);
    c.isEmpty = isEmpty;
    c.isLoading = isLoading;
    return c;
}

} // namespace

TEST(FilterableScrollBody, EntriesPlaceDividersHeadersAndBlocks)
{
    // Each section gives an id, a title, an item count and a leading-divider flag. In the expected
    // lists, headers and dividers carry the section's index, while items are numbered straight
    // through: "a" holds item 0, "b" holds none, and "c" holds items 1 and 2.
    const QList<FilterableBodySection> sections = {{"a", "First", 1, true}, {"b", "", 0, true}, {"c", "Third", 2, false}};
    // The first section never gets a divider; a later one with a leading
    // divider does; an untitled section has no header but keeps its divider.
    EXPECT_EQ(FilterableScrollBody::entries(content(sections), false, false, false, true),
        (QList<Entry>{{Kind::header, 0}, {Kind::item, 0}, {Kind::divider, 1}, {Kind::header, 2}, {Kind::item, 1}, {Kind::item, 2},
            {Kind::spacer, 0}}));
    // Section dividers everywhere but before the first section; a plain stack has no bottom spacer.
    EXPECT_EQ(FilterableScrollBody::entries(content(sections), true, true, true, false),
        (QList<Entry>{{Kind::top, 0}, {Kind::header, 0}, {Kind::item, 0}, {Kind::divider, 1}, {Kind::divider, 2}, {Kind::header, 2},
            {Kind::item, 1}, {Kind::item, 2}, {Kind::bottom, 0}}));
    // Empty wins over sections; loading wins over empty; blocks stay around both.
    EXPECT_EQ(FilterableScrollBody::entries(content(sections, true), false, true, true, false),
        (QList<Entry>{{Kind::top, 0}, {Kind::empty, 0}, {Kind::bottom, 0}}));
    // With both flags set a loading entry replaces the empty one. The next check sets loading
    // without empty, and the item stays.
    EXPECT_EQ(FilterableScrollBody::entries(content(sections, true, true), false, false, false, false), (QList<Entry>{{Kind::loading, 0}}));
    EXPECT_EQ(FilterableScrollBody::entries(content({{"a", "", 1, false}}, false, true), false, false, false, false),
        (QList<Entry>{{Kind::item, 0}}))
        << "loading alone changes nothing";
}

TEST(FilterableNativeListBody, PlainListHasNoTitlesGroupedListHasPlainTitles)
{
    const QList<FilterableBodySection> sections = {{"a", "First", 1, true}, {"b", "", 0, false}};
    // The plain list marks the start of each section with a sectionTop entry and drops the title
    // "First". The empty section "b" still gets its entry.
    EXPECT_EQ(FilterableNativeListBody::entries(content(sections), FilterableListStyle::plainList, false, false, true),
        (QList<Entry>{{Kind::sectionTop, 0}, {Kind::item, 0}, {Kind::sectionTop, 1}}));
    // Here the title becomes a header, and the untitled, empty section "b" adds no entry at all.
    EXPECT_EQ(FilterableNativeListBody::entries(content(sections), FilterableListStyle::groupedList, true, true, false),
        (QList<Entry>{{Kind::top, 0}, {Kind::header, 0}, {Kind::item, 0}, {Kind::bottom, 0}}));
    EXPECT_EQ(FilterableNativeListBody::entries(content(sections, true, true), FilterableListStyle::groupedList, true, false, false),
        (QList<Entry>{{Kind::top, 0}, {Kind::loading, 0}}));
}

TEST(FilterableRowContainer, HighlightAndHoverRules)
{
    EXPECT_FALSE(FilterableRowContainer::effectiveHighlight(true, false));
    EXPECT_TRUE(FilterableRowContainer::effectiveHighlight(true, true));
    // The smaller radius of 6 needs both flags; with either one off the radius is 9.
    EXPECT_EQ(FilterableRowContainer::highlightRadius(true, true), 6);
    EXPECT_EQ(FilterableRowContainer::highlightRadius(true, false), 9);
    EXPECT_EQ(FilterableRowContainer::highlightRadius(false, true), 9) << "a plain row keeps the 9-point radius";
    EXPECT_FALSE(FilterableRowContainer::showsHoverFill(true, true, false, true, true));
    EXPECT_TRUE(FilterableRowContainer::showsHoverFill(true, true, true, false, true));
    EXPECT_FALSE(FilterableRowContainer::showsHoverFill(false, true, true, true, false));

    FilterableRowContent c;
    c.title = QStringLiteral("A title");
    EXPECT_EQ(FilterableRowContainer::contentHeight(c, 300), 44);
    // The text is one unbroken run of 400 letters, so it must be split inside the word to fit a
    // width of 300.
    c.subtitle = QString(400, u'w');
    c.subtitleMaxLines = 2;
    const int two = FilterableRowContainer::contentHeight(c, 300);
    // Zero stands for no line limit, not for no lines, so the row must grow beyond its two-line
    // height.
    c.subtitleMaxLines = 0;
    EXPECT_GT(FilterableRowContainer::contentHeight(c, 300), two) << "an unlimited subtitle wraps onto more lines";
}

TEST(FilterableListContainer, SectionTitlesAndListCarryTheirIdentifiers)
{
    ListFixture f;
    QList<Row> items = {{"1", "apple", false, "Fruit"}, {"2", "beet", false, "Roots"}};
    auto o = f.defaults(items);
    o.groupBy = [](const Row& r) -> std::optional<QString> { return r.group; };
    o.listAccessibilityIdentifier = QStringLiteral("produce-list");
    o.sectionHeaderAccessibilityIdentifier = [](const QString& title) { return QStringLiteral("section-") + title.toLower(); };
    o.rowAccessibilityIdentifier = [](const Row& r) { return QStringLiteral("row-") + r.id; };
    f.make(o);
    auto* view = f.list->body()->view();
    EXPECT_EQ(view->objectName(), QStringLiteral("produce-list"));
    auto* model = f.list->body()->model();
    QStringList ids;
    // Reads the identifiers row by row, headers included, which also proves that each header comes
    // before its group's items. The empty string at the end is a further row after "row-2" that
    // has no identifier.
    for (int row = 0; row < model->rowCount(); ++row) ids << model->data(model->index(row), FilterableRowsModel::IdentifierRole).toString();
    EXPECT_EQ(ids, (QStringList{"section-fruit", "row-1", "section-roots", "row-2", ""}));
}

TEST(FilterableListContainer, EmptySectionsShowWhileNotFilteringWhenAsked)
{
    ListFixture f;
    auto o = f.defaults({});
    o.showsEmptySectionsWhenNotFiltering = true;
    // The builder ignores the query and returns a titled section without items both times. The
    // different outcome after typing "x" therefore comes from the container's own rule: an empty
    // section counts as content just while no filter is active.
    o.sectionsBuilder = [](const QString&) { return QList<FilterableSection<Row>>{{QStringLiteral("s"), QStringLiteral("Pinned"), {}, false}}; };
    f.make(o);
    EXPECT_FALSE(f.list->isShowingEmptyState());
    f.type(QStringLiteral("x"));
    EXPECT_TRUE(f.list->isShowingEmptyState());
}

TEST(FilterableListContainer, LoadingRowReplacesTheEmptyState)
{
    ListFixture f;
    auto o = f.defaults({});
    o.isLoading = true;
    o.loadingMessage = QStringLiteral("Loading models");
    // The container calls this factory for its top block. The label is later found among the
    // list's children, so it lives in the list's widget tree.
    o.topContent = [] { return new QLabel(QStringLiteral("top block")); };
    f.make(o);
    QStringList texts;
    for (QLabel* l : f.list->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Loading models")));
    EXPECT_TRUE(texts.contains(QStringLiteral("top block")));
    f.list->setIsLoading(false);
    texts.clear();
    // Widgets released with deleteLater() stay in the tree until their DeferredDelete event is
    // handled, and no event loop runs here. Sending those events now keeps findChildren from
    // returning a label that is already on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QLabel* l : f.list->findChildren<QLabel*>()) texts << l->text();
    EXPECT_FALSE(texts.contains(QStringLiteral("Loading models")));
    EXPECT_TRUE(texts.contains(QStringLiteral("top block")));
}
