/*
 * Checks which JSON members the machine records insist on, which they tolerate, and what they
 * write back. The tests feed literal JSON through decode(), and several send toJson() output
 * through json::decode again to show that nothing is lost. Two styles of list reading are told
 * apart: health and diagnostics answers leave out a broken entry and keep the rest, while the
 * display index fails as a whole. A broken required member at the top of an answer throws
 * JsonError.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/machines/HealthResponse.h"
#include "TolvaneKit/models/machines/MachineConnectionResponse.h"
#include "TolvaneKit/models/machines/MachineDisplayIndex.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"
#include "TolvaneKit/models/machines/MachineReconnectResult.h"
#include "TolvaneKit/models/machines/RemoteConnectionDiagnosticsResponse.h"

#include <gtest/gtest.h>


using namespace tolvane;

namespace {

// Goes through the parsed value form: the text is parsed first and the typed reader then works on
// the result. The tests that expect JsonError rely on the exception passing through here uncaught.
template <class T> T decode(const char* json)
{
    return json::decode<T>(json::parse(QByteArray(json)), QString());
}

} // namespace

TEST(MachineHealth, ReadsStrictlyInsideALenientList)
{
    // An absent machine list reads as an empty one; the ok flag has no such fallback, as the
    // throwing cases below show.
    const auto empty = decode<HealthResponse>(R"({"ok":true})");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.machines.isEmpty());

    // Only k2 survives. k1 has no label, k3 gives ms as text and k4 gives online as text, and each
    // of these costs the whole entry. The null ms of k2 counts as absent, so it does no harm.
    const auto mixed = decode<HealthResponse>(R"({"ok":true,"machines":[
        {"machine":"k1","online":true},
        {"machine":"k2","label":"Studio","online":false,"ms":null,"error":"timed out"},
        {"machine":"k3","label":"Lab","online":true,"ms":"12"},
        {"machine":"k4","label":"Desk","online":"yes"}]})");
    // Stops the test here on a wrong count, because the next line indexes into the list.
    ASSERT_EQ(mixed.machines.size(), 1);
    const MachineHealth& h = mixed.machines[0];
    EXPECT_EQ(h.id(), "k2");
    EXPECT_EQ(h.machine(), MachineID("k2"));
    EXPECT_EQ(h.ms, std::nullopt);
    EXPECT_EQ(h.error, "timed out");

    EXPECT_THROW(decode<HealthResponse>(R"({"machines":[]})"), JsonError);
    EXPECT_THROW(decode<HealthResponse>(R"({"ok":1,"machines":[]})"), JsonError);
    // Leniency ends at the entries: a machines member that is not a list fails the whole answer.
    EXPECT_THROW(decode<HealthResponse>(R"({"ok":true,"machines":{}})"), JsonError);
}

TEST(MachineHealth, WritesOptionalMembersOnlyWhenPresent)
{
    const auto h = decode<MachineHealth>(R"({"machine":"k","label":"L","online":true,"ms":null})");
    const QJsonObject written = h.toJson();
    // QJsonObject keeps its keys sorted, so this order is alphabetical and not the order of
    // writing. The null ms was read as absent and is therefore not written back, not even as null.
    EXPECT_EQ(written.keys(), QStringList({"label", "machine", "online"}));
    EXPECT_EQ(written.value("online"), QJsonValue(true));
    // With both optional members filled in, the round trip also covers the keys that were left out
    // above.
    MachineHealth full = h;
    full.ms = 42;
    full.error = QStringLiteral("slow");
    EXPECT_EQ(json::decode<MachineHealth>(full.toJson(), QString()), full);
    const HealthResponse response{true, {full}};
    EXPECT_EQ(json::decode<HealthResponse>(response.toJson(), QString()), response);
}

TEST(MachineDisplayIndex, ReadsStrictlyAndWritesOkOnlyWhenPresent)
{
    const auto empty = decode<MachineDisplayIndex>(R"({"machines":{}})");
    EXPECT_EQ(empty.ok, std::nullopt);
    EXPECT_TRUE(empty.machines.isEmpty());
    // An absent ok stays absent when written; it does not turn into false.
    EXPECT_EQ(empty.toJson(), QJsonObject({{"machines", QJsonObject()}}));

    const auto full = decode<MachineDisplayIndex>(
        R"({"ok":true,"machines":{"k1":{"name":"Desk","icon":"imac"},"server":{"name":"Home","icon":"server"}}})");
    EXPECT_EQ(full.ok, true);
    // The extra parentheses are needed: the preprocessor would take the comma inside the braces as
    // one between macro arguments.
    EXPECT_EQ(full.machines.value("k1"), (MachineDisplay{"Desk", "imac"}));
    EXPECT_EQ(json::decode<MachineDisplayIndex>(full.toJson(), QString()), full);

    // Unlike the health list, one bad entry is enough to refuse the index: k1 without an icon, or
    // with a number as its icon, throws instead of being skipped. The machines member itself is
    // required and has to be an object.
    for (const char* bad : {R"({"ok":true})", R"({"machines":{"k1":{"name":"Desk"}}})",
                            R"({"machines":{"k1":{"name":"Desk","icon":3}}})", R"({"ok":"yes","machines":{}})",
                            R"({"machines":[]})"})
        EXPECT_THROW(decode<MachineDisplayIndex>(bad), JsonError) << bad;
    EXPECT_EQ(decode<MachineDisplayIndex>(R"({"ok":null,"machines":{}})").ok, std::nullopt);
}

TEST(MachineIconCatalog, FifteenChoicesInOrderWithDrawingsForEverySymbol)
{
    const auto& choices = MachineIconCatalog::choices();
    // Must hold before first() and last() are called, which need a list that is not empty.
    ASSERT_EQ(choices.size(), 15);
    EXPECT_EQ(choices.first(), (MachineIconChoice{"server", "Server rack", "server.rack"}));
    EXPECT_EQ(choices.last(), (MachineIconChoice{"database", "Database", "externaldrive"}));
    const QSet<QString> ids = MachineIconCatalog::identifiers();
    // The set has as many members as the list has choices, so no identifier occurs twice.
    EXPECT_EQ(ids.size(), 15);
    EXPECT_TRUE(ids.contains("server"));
    EXPECT_TRUE(ids.contains("raspberry-pi"));
    // Identifiers come from the first part of a choice. The label "Server rack" and the symbol
    // "server.rack" belong to the same choice but are not valid identifiers.
    EXPECT_FALSE(ids.contains("Server rack"));
    EXPECT_FALSE(ids.contains("server.rack"));

}

TEST(MachineConnectionRecords, ConnectionAnswerReadsItsMachineStrictly)
{
    const auto answer = decode<MachineConnectionResponse>(R"({"ok":true,"machine":{"key":"k1","disconnected":true}})");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.machine, (MachineConnectionState{"k1", true, std::nullopt}));
    // A null machine reads as no machine and is not an error.
    EXPECT_EQ(decode<MachineConnectionResponse>(R"({"ok":true,"machine":null})").machine, std::nullopt);
    // An answer with ok false can still carry a machine, and its state is read just the same.
    EXPECT_EQ(decode<MachineConnectionResponse>(
                  R"({"ok":false,"machine":{"key":"k","disconnected":false,"disconnectedAt":"t"},"error":"no"})")
                  .machine->disconnectedAt,
              "t");
    // A machine that is present has to be complete: without disconnected the whole answer fails,
    // and the machine is not quietly dropped.
    EXPECT_THROW(decode<MachineConnectionResponse>(R"({"ok":true,"machine":{"key":"k1"}})"), JsonError);
    EXPECT_THROW(decode<MachineConnectionResponse>(R"({"machine":{"key":"k1","disconnected":true}})"), JsonError);
}

TEST(MachineConnectionRecords, ReconnectAnswerNeedsOnlyOk)
{
    EXPECT_EQ(decode<MachineReconnectResult>(R"({"ok":true,"state":"restarting"})"),
              (MachineReconnectResult{true, "restarting", std::nullopt, std::nullopt}));
    // The null state reads as absent, the same as a member that was left out.
    EXPECT_EQ(decode<MachineReconnectResult>(R"({"ok":false,"state":null,"reason":"r","error":"e"})"),
              (MachineReconnectResult{false, std::nullopt, "r", "e"}));
    EXPECT_THROW(decode<MachineReconnectResult>(R"({"state":"online"})"), JsonError);
}

namespace {

// One complete attempt, shared by several entries. Its values reappear in the id checked below,
// "T|GET|P|42".
const char* kAttempt = R"({"at":"T","method":"GET","path":"P","ok":true,"ms":42})";

// Builds one entry from raw JSON pieces. The label piece brings its own trailing comma, so passing
// an empty piece leaves the member out and the text stays valid JSON. The catalog piece is a bare
// value, and its key is added only when the piece is not empty.
QByteArray recordsEntry(const QByteArray& label, const QByteArray& listener, const QByteArray& catalog = {})
{
    QByteArray out = R"({"machine":"k",)" + label + R"("listener":)" + listener;
    if (!catalog.isEmpty()) out += R"(,"catalog":)" + catalog;
    return out + "}";
}

} // namespace

TEST(RemoteConnectionDiagnostics, EntriesFailAsAWholeAndTheListLeavesThemOut)
{
    // Five entries go in and two come out. noLabel has no label, badAttempt holds an attempt
    // without ms, and noStale has a catalog without stale; a gap that deep inside still costs the
    // whole entry. In withCatalog the text in ageMs costs only that one value.
    const QByteArray listener = QByteArray(R"({"state":"reachable","recentAttempts":[)") + kAttempt + "]}";
    const QByteArray good = recordsEntry(R"("label":"A",)", listener);
    const QByteArray noLabel = recordsEntry("", listener);
    const QByteArray badAttempt = recordsEntry(R"("label":"C",)",
                                        R"({"state":"down","recentAttempts":[{"at":"T","method":"GET","path":"P","ok":false}]})");
    const QByteArray noStale = recordsEntry(R"("label":"D",)", listener, R"({"reconciling":[],"liveCount":1,"resumableCount":0})");
    const QByteArray withCatalog =
        recordsEntry(R"("label":"E",)", listener,
              R"({"stale":true,"reconciling":["x"],"liveCount":2,"resumableCount":1,"ageMs":"old"})");
    const QByteArray json = R"({"ok":true,"generatedAt":"G","note":"n","machines":[)" + good + "," + noLabel + "," +
        badAttempt + "," + noStale + "," + withCatalog + "]}";
    const auto report = json::decode<RemoteConnectionDiagnosticsResponse>(json::parse(json), QString());
    ASSERT_EQ(report.machines.size(), 2);
    EXPECT_EQ(report.machines[0].label, "A");
    EXPECT_EQ(report.machines[0].id(), MachineID("k"));
    EXPECT_EQ(report.machines[0].catalog.has_value(), false);
    // The last attempt is a member of its own and is not filled in from recentAttempts, which does
    // hold an entry here.
    EXPECT_EQ(report.machines[0].listener.lastAttempt.has_value(), false);
    EXPECT_TRUE(report.machines[0].listener.isReachable());
    // The id joins at, method, path and ms with bars, so two attempts that agree in these four
    // values share an id.
    EXPECT_EQ(report.machines[0].listener.recentAttempts[0].id(), "T|GET|P|42");
    // The survivors keep their order, so E moves up to index 1 after three entries were left out.
    EXPECT_EQ(report.machines[1].label, "E");
    ASSERT_TRUE(report.machines[1].catalog.has_value());
    EXPECT_TRUE(report.machines[1].catalog->stale);
    EXPECT_EQ(report.machines[1].catalog->ageMs, std::nullopt);
    EXPECT_EQ(report.note, "n");
}

TEST(RemoteConnectionDiagnostics, ReportNeedsOkAndGeneratedAt)
{
    // An absent list and a null list both read as empty, but an object in its place throws.
    EXPECT_TRUE(decode<RemoteConnectionDiagnosticsResponse>(R"({"ok":true,"generatedAt":"G"})").machines.isEmpty());
    EXPECT_TRUE(decode<RemoteConnectionDiagnosticsResponse>(R"({"ok":true,"generatedAt":"G","machines":null})")
                    .machines.isEmpty());
    EXPECT_THROW(decode<RemoteConnectionDiagnosticsResponse>(R"({"ok":true,"machines":[]})"), JsonError);
    EXPECT_THROW(decode<RemoteConnectionDiagnosticsResponse>(R"({"generatedAt":"G"})"), JsonError);
    EXPECT_THROW(decode<RemoteConnectionDiagnosticsResponse>(R"({"ok":true,"generatedAt":"G","machines":{}})"),
                 JsonError);
}
