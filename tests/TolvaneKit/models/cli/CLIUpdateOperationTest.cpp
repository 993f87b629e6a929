/*
 * Checks how a CLI update run is reduced to a failure flag and a one-line summary, and how it
 * travels to and from JSON. Small builders fill in the fields a case does not care about, so the
 * tables show only states, statuses and errors. Results belong to machines, and the operation
 * flattens them in machine order for counting and display. Decoding is strict about required
 * fields and reports the path of the offending one.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

// Leaves the before version, after version and detail empty; a test that needs one sets it on the
// returned value.
CLIUpdateResult result(const char* cli, const char* status)
{
    return CLIUpdateResult{cli, status, std::nullopt, std::nullopt, std::nullopt};
}

// Uses one text as both key and machine name, and a fixed state of "done", so a machine differs
// only in its results and error. Passing an empty string as the error is not the same as passing
// none, which one summary case relies on.
CLIUpdateMachine machine(const char* key, QList<CLIUpdateResult> results, std::optional<QString> error = std::nullopt)
{
    return CLIUpdateMachine{key, key, "done", std::move(error), std::move(results)};
}

// The id and start time are fixed and the completion time stays empty, even for finished states;
// the summary cases vary only the state and the machines.
CLIUpdateOperation operation(const char* state, QList<CLIUpdateMachine> machines)
{
    return CLIUpdateOperation{"op-1", state, "2025-01-01T04:00:00Z", std::nullopt, std::move(machines)};
}

} // namespace

TEST(CLIUpdateOperation, SummaryAndFailures)
{
    struct Case {
        const char* name;
        CLIUpdateOperation op;
        // Kept apart from the summary because the two can disagree: a running operation with a
        // machine error already has failures, yet its text still says that it is updating.
        bool failures;
        QString summary;
    };
    // The texts follow an order of precedence: running, then failure, then no results, then
    // counts. A failure comes from the state "complete_with_errors", from a machine error, even an
    // empty one, or from a "failed" result. Counts add up across machines, so claude updated on
    // mac and on server reads "2 CLIs updated". "Everything already up to date" needs each result
    // to be "latest" or "current"; a single "unsupported" reduces it to "Update complete". Words
    // are matched exactly, so "Updated" is not counted and "Running" is not running.
    const Case cases[] = {
        {"running with a machine error",
         operation("running", {machine("mac", {result("claude", "updated")}, QString("offline"))}), true,
         str("Updating CLIs…")},
        {"running, nothing yet", operation("running", {}), false, str("Updating CLIs…")},
        {"no machines", operation("complete", {}), false, "No update results received"},
        {"machines without results", operation("complete", {machine("mac", {})}), false, "No update results received"},
        {"errors, only up to date", operation("complete_with_errors", {machine("mac", {result("claude", "latest")})}),
         true, "Update finished with errors"},
        {"errors, no results", operation("complete_with_errors", {}), true, "Update finished with errors"},
        {"empty machine error", operation("complete", {machine("mac", {result("claude", "updated")}, QString(""))}),
         true, "Update finished with errors"},
        {"failed result", operation("complete", {machine("mac", {result("claude", "updated"), result("codex", "failed")})}),
         true, "Update finished with errors"},
        {"two updated", operation("complete", {machine("mac", {result("claude", "updated")}), machine("server", {result("claude", "updated")})}),
         false, "2 CLIs updated"},
        {"one updated", operation("complete", {machine("mac", {result("claude", "updated"), result("codex", "latest")})}),
         false, "1 CLI updated"},
        {"updated and missing", operation("complete", {machine("mac", {result("claude", "updated")}), machine("server", {result("kimi", "missing")})}),
         false, str("1 CLI updated · 1 not installed")},
        {"1 updated 2 missing", operation("complete", {machine("mac", {result("claude", "updated"), result("kimi", "missing"), result("qwen", "missing")})}),
         false, str("1 CLI updated · 2 not installed")},
        {"three updated", operation("complete", {machine("mac", {result("a", "updated"), result("b", "updated"), result("c", "updated")})}),
         false, "3 CLIs updated"},
        {"two missing", operation("complete", {machine("mac", {result("kimi", "missing")}), machine("server", {result("kimi", "missing")})}),
         false, str("Update complete · 2 CLIs not installed")},
        {"one missing", operation("complete", {machine("mac", {result("kimi", "missing"), result("claude", "current")})}),
         false, str("Update complete · 1 CLI not installed")},
        {"all current", operation("complete", {machine("mac", {result("claude", "latest"), result("codex", "current")})}),
         false, "Everything already up to date"},
        {"latest and unsupported", operation("complete", {machine("mac", {result("claude", "latest"), result("grok", "unsupported")})}),
         false, "Update complete"},
        {"unknown words", operation("finished", {machine("mac", {result("claude", "Updated"), result("codex", "skipped")})}),
         false, "Update complete"},
        {"state in another case", operation("Running", {machine("mac", {result("claude", "latest")})}), false,
         "Everything already up to date"},
    };
    for (const Case& c : cases) {
        // Names the row in either failure message, since both checks below compare values that
        // many rows share.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op.hasFailures(), c.failures);
        EXPECT_EQ(c.op.summary(), c.summary);
    }
}

TEST(CLIUpdateOperation, ResultsFlattenInMachineOrder)
{
    // The machine in the middle has no results and adds no gap, so kimi lands at index 2, right
    // after the two from mac.
    const CLIUpdateOperation op = operation(
        "complete", {machine("mac", {result("claude", "updated"), result("codex", "latest")}), machine("server", {}),
                     machine("pi", {result("kimi", "missing")})});
    QStringList order;
    for (const CLIUpdateResult& r : op.results()) order.append(r.cli);
    EXPECT_EQ(order, (QStringList{"claude", "codex", "kimi"}));
    EXPECT_EQ(op.machines[0].id(), "mac");
    // A result does not hold its machine, so the same CLI on two machines gives the same id; such
    // ids are unique only within one machine's list.
    EXPECT_EQ(op.results()[2].id(), "kimi");
    EXPECT_FALSE(op.isRunning());
    EXPECT_TRUE(operation("running", {}).isRunning());
}

TEST(CLIUpdateOperation, UnsupportedText)
{
    // Missing, empty and whitespace-only details all give the bare text, so no dangling separator
    // appears. Otherwise the detail is trimmed at both ends before it is appended.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, "Not supported yet"},
        {opt(""), "Not supported yet"},
        {opt("  \n\t "), "Not supported yet"},
        {opt("  needs a manual install \n"), str("Not supported yet · needs a manual install")},
    };
    for (const auto& [detail, text] : cases) {
        // Built anew for each row so that a detail from the previous row cannot carry over.
        CLIUpdateResult r = result("grok", "unsupported");
        r.detail = detail;
        EXPECT_TRUE(r.isUnsupported());
        EXPECT_EQ(r.unsupportedText(), text);
    }
    EXPECT_FALSE(result("grok", "Unsupported").isUnsupported());
}

TEST(CLIUpdateOperation, DecodesAndEncodesTheDocument)
{
    // One result has each optional field and the other has none, and only the second machine has
    // an error, so both forms pass through the decoding and the round trip below.
    const CLIUpdateOperationResponse r = decode<CLIUpdateOperationResponse>(R"({"ok":true,"operation":{
        "id":"op-7","state":"complete","startedAt":"2025-01-01T09:00:00Z","completedAt":"2025-01-01T09:02:00Z",
        "machines":[{"key":"mac#1","machine":"mac","state":"done","results":[
            {"cli":"claude","status":"updated","before":"2.0.13","after":"2.0.14","detail":"npm"},
            {"cli":"kimi","status":"missing"}]},
          {"key":"server#1","machine":"server","state":"done","error":"ssh failed","results":[]}]}})");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.operation.id, "op-7");
    EXPECT_EQ(r.operation.completedAt, opt("2025-01-01T09:02:00Z"));
    // The lines after this index into both machines, so a wrong count has to end the test here.
    ASSERT_EQ(r.operation.machines.size(), 2);
    EXPECT_EQ(r.operation.machines[0].results[0],
              (CLIUpdateResult{"claude", "updated", opt("2.0.13"), opt("2.0.14"), opt("npm")}));
    EXPECT_EQ(r.operation.machines[1].error, opt("ssh failed"));
    // The state is "complete" and claude was updated, but the error on the server machine alone
    // decides the text.
    EXPECT_EQ(r.operation.summary(), "Update finished with errors");
    // Encoding and decoding again must give an equal value, so an absent optional has to come back
    // absent and not as empty text.
    EXPECT_EQ(CLIUpdateOperationResponse::fromJson(r.toJson()), r);

    const CLIUpdateResult bare = decode<CLIUpdateResult>(R"({"cli":"kimi","status":"missing"})");
    EXPECT_FALSE(bare.before || bare.after || bare.detail);
    // Absent optionals are left out of the output altogether, not written as null.
    EXPECT_EQ(json::toBytes(bare.toJson()), R"({"cli":"kimi","status":"missing"})");

    // A run that is still going has no completion time, so its absence must decode without error
    // and be preserved on encoding.
    const CLIUpdateOperation noEnd =
        decode<CLIUpdateOperation>(R"({"id":"o","state":"running","startedAt":"t","machines":[]})");
    EXPECT_FALSE(noEnd.completedAt);
    EXPECT_FALSE(noEnd.toJson().contains("completedAt"));

    struct Case {
        const char* json;
        const char* expected;
    };
    // Each message starts with the path from the root, with list positions counted from zero, as
    // in "operation.machines[0].results[0].status". Optional does not mean loosely typed:
    // "completedAt" and "error" may be absent, but a number or a boolean there fails the whole
    // document. "results" is required for each machine, even if it is an empty list.
    const Case cases[] = {
        {R"({"ok":true,"operation":{"id":"o","state":"s","machines":[]}})", "operation.startedAt: missing"},
        {R"({"operation":{"id":"o","state":"s","startedAt":"t","machines":[]}})", "ok: missing"},
        {R"({"ok":true})", "operation: missing"},
        {R"({"ok":true,"operation":{"id":"o","state":"s","startedAt":"t","completedAt":5,"machines":[]}})",
         "operation.completedAt: expected text, found a number"},
        {R"({"ok":true,"operation":{"id":"o","state":"s","startedAt":"t","machines":[{"key":"k","machine":"m","state":"x"}]}})",
         "operation.machines[0].results: missing"},
        {R"({"ok":true,"operation":{"id":"o","state":"s","startedAt":"t","machines":[{"key":"k","machine":"m","state":"x","results":[{"cli":"c"}]}]}})",
         "operation.machines[0].results[0].status: missing"},
        {R"({"ok":true,"operation":{"id":"o","state":"s","startedAt":"t","machines":[{"key":"k","machine":"m","state":"x","error":false,"results":[]}]}})",
         "operation.machines[0].error: expected text, found true or false"},
    };
    // The helper returns "<decoded>" when nothing is thrown, so a document that is wrongly
    // accepted shows up as a text mismatch.
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<CLIUpdateOperationResponse>(c.json), c.expected) << c.json;
}
