/*
 * Checks how the model picker turns a catalogue and the user's inputs into what is shown and what
 * the keyboard can reach. Data passes through two steps: resolve() filters favourites, recent
 * models and groups by mode, query and open sections, and rows() lays out that result with headers
 * and flags. Both steps must get the same catalogue and inputs, since the second reads the first
 * one's result. The highlight is looked up separately, by an index into the visible models.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionmodels/SessionModelPickerContent.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace C = SessionModelPickerContent;

namespace {

// The fixture holds the awkward cases: "opus" is offered by two providers, "sonnet" is both
// current and recent, and the recent id "gone" matches no model.
SessionModelCatalog pickerCatalog(bool switchable = true)
{
    SessionModelCatalog c = SessionModelCatalog::fromJson(json::parse(R"JSON({
        "current":{"id":"sonnet","label":"Sonnet"},
        "groups":[
          {"provider":"anthropic","label":"Anthropic","models":[
             {"id":"opus","label":"Opus"},{"id":"sonnet","label":"Sonnet","tier":"pro"},{"id":"haiku","label":"Haiku"}]},
          {"provider":"openai","label":"OpenAI","models":[{"id":"gpt-5","label":"GPT-5"},{"id":"gpt-5-mini","label":"GPT-5 mini"}]},
          {"provider":"mirror","label":"Mirror","models":[{"id":"opus","label":"Opus (mirror)"}]}],
        "recent":["sonnet","haiku","gone"]})JSON"), QString());
    // The JSON has no "switchable" key, so the flag is set after decoding.
    c.switchable = switchable;
    return c;
}

QStringList ids(const QList<SessionModelOption>& options)
{
    QStringList out;
    for (const SessionModelOption& o : options) out.append(o.id);
    return out;
}

} // namespace

// Which models the keyboard walks, per mode, query and open sections.
TEST(SessionModelPickerContent, VisibleListsPerMode)
{
    const struct {
        const char* name;
        bool embedded;
        bool switchable;
        const char* query;
        // Open sections, by provider name. The Recent section has its own key, C::recentKey(),
        // which differs from the plain text "recent", so a provider of that name cannot open it.
        QSet<QString> expanded;
        // Favourites come first, then recent models, then open groups, with repeats kept. In the
        // first case opus and sonnet are favourites, then sonnet and haiku are recent, so sonnet
        // appears twice.
        QStringList visible;
    } cases[] = {
        {"sheet, closed groups", false, true, "", {}, {"opus", "sonnet", "sonnet", "haiku"}},
        {"sheet, one open group", false, true, "", {"openai"}, {"opus", "sonnet", "sonnet", "haiku", "gpt-5", "gpt-5-mini"}},
        {"embedded drops the current favourite, recent closed", true, true, "", {}, {"opus"}},
        {"embedded with Recent open", true, true, "", {C::recentKey()}, {"opus", "sonnet", "haiku"}},
        {"a provider named recent is not the Recent section", true, true, "", {"recent"}, {"opus"}},
        {"embedded, cannot switch: favourites alone", true, false, "", {C::recentKey(), "openai"}, {"opus"}},
        {"blank query counts as no search", false, true, "   ", {}, {"opus", "sonnet", "sonnet", "haiku"}},
        {"searching opens every group", false, true, "gpt", {}, {"gpt-5", "gpt-5-mini"}},
        {"search matches the tier", true, true, "pro", {}, {"sonnet", "sonnet"}},
        {"nothing matches", false, true, "zzz", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        C::Inputs in;
        in.query = QString::fromUtf8(c.query);
        in.expanded = c.expanded;
        in.embedded = c.embedded;
        // The id "unknown" is in no group, so it must vanish from each result without disturbing
        // the order of the other two.
        in.favorites = {"opus", "unknown", "sonnet"};
        const C::Resolved r = C::resolve(pickerCatalog(c.switchable), in);
        EXPECT_EQ(ids(r.visibleModels), c.visible);
    }
}

TEST(SessionModelPickerContent, LookupGroupsAndHighlight)
{
    C::Inputs in;
    in.favorites = {"opus"};
    const C::Resolved r = C::resolve(pickerCatalog(), in);
    // With two models of the same id, the lookup keeps the first one in group order; the mirror's
    // group still holds its own "opus" with its own label.
    EXPECT_EQ(r.lookupByID.value("opus").label, "Opus");
    ASSERT_EQ(r.groups.size(), 3);
    EXPECT_EQ(r.groups.at(2).models.first().label, "Opus (mirror)");
    EXPECT_EQ(ids(r.recent), (QStringList{"sonnet", "haiku"}));
    // Index 0 alone highlights nothing: either the flag or a query is needed. An index past the
    // three visible models gives none, even with the flag set.
    EXPECT_FALSE(C::highlightedID(r, 0, false, ""));
    EXPECT_EQ(C::highlightedID(r, 1, true, ""), "sonnet");
    EXPECT_EQ(C::highlightedID(r, 0, false, "op"), "opus");
    EXPECT_FALSE(C::highlightedID(r, 9, true, ""));
    EXPECT_EQ(C::currentProvider(pickerCatalog()), "anthropic");
}

// The rows the list draws: Selected in embedded mode, no "No matches" beside it.
TEST(SessionModelPickerContent, RowsPerMode)
{
    using K = C::Row::Kind;
    const auto kinds = [](const QList<C::Row>& rows) {
        QList<K> out;
        for (const C::Row& r : rows) out.append(r.kind);
        return out;
    };
    C::Inputs embedded;
    embedded.embedded = true;
    embedded.favorites = {"opus"};
    embedded.query = "zzz";
    SessionModelCatalog catalog = pickerCatalog();
    QList<C::Row> rows = C::rows(catalog, C::resolve(catalog, embedded), embedded, std::nullopt);
    EXPECT_EQ(kinds(rows), (QList<K>{K::sectionTitle, K::model}));
    // The current model stays on show although the query matches nothing, but it cannot be picked
    // again. Its presence also suppresses the "No matches" row.
    EXPECT_TRUE(rows.at(1).current);
    EXPECT_FALSE(rows.at(1).selectable);

    C::Inputs sheet;
    sheet.query = "zzz";
    rows = C::rows(catalog, C::resolve(catalog, sheet), sheet, std::nullopt);
    EXPECT_EQ(kinds(rows), (QList<K>{K::noMatches}));

    sheet.query.clear();
    sheet.favorites = {"opus"};
    rows = C::rows(catalog, C::resolve(catalog, sheet), sheet, QString("opus"));
    EXPECT_EQ(kinds(rows), (QList<K>{K::sectionTitle, K::model, K::sectionTitle, K::model, K::model, K::disclosure,
                                     K::disclosure, K::disclosure}));
    EXPECT_TRUE(rows.at(1).highlighted && rows.at(1).favorite);
    // Row 5 is the closed Anthropic group, after two rows for the favourite and three for Recent;
    // its count covers its three hidden models.
    EXPECT_EQ(rows.at(5).count, 3);
    EXPECT_FALSE(rows.at(5).open);

    // Embedded, favourites section closed: the header stays, its rows go.
    embedded.query.clear();
    embedded.favorites = {"opus", "haiku"};
    embedded.favoritesOpen = false;
    rows = C::rows(catalog, C::resolve(catalog, embedded), embedded, std::nullopt);
    // Rows 0 and 1 show the current model. The header still counts both favourites while closed,
    // and the next row is already a disclosure.
    EXPECT_EQ(rows.at(2).kind, K::favoritesHeader);
    EXPECT_EQ(rows.at(2).count, 2);
    EXPECT_EQ(rows.at(3).kind, K::disclosure);
}
