/*
 * Keeps a mark and a list of machines as dynamic properties of the server; a machine joins the
 * list when its pending read is taken, which ends its turn.
 */
#include "homesim/demo/CLIRescan.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace tolvane::homesim::CLIRescan {

namespace {
constexpr const char* kRescanning = "demoCLIRescan";
constexpr const char* kAnswered = "demoCLIRescanAnswered";
} // namespace

void markAll(HomeServer& server)
{
    server.setProperty(kRescanning, true);
    // Emptying the list gives machines that already answered another pending read.
    server.setProperty(kAnswered, QStringList());
}

bool takePending(HomeServer& server, const QString& machine)
{
    if (!server.property(kRescanning).toBool()) return false;
    QStringList answered = server.property(kAnswered).toStringList();
    if (answered.contains(machine)) return false;
    answered.append(machine);
    server.setProperty(kAnswered, answered);
    return true;
}

} // namespace tolvane::homesim::CLIRescan
