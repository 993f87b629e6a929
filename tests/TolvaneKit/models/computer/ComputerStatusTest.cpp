// The Computer status answer: strict decoding (each failure fails the whole
// answer), the defaults that live only in the derived members, the per-slot
// statuses and the agent's id.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/computer/ComputerStatus.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Malformed text becomes a null QJsonDocument, whose object() is empty, so a slip in a test's JSON
// is decoded as an empty object instead of being reported here.
ComputerStatus computerStatusOf(const char* text)
{
    return ComputerStatus::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
}

} // namespace

// Faults deep in the answer count as much as those at its top: a bad second list entry or a bad
// nested field throws for the answer as a whole, so no half-decoded status comes back.
TEST(ComputerStatus, StrictFailuresFailTheWholeAnswer)
{
    // A slot entry must have its slot and an exit node its healthy flag, and null does not stand
    // in for the flag. Whole numbers are strict: 2.5 and "2" both fail next to a good 1. The agent
    // with id 7 fails although its sessionId is usable, because the fallback covers an absent or
    // null id, not one of the wrong type.
    const char* cases[] = {
        R"({"ok": true, "computers": [{"state": "ready"}]})",
        R"({"ok": true, "exitNode": {"name": "workstation"}})",
        R"({"ok": true, "computers": [{"slot": 2, "exitNode": {"name": "x", "healthy": null}}]})",
        R"({"ok": true, "keepWarm": [1, "2"]})",
        R"({"ok": true, "keepWarm": [1, 2.5]})",
        R"({"ok": true, "memoryMb": "512"})",
        R"({"ok": "yes"})",
        R"({"ok": true, "agent": {"id": 7, "sessionId": "s"}})",
        R"({"ok": true, "computers": [{"slot": 1}, {"slot": "2"}]})",
        R"({"ok": true, "needsHuman": {"count": "two"}})",
    };
    for (const char* text : cases) EXPECT_THROW(computerStatusOf(text), JsonError) << text;
}

TEST(ComputerStatus, OkAloneIsSlotOneOffWithNoneAndLimitThree)
{
    const ComputerStatus status = computerStatusOf(R"({"ok": true})");
    // ASSERT ends the test here on a wrong size, since first() on an empty list is not allowed.
    ASSERT_EQ(status.slotStatuses().size(), 1);
    const ComputerStatus one = status.slotStatuses().first();
    EXPECT_EQ(one.slot, 1);
    EXPECT_EQ(one.stateWord(), "off");
    EXPECT_EQ(one.controllerWord(), "none");
    EXPECT_FALSE(status.isPool());
    EXPECT_EQ(status.poolLimit(), 3);
    // stateWord() answered "off" above while the decoded field stays empty, so a caller can still
    // tell a state that was sent from one filled in.
    EXPECT_FALSE(status.state) << "decoding puts in no default";
    // A limit of 0 is a real value and is kept; the 3 stands in only when the limit is absent.
    EXPECT_EQ(computerStatusOf(R"({"ok": true, "limit": 0})").poolLimit(), 0);
    // An empty list acts like a missing one: the answer itself becomes the single slot.
    EXPECT_EQ(computerStatusOf(R"({"ok": true, "computers": []})").slotStatuses().size(), 1);

    // A slot number at the top level stays readable in its field but does not number the derived
    // entry, which is still slot 1. Looking up slot 2 therefore finds nothing.
    const ComputerStatus pinned = computerStatusOf(R"({"ok": true, "slot": 2})");
    EXPECT_EQ(pinned.slotStatuses().first().slot, 1);
    EXPECT_FALSE(pinned.status(2));
    EXPECT_EQ(pinned.slot, 2);

    // Without ok being true there are no slots at all, even when a state or a list of computers
    // was sent.
    for (const char* text : {R"({"ok": false, "state": "ready"})", R"({"state": "ready", "computers": [{"slot": 1}]})"}) {
        EXPECT_TRUE(computerStatusOf(text).slotStatuses().isEmpty()) << text;
        EXPECT_FALSE(computerStatusOf(text).status(1)) << text;
    }
}

// State, controller, route and kind are held as free text, so a word this code does not know
// neither throws nor turns into a default, and the unknown "extra" object is passed over.
TEST(ComputerStatus, UnknownWordsAreKeptAsSent)
{
    const ComputerStatus status = computerStatusOf(
        R"({"ok": true, "state": "hibernating", "controller": "robot", "route": "moon", "homeReason": "eclipse",
            "needsHuman": {"kind": "retina_scan"}, "extra": {"ignored": true}})");
    EXPECT_EQ(status.stateWord(), "hibernating");
    EXPECT_EQ(status.controllerWord(), "robot");
    EXPECT_EQ(status.route, "moon");
    EXPECT_EQ(status.needsHuman->kind, "retina_scan");
}

TEST(ComputerStatus, SlotsKeepTheirOrderAndTakeTheLeaseAgent)
{
    const ComputerStatus status = computerStatusOf(R"({
        "ok": true, "viewerUrl": "/top", "route": "home", "exitNode": {"name": "w", "healthy": true},
        "computers": [
          {"slot": 2, "state": "ready", "lease": {"agent": {"machine": "server", "cli": "codex", "sessionId": "s2"}}},
          {"slot": 1, "viewerPath": "/computer/1/", "lease": {}},
          {"slot": 1, "state": "ready"}
        ]})");
    const QList<ComputerStatus> slotList = status.slotStatuses();
    ASSERT_EQ(slotList.size(), 3);
    EXPECT_EQ(slotList.at(0).slot, 2);
    EXPECT_EQ(slotList.at(0).agent->id, "s2") << "the lease's agent, its id from sessionId";
    // An empty lease decodes without an error and simply gives the entry no agent.
    EXPECT_FALSE(slotList.at(1).agent);
    // The entry sent viewerPath, which fills viewerUrl; the top level's "/top" is not used for it.
    EXPECT_EQ(slotList.at(1).viewerUrl, "/computer/1/");
    EXPECT_FALSE(slotList.at(0).exitNode) << "nothing of the top level is carried into a slot";
    EXPECT_FALSE(slotList.at(0).route);
    // Both entries for slot 1 stay in the list of three. The later one has no viewer address, so
    // this value shows which of them the lookup returned.
    EXPECT_EQ(status.status(1)->viewerUrl, "/computer/1/") << "the first entry of a repeated number wins";
    EXPECT_TRUE(status.isPool());

    const ComputerStatus single = computerStatusOf(R"({"ok": true, "lease": {"agent": {"id": "a"}}})");
    EXPECT_FALSE(single.slotStatuses().first().agent) << "the lease fallback is for slot entries only";
}

TEST(ComputerStatus, AgentIdAndEncoding)
{
    const auto agentOf = [](const char* text) {
        return ComputerAgent::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
    };
    EXPECT_EQ(agentOf(R"({"sessionId": "s"})").id, "s");
    EXPECT_EQ(agentOf(R"({"id": "i", "sessionId": "s"})").id, "i");
    // A null id counts as absent, so sessionId is used.
    EXPECT_EQ(agentOf(R"({"id": null, "sessionId": "s"})").id, "s");
    EXPECT_FALSE(agentOf(R"({})").id);
    // Encoding writes the id already worked out and drops the key it came from, so decoding the
    // output again gives the same id.
    const QJsonObject written = agentOf(R"({"sessionId": "s", "title": "T"})").toJson();
    EXPECT_EQ(written.value("id").toString(), "s");
    EXPECT_FALSE(written.contains("sessionId"));
    EXPECT_FALSE(agentOf(R"({"sessionId": "s", "title": "T"})").toJsonWithoutTitle().contains("title"));

    // A status survives its own encoding, and nested differences make statuses differ.
    const ComputerStatus status = computerStatusOf(R"({"ok": true, "computers": [{"slot": 1,
        "pausedAgent": {"id": "p", "title": "A"}, "needsHuman": {"count": 1}, "exitNode": {"healthy": false}}]})");
    EXPECT_EQ(ComputerStatus::fromJson(status.toJson(), QString()), status);
    ComputerStatus other = status;
    (*other.computers)[0].pausedAgent->title = QStringLiteral("B");
    EXPECT_NE(other, status);
    // Starting again from the original makes the changed count the only difference, so the title
    // changed above cannot hide a count that equality ignores.
    other = status;
    (*other.computers)[0].needsHuman->count = 2;
    EXPECT_NE(other, status);
    EXPECT_NE(agentOf(R"({"id": "i", "title": "a"})"), agentOf(R"({"id": "i", "title": "b"})"));
}
