/*
 * Checks the wording and rules behind three pieces of session display: fleet status lines, the
 * choices for opening a saved session, and the compact search layout. The status table merges
 * catalog errors with optional notices and compares whole lists, so order, text and the error flag
 * all count. The opening choices depend on a published machine list, which their test sets up
 * first. The compact layout rules are plain functions of their arguments.
 */
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/models/sessions/CompactRailSearchPolicy.h"
#include "TolvaneKit/models/sessions/FleetStatusNotice.h"
#include "TolvaneKit/models/sessions/SavedSessionOpenPresentation.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Notices = QMap<QString, FleetCatalogNotice>;
// Must match the error text that the catalog code recognises. A differently worded error would be
// shown as it stands instead of being replaced by the refreshing line.
const QString offline = QStringLiteral("This machine is offline or still refreshing.");
const QString refreshing = QStringLiteral("Refreshing session list. Previously received sessions remain available.");

} // namespace

TEST(FleetStatusNotice, CatalogLines)
{
    struct Case {
        const char* name;
        QMap<QString, QString> errors;
        std::optional<Notices> notices;
        QList<FleetStatusNotice> expected;
    };
    const FleetCatalogNotice initializing{"catalog_initializing", "Starting up", std::nullopt};
    const FleetCatalogNotice broken{"catalog_failed", "Catalog failed", std::nullopt};
    // No notices at all and an empty notice map mean different things: the offline error is
    // softened in the first case and shown as an error in the second. When both an error and a
    // notice exist, they are joined with a middle dot and flagged as an error. If their texts are
    // equal, the line appears once and keeps the notice's quiet flag. In the last row, three
    // distinct machines come out in key order, with mac listed once.
    const Case cases[] = {
        {"nothing", {}, std::nullopt, {}},
        {"offline without notices is quiet", {{"mac", offline}}, std::nullopt, {{"mac", refreshing, false}}},
        {"offline with an empty notice map is an error", {{"mac", offline}}, Notices{}, {{"mac", offline, true}}},
        {"not yet received is quiet",
         {{"mac", "No session catalog has been received from this machine yet. Try later."}},
         std::nullopt,
         {{"mac", refreshing, false}}},
        {"progress notice alone", {}, Notices{{"mac", initializing}}, {{"mac", "Starting up", false}}},
        {"error notice alone", {}, Notices{{"mac", broken}}, {{"mac", "Catalog failed", true}}},
        {"notice and a different error",
         {{"mac", "Timed out"}},
         Notices{{"mac", initializing}},
         {{"mac", QStringLiteral("Timed out \u00b7 Starting up"), true}}},
        {"notice and the same error", {{"mac", "Starting up"}}, Notices{{"mac", initializing}}, {{"mac", "Starting up", false}}},
        {"empty error and no notice", {{"mac", ""}}, std::nullopt, {}},
        {"keys in order, once each",
         {{"windows", "Boom"}, {"mac", "Bang"}},
         Notices{{"server", broken}, {"mac", broken}},
         {{"mac", QStringLiteral("Bang \u00b7 Catalog failed"), true}, {"server", "Catalog failed", true}, {"windows", "Boom", true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(FleetStatusNotice::catalog(c.errors, c.notices), c.expected) << c.name;

    // The label is put before the message. A machine id without a special default name, such as
    // "nas", is used unchanged, while "server" is shown as "Server".
    EXPECT_EQ(FleetStatusNotice({"nas", "Down", true}).labeledMessage(MachineDisplayStore::defaultName("nas")), "nas: Down");
    EXPECT_EQ(FleetStatusNotice({"server", "Down", true}).labeledMessage(MachineDisplayStore::defaultName("server")),
              "Server: Down");
}

TEST(SavedSessionOpenPresentation, Choices)
{
    // The names come from the machine list the app last published: the built-in one here.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
    // The launch wording needs both the server machine and the OpenCode CLI; changing either gives
    // the plain "open here" choice.
    EXPECT_EQ(SavedSessionOpenPresentation::make(MachineID::server(), CLIKind::opencode()),
              (SavedSessionOpenPresentation{"Launch on Server", "Runs on Server; opens here in Chat.", "SERVER SESSION",
                                            "server.rack"}));
    EXPECT_EQ(SavedSessionOpenPresentation::make(MachineID::server(), CLIKind::claude()),
              (SavedSessionOpenPresentation{"Open in this Tolvane", "View the saved conversation from Server here.",
                                            "OPEN HERE", "rectangle.on.rectangle"}));
    // Machine ids are compared by case, so "Server" is not the built-in server and gets the
    // viewing text.
    EXPECT_EQ(SavedSessionOpenPresentation::make(MachineID("Server"), CLIKind::opencode()).detail,
              "View the saved conversation from Server here.");
    // This id is not in the published list, so the id itself serves as the name.
    EXPECT_EQ(SavedSessionOpenPresentation::make(MachineID("nas"), CLIKind::opencode()).detail, "View the saved conversation from nas here.");
}

TEST(CompactRailSearchPolicy, Rules)
{
    using namespace CompactRailSearchPolicy;
    // The width limit includes 420 itself. An unknown width is not compact, but a true first
    // argument makes the layout compact whatever the width.
    EXPECT_TRUE(isCompact(false, 420));
    EXPECT_FALSE(isCompact(false, 420.5));
    EXPECT_FALSE(isCompact(false, std::nullopt));
    EXPECT_TRUE(isCompact(true, std::nullopt));
    EXPECT_TRUE(isCompact(true, 1000));

    // The first argument must be true for the header to hide. After that, either the second flag
    // or a query with visible text is enough, and a query of spaces and newlines counts as empty.
    EXPECT_FALSE(hidesHeader(true, false, QStringLiteral("  \n ")));
    EXPECT_TRUE(hidesHeader(true, false, QStringLiteral(" a ")));
    EXPECT_TRUE(hidesHeader(true, true, QString()));
    EXPECT_FALSE(hidesHeader(false, true, QStringLiteral("query")));
}
