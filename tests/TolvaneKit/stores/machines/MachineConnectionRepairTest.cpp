#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineConnectionRepair.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include "MachineClientTest.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// By default a row is active, remote and connected, so a test names just what differs. A null
// state leaves the row without any state, which is not the same as "active".
MachineRow repairRow(const char* id, MachineOS os, std::optional<bool> online, const char* state = "active",
                     bool local = false, bool disconnected = false)
{
    // The id serves as the name too.
    MachineRow row(MachineID(QString::fromLatin1(id)), QString::fromLatin1(id), std::nullopt, os, QString(), 1, false, local,
                   state ? std::optional<QString>(QString::fromLatin1(state)) : std::nullopt, online);
    row.disconnected = disconnected;
    return row;
}


// Holds the outbox, the registry and the repair that is given pointers to both. SetUp builds the
// outbox alone; the other two exist once fleet() has run.
class MachineConnectionRepairTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        // Error reports are posted here, so the route has to answer before a check can fail.
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
    }
    void TearDown() override
    {
        // The repair goes first because it was given raw pointers to the registry and the outbox.
        repair.reset();
        registry.reset();
        outbox.reset();
        MachineClientTest::TearDown();
    }
    // Call it once in a test, before repair is used: it builds the registry from the rows, and the
    // repair on top of that registry.
    void fleet(QList<MachineRow> rows)
    {
        registry = std::make_unique<MachineRegistryStore>(client(), std::move(rows), QList<MachineHealth>{});
        repair = std::make_unique<MachineConnectionRepair>(client(), registry.get(), outbox.get());
    }
    /// The status route answers per machine.
    void statusBy(std::function<SimResponse(const QString&)> answer)
    {
        // The handler outlives this call, so it holds its own copy of the answer function. The
        // machine is told apart by the "machine" query value.
        server().route("GET", "/api/home/cli-sign-in/status",
                       [answer](const homesim::SimRequest& r) { return answer(r.queryValue("machine")); });
    }

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<MachineRegistryStore> registry;
    std::unique_ptr<MachineConnectionRepair> repair;
};

} // namespace

// Each of the five rows misses one condition: the system, the active state (pending, or none),
// being remote, or being connected. All are online, so that cannot be what excludes them.
TEST_F(MachineConnectionRepairTest, OnlyActiveConnectedRemoteWindowsMachinesAreChecked)
{
    fleet({repairRow("mac", MachineOS::macos, true), repairRow("pending", MachineOS::windows, true, "pending"),
           repairRow("nostate", MachineOS::windows, true, nullptr), repairRow("here", MachineOS::windows, true, "active", true),
           repairRow("off", MachineOS::windows, true, "active", false, true)});
    // A reason in the answer would make a machine that was asked by mistake show up in the results
    // too.
    statusBy([](const QString&) { return SimResponse::json(QJsonObject{{"ok", true}, {"reason", "machine_offline"}}); });
    test::runTask(repair->refresh());
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/status"), 0);
    EXPECT_TRUE(repair->machinesNeedingFix().isEmpty());
    EXPECT_TRUE(repair->connectionFixReasons().isEmpty());
}

// The reason depends on the answer and on the row's online value. "unreach" and "unknown" get the
// same 502 answer, yet the one known to be online gives "owner_unreachable" and the one with no
// online value gives "machine_offline".
TEST_F(MachineConnectionRepairTest, ReasonsOfTheCheck)
{
    fleet({repairRow("update", MachineOS::windows, true), repairRow("offline", MachineOS::windows, false),
           repairRow("unreach", MachineOS::windows, true), repairRow("unknown", MachineOS::windows, std::nullopt),
           repairRow("broken", MachineOS::windows, true), repairRow("fine", MachineOS::windows, true)});
    const QByteArray unreachable = R"({"ok":false,"code":"owner_unreachable","error":"The computer is not answering."})";
    statusBy([unreachable](const QString& machine) {
        if (machine == "update") return SimResponse::json(QJsonObject{{"ok", true}, {"reason", "listener_update_needed"}});
        if (machine == "unreach" || machine == "unknown") return SimResponse::text(unreachable, 502, "application/json");
        // A failure without a known code becomes "health_error", the one case here with a message
        // and a report.
        if (machine == "broken") return SimResponse::error(500, "helper table is corrupt");
        return SimResponse::json(QJsonObject{{"ok", true}, {"clis", QJsonObject{}}});
    });
    test::runTask(repair->refresh());
    EXPECT_EQ(repair->machinesNeedingFix(), (QSet<QString>{"update", "offline", "unreach", "unknown", "broken"}));
    EXPECT_EQ(repair->connectionFixReasons().value("update"), "listener_update_needed");
    EXPECT_FALSE(repair->connectionFixReasons().contains("offline")) << "an offline row that answers needs a fix without a reason";
    EXPECT_EQ(repair->connectionFixReasons().value("unreach"), "owner_unreachable");
    EXPECT_EQ(repair->connectionFixReasons().value("unknown"), "machine_offline");
    EXPECT_EQ(repair->connectionFixReasons().value("broken"), "health_error");
    EXPECT_TRUE(repair->connectionMessages().value("broken").startsWith("Could not check the connection: "));
    EXPECT_EQ(repair->connectionMessages().size(), 1) << "only the other failures say so";
    // The report may arrive after refresh() has ended, so wait for it before reading it.
    EXPECT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    const QJsonObject report = server().requestsTo("/api/app-log").last().json().toObject();
    EXPECT_EQ(report.value("kind"), "machine_connection_status");
    // The detail begins with the machine's key, which tells the reader of the log which one
    // failed.
    EXPECT_TRUE(report.value("detail").toString().startsWith("broken: "));
}

TEST_F(MachineConnectionRepairTest, AFailedRepairStaysUntilOneSucceeds)
{
    fleet({repairRow("pc", MachineOS::windows, true)});
    statusBy([](const QString&) { return SimResponse::json(QJsonObject{{"ok", true}}); });
    server().route("POST", "/api/home/machines/repair-helper", [](const homesim::SimRequest&) {
        return SimResponse::error(502, "dial tcp: Connection Refused");
    });
    // The error text from the 502 answer is turned into a readable sentence, which is stored bare
    // as the failure and with "Could not fix it: " before it as the message.
    test::runTask(repair->fixConnection("pc"));
    EXPECT_EQ(repair->reason("pc"), "repair_failed");
    EXPECT_EQ(repair->repairFailureReasons().value("pc"), "The helper is not running on the computer.");
    EXPECT_EQ(repair->connectionMessages().value("pc"), "Could not fix it: The helper is not running on the computer.");
    EXPECT_TRUE(repair->machinesNeedingFix().contains("pc"));
    EXPECT_TRUE(repair->fixingMachines().isEmpty());

    // A later check that finds the machine fine drops the button and the message, not the failure.
    test::runTask(repair->refresh());
    EXPECT_FALSE(repair->machinesNeedingFix().contains("pc"));
    EXPECT_FALSE(repair->connectionMessages().contains("pc"));
    // With no fix needed any more, reason() still gives the stored repair failure.
    EXPECT_EQ(repair->reason("pc"), "repair_failed");

    server().routeJson("POST", "/api/home/machines/repair-helper", QJsonObject{{"ok", true}, {"health", QJsonObject{{"ok", true}}}});
    server().routeJson("GET", "/api/home/machines", QJsonObject{{"ok", true}, {"machines", QJsonArray{}}});
    test::runTask(repair->fixConnection("pc"));
    // Success clears the failure, so reason() is empty again, while the message now tells of the
    // success.
    EXPECT_FALSE(repair->reason("pc"));
    EXPECT_EQ(repair->connectionMessages().value("pc"), "Connected again.");
    EXPECT_TRUE(repair->fixingMachines().isEmpty());
}
