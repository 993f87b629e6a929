/*
 * Each test gets its shared state before it runs: the base setup comes first because the demo
 * handlers are installed on the server it provides, then four machine rows replace the published
 * registry snapshot. The snapshot is published through static calls, not held by the fixture, so
 * TearDown publishes one with just the builtin server row before the base teardown. Without that
 * step the demo machines would still be visible to whatever runs next in the process.
 */
#pragma once
// The stand-in server's session routes (trigger, transfer, CLI lists,
// hand-off, OpenCode, delete) for the desktop's session flows, with the demo
// machines published in the registry snapshot.

#include "TolvaneKit/models/machines/MachineRow.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"
#include "homesim/demo/TagsUsageDemo.h"
#include "tests/TolvaneKit/views/sessionrows/ActionFlowsSnapshot.h"

namespace tolvane::test {

inline MachineRow actionFlowsMachine(const char* id, const char* name, MachineOS os)
{
    MachineRow row;
    row.id = MachineID(QString::fromLatin1(id));
    row.name = QString::fromLatin1(name);
    row.shortName = row.name;
    row.os = os;
    return row;
}

class ActionFlowsTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        // The second argument may wrap a handler; this one hands it back unchanged, so the demo
        // routes run as they are.
        homesim::installTagsUsageDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        MachineRegistrySnapshot::publish({actionFlowsMachine("server", "Home server", MachineOS::linux),
                                          actionFlowsMachine("workstation", "Workstation", MachineOS::linux),
                                          actionFlowsMachine("studio-mac", "Studio Mac mini", MachineOS::macos),
                                          actionFlowsMachine("win-lab", "Windows lab", MachineOS::windows)},
                                         true);
    }
    void TearDown() override
    {
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
        LifecycleTest::TearDown();
    }
};

} // namespace tolvane::test
