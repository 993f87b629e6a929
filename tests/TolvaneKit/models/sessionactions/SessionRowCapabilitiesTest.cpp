// Rename and delete capabilities of a session row.
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace Caps = tolvane::SessionRowCapabilities;

namespace {

// Starts from the built-in server row so that fields not set here keep usable values, then clears
// builtin and local so the row stands for a separate machine.
MachineRow machineRow(const char* id, const char* name, MachineOS os)
{
    MachineRow row = MachineRegistrySnapshot::builtinServerRow();
    row.id = MachineID(QString::fromLatin1(id));
    row.name = QString::fromLatin1(name);
    row.os = os;
    row.builtin = false;
    row.local = false;
    row.icon = QStringLiteral("laptop");
    return row;
}

// Without a machine the field is left unset, and such a session is treated as being on the server:
// its refusal text names "Server".
MergedSession session(const char* cli, std::optional<const char*> machine)
{
    MergedSession s;
    s.cli = CLIKind(QString::fromLatin1(cli));
    s.sessionID = QStringLiteral("s-1");
    if (machine) s.machine = MachineID(QString::fromLatin1(*machine));
    return s;
}

// The machine registry and the catalogue lookup are shared by the whole process, so each test sets
// both up and puts them back afterwards. Without that, results would depend on test order.
class SessionRowCapabilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each machine covers one way of finding its kind: studio and box by their system, and lab
        // by neither system nor id.
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(),
                                          machineRow("studio", "Studio Mac mini", MachineOS::macos),
                                          machineRow("box", "Build box", MachineOS::windows),
                                          machineRow("lab", "Lab rig", MachineOS::unknown)},
                                         true);
        // No catalogue entries unless a test gives some.
        Caps::setCatalogDeleteMachines([](const QString&) { return std::optional<QStringList>(); });
    }
    void TearDown() override
    {
        // An empty function brings back the default lookup, which reads the shared harness
        // catalogue.
        Caps::setCatalogDeleteMachines({});
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
    }
    static QString noAdapter(const QString& cli, const QString& machine)
    {
        return QStringLiteral("No backup-first Delete adapter is available for ") + cli + QStringLiteral(" on ") + machine +
               QStringLiteral(". Session data will be kept.");
    }
};

} // namespace

TEST_F(SessionRowCapabilitiesTest, DeleteByMachineKindAndTable)
{
    struct Row {
        const char* cli;
        std::optional<const char*> machine;
        bool deletable;
    };
    // A registered machine is matched through its system, so studio counts as "mac" and box as
    // "windows" though neither id is a machine name. lab fails even for terminal, because no name
    // can be found for it. The ids "mac" and "windows" are not registered but are machine names
    // themselves, so they pass.
    const Row rows[] = {
        {"claude", "studio", true},   // macOS: alias "mac"
        {"claude", "lab", false},     // unknown system, id not a machine name
        {"claude", "box", true},
        {"dsh", "box", false},
        {"dsh", std::nullopt, true},
        {"dsh", "studio", true},
        {"gemini", std::nullopt, false},
        {"terminal", "lab", false},
        {"terminal", "mac", true},    // unknown to the registry, but its id is a machine name
        {"terminal", "windows", true},
        {"openrouter", "lab", false},
        {"openrouter", "server", true},
        {"tolvane", "box", true},
    };
    for (const Row& r : rows) {
        const MergedSession s = session(r.cli, r.machine);
        EXPECT_EQ(Caps::canDelete(s), r.deletable) << r.cli << " on " << r.machine.value_or("<none>");
    }
    // The text uses display names, not raw ids: lab appears as "Lab rig". An id the registry lacks
    // has no name to show and is printed as it is.
    EXPECT_EQ(Caps::deleteReason(session("claude", "lab")), noAdapter(CLIKind::claude().displayName(), "Lab rig"));
    EXPECT_EQ(Caps::deleteReason(session("dsh", "box")), noAdapter(CLIKind::dsh().displayName(), "Build box"));
    EXPECT_EQ(Caps::deleteReason(session("gemini", std::nullopt)), noAdapter(CLIKind::gemini().displayName(), "Server"));
    EXPECT_EQ(Caps::deleteReason(session("gemini", "ghost")), noAdapter(CLIKind::gemini().displayName(), "ghost"))
        << "a machine the registry does not know is named by its id";
}

TEST_F(SessionRowCapabilitiesTest, ACatalogueEntryOverridesTheTable)
{
    // The three answers mean different things: a list replaces the table, an empty list forbids
    // deletion everywhere, and nullopt falls back to the table.
    Caps::setCatalogDeleteMachines([](const QString& cli) -> std::optional<QStringList> {
        if (cli == QLatin1String("gemini")) return QStringList{"windows"};
        if (cli == QLatin1String("claude")) return QStringList{};
        return std::nullopt;
    });
    // gemini is not deletable on the server by the table, so passing on box, a Windows machine,
    // shows the catalogue entry at work. The next check shows it allows nothing beyond "windows".
    EXPECT_TRUE(Caps::canDelete(session("gemini", "box")));
    EXPECT_FALSE(Caps::canDelete(session("gemini", std::nullopt)));
    EXPECT_FALSE(Caps::canDelete(session("claude", std::nullopt))) << "an empty list allows nothing";
    EXPECT_EQ(Caps::deleteMachines("claude"), QSet<QString>());
    EXPECT_EQ(Caps::deleteMachines("terminal"), Caps::allMachineNames()) << "terminal never asks the catalogue";
    EXPECT_TRUE(Caps::canDelete(session("codex", "box"))) << "no entry: the table";
    // A kind found in neither catalogue nor table gives nullopt, which differs from the empty set
    // returned for claude above.
    EXPECT_EQ(Caps::deleteMachines("nobody"), std::nullopt);
}

TEST_F(SessionRowCapabilitiesTest, TheDefaultLookupReadsTheHarnessCatalogue)
{
    // Removes the stub installed by SetUp; with it in place the published catalogue would never be
    // read.
    Caps::setCatalogDeleteMachines({});
    HarnessCatalog catalog = HarnessCatalogStore::bundled();
    HarnessProfile gemini;
    // Reuses the existing profile when there is one, so its other fields stay as bundled and just
    // the delete support differs.
    if (const auto existing = catalog.profile("gemini")) gemini = *existing;
    gemini.id = "gemini";
    gemini.label = "Gemini";
    gemini.deleteSupport = HarnessDeleteSupport{QStringList{"server"}};
    // Any old entry is removed before the new one is appended, since two profiles with the same id
    // would leave it open which one a lookup finds.
    catalog.harnesses.removeIf([](const HarnessProfile& p) { return p.id == QLatin1String("gemini"); });
    catalog.harnesses.append(gemini);
    HarnessCatalogStore::shared().publish(catalog);
    EXPECT_TRUE(Caps::canDelete(session("gemini", std::nullopt)));
    EXPECT_FALSE(Caps::canDelete(session("gemini", "studio")));
    // TearDown does not touch this store, so the bundled catalogue must be put back here or later
    // tests would see gemini as deletable.
    HarnessCatalogStore::shared().publish(HarnessCatalogStore::bundled());
}

TEST_F(SessionRowCapabilitiesTest, Rename)
{
    // Rename depends on the tool and the machine together: codex can be renamed on the server but
    // not on studio, where opencode can.
    EXPECT_TRUE(Caps::canRename(session("opencode", "studio")));
    EXPECT_TRUE(Caps::canRename(session("codex", std::nullopt)));
    EXPECT_EQ(Caps::renameReason(session("codex", "studio")),
              QStringLiteral("Rename isn't available for ") + CLIKind::codex().displayName() +
                  QString::fromUtf8(" on Studio Mac mini yet — the CLI keeps its own title."));
}
