// The rail's machine dot: disconnected first, then an empty text, then the
// case-sensitive "offline", else green.
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/sidebar/MacMachineConnection.h"

#include <gtest/gtest.h>

using namespace tolvane;
using MacMachineConnection::Dot;

// Publishes a registry of three machines, then runs a table of status texts and machine ids
// through the dot lookup and its colour lookup. The lookup takes only an id, so the published
// registry is what tells it that "cut" is disconnected.
TEST(MacMachineConnection, TheFirstRuleThatAppliesWins)
{
    MachineRow studio;
    studio.id = MachineID("studio");
    studio.name = QStringLiteral("Studio");
    MachineRow cut;
    cut.id = MachineID("cut");
    cut.name = QStringLiteral("Cut off");
    cut.disconnected = true;
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), studio, cut}, true);
    struct Case {
        const char* status;
        const char* machine;
        Dot dot;
    };
    // "offline" on "cut" gives gray, since the disconnected rule comes before the text. The
    // unregistered "nowhere" is judged by its text alone.
    const Case cases[] = {
        {"", "server", Dot::gray},          {"Home server is offline", "server", Dot::red},
        {"offline", "cut", Dot::gray},      {"Offline", "studio", Dot::green},
        {" ", "studio", Dot::green},        {"answering", "nowhere", Dot::green},
        {"", "nowhere", Dot::gray},         {"went offline 2 min ago", "studio", Dot::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " / " + c.machine);
        EXPECT_EQ(MacMachineConnection::dot(QString::fromUtf8(c.status), MachineID(QString::fromUtf8(c.machine))), c.dot);
        EXPECT_EQ(MacMachineConnection::dotColor(QString::fromUtf8(c.status), MachineID(QString::fromUtf8(c.machine))),
                  MacMachineConnection::color(c.dot));
    }
    // The loop would also pass if every dot shared one colour; this rules that out for red and
    // green.
    EXPECT_NE(MacMachineConnection::color(Dot::red), MacMachineConnection::color(Dot::green));
    // Leaves later tests only the built-in row.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
}
