// Restart availability, outcome, busy refusal and their fixed texts.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"
#include "TolvaneKit/models/sessionactions/SessionRestartOutcome.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace P = tolvane::SessionRestartPresentation;

namespace {

// Parses and decodes in one call, so an EXPECT_THROW around it sees errors from both steps. Keep
// the texts valid JSON, or a parse error would hide the field rule being tested.
SessionRestartAvailability availability(const char* text)
{
    return SessionRestartAvailability::fromJson(json::parse(text), QString());
}

// The timestamp is fixed because the texts under test depend on state and reason alone. An absent
// reason and an empty one give different messages, hence the optional.
SessionRestartStatus status(const char* state, std::optional<QString> reason = std::nullopt)
{
    return SessionRestartStatus{QString::fromLatin1(state), QStringLiteral("2025-03-02T07:41:00Z"), std::move(reason)};
}

} // namespace

// supported and behind must be present. The other fields may be missing, but a value of the wrong
// type in one of them still fails the whole decode.
TEST(SessionRestartRecords, AvailabilityNeedsSupportedAndBehind)
{
    // A null reason decodes as absent and the unknown key "future" is skipped. With behind true,
    // updateVersion gives version, "1.0", and not installedVersion, "0.9".
    const SessionRestartAvailability full = availability(
        R"({"supported":true,"reason":null,"installedVersion":"0.9","version":"1.0","behind":true,"progress":"restarting",
            "phase":"backup","step":2,"of":6,"percent":33,"restart":{"state":"restarting","since":"2025-03-02T07:00:00Z"},
            "future":"ignored"})");
    EXPECT_TRUE(full.supported);
    EXPECT_EQ(full.reason, std::nullopt);
    EXPECT_EQ(full.step, 2);
    EXPECT_EQ(full.of, 6);
    EXPECT_EQ(full.restart->state, "restarting");
    EXPECT_EQ(full.updateVersion(), QString("1.0"));

    EXPECT_THROW(availability(R"({"supported":true})"), JsonError) << "no behind";
    EXPECT_THROW(availability(R"({"behind":false})"), JsonError) << "no supported";
    EXPECT_THROW(availability(R"({"supported":"yes","behind":false})"), JsonError);
    // percent must be a whole JSON number: the string "50" and the fraction 12.5 both throw and
    // are neither converted nor rounded.
    EXPECT_THROW(availability(R"({"supported":true,"behind":false,"percent":"50"})"), JsonError);
    EXPECT_THROW(availability(R"({"supported":true,"behind":false,"percent":12.5})"), JsonError);
    // An optional nested object is all or nothing: once restart is present, its own required
    // fields apply.
    EXPECT_THROW(availability(R"({"supported":true,"behind":false,"restart":{"state":"failed"}})"), JsonError)
        << "a restart status needs its since";
    EXPECT_THROW(availability(R"([true])"), JsonError);
}

TEST(SessionRestartRecords, HowCallersReadAnAvailability)
{
    // An update version needs both behind and a version. One without the other gives nothing, so
    // the menu keeps its plain restart title.
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"version":"2.0"})").updateVersion(), std::nullopt);
    EXPECT_EQ(availability(R"({"supported":true,"behind":true})").updateVersion(), std::nullopt);
    // A supported session has no reason at all. Otherwise error wins over reason, and the fixed
    // sentence is used when neither is given: "r" with "e" gives "e".
    EXPECT_EQ(availability(R"({"supported":true,"behind":false})").unsupportedReason(), std::nullopt);
    EXPECT_EQ(availability(R"({"supported":false,"behind":false})").unsupportedReason(),
              QString("This harness cannot resume sessions."));
    EXPECT_EQ(availability(R"({"supported":false,"behind":false,"reason":"r"})").unsupportedReason(), QString("r"));
    EXPECT_EQ(availability(R"({"supported":false,"behind":false,"reason":"r","error":"e"})").unsupportedReason(),
              QString("e"));

    using InFlight = SessionRestartAvailability::InFlight;
    // inFlight takes what is shown now and returns what to show next, so this starting value of
    // "Restarting…" at 10 percent reveals which parts each reply replaces.
    const InFlight start{P::progress(false), 10};
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"progress":"restarting","phase":"relaunch","percent":140})")
                  .inFlight(start),
              (InFlight{QString::fromUtf8("Starting it again…"), 100}));
    // While restarting with a known phase the percent is replaced even by nothing: the 10 is
    // dropped, not carried into the new step.
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"progress":"restarting","phase":"relaunch"})").inFlight(start),
              (InFlight{QString::fromUtf8("Starting it again…"), std::nullopt}));
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"progress":"updating","phase":"relaunch","percent":50})")
                  .inFlight(start),
              (InFlight{QString::fromUtf8("Updating…"), 10}))
        << "a step label only while restarting; the percent untouched";
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"progress":"back_online"})").inFlight(start),
              (InFlight{"Back online", 10}));
    // An unrecognised progress word leaves label and percent as they were, so a newer server can't
    // blank the display.
    EXPECT_EQ(availability(R"({"supported":true,"behind":false,"progress":"teleporting"})").inFlight(start), start);
}

TEST(SessionRestartRecords, PresentationTexts)
{
    EXPECT_EQ(P::menuTitle(std::nullopt), "Restart session");
    // An empty version counts as absent; otherwise the title would read "Update to v & restart".
    EXPECT_EQ(P::menuTitle(QString("")), "Restart session");
    EXPECT_EQ(P::menuTitle(QString("1.2.3")), "Update to v1.2.3 & restart");

    struct Row {
        std::optional<SessionRestartStatus> status;
        std::optional<QString> message;
        bool compact, dims;
    };
    // An empty reason is still a reason and gives "Restart failed: " with nothing after it, while
    // an absent one gives the advice to resume. Both starting states use the compact label, but
    // the row is dimmed just for "restarting". States match by exact case, so "Restarting" is
    // treated like an unknown state.
    const Row rows[] = {
        {std::nullopt, std::nullopt, false, false},
        {status("restarting"), QString::fromUtf8("Restarting…"), true, true},
        {status("still_starting"), QString::fromUtf8("Still starting Big chat — big conversation"), true, false},
        {status("failed", QString("no answer")), QString("Restart failed: no answer"), false, false},
        {status("failed", QString("")), QString("Restart failed: "), false, false},
        {status("failed"), QString("Restart failed. Resume the session."), false, false},
        {status("Restarting"), std::nullopt, false, false},
        {status("queued"), std::nullopt, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status ? r.status->state.toStdString() : "none");
        EXPECT_EQ(P::rowMessage(r.status, "Big chat"), r.message);
        EXPECT_EQ(P::usesCompactRestartLabel(r.status), r.compact);
        EXPECT_EQ(P::dimsRow(r.status), r.dims);
    }

    EXPECT_EQ(P::progress(true), QString::fromUtf8("Updating…"));
    EXPECT_EQ(P::progress(false), QString::fromUtf8("Restarting…"));
    const std::pair<const char*, const char*> steps[] = {
        {"inspect", "Checking the session…"},      {"preflight", "Checking the session…"},
        {"backup", "Backing up the conversation…"}, {"graceful_exit", "Stopping the session…"},
        {"relaunch", "Starting it again…"},        {"readiness", "Waiting for it to answer…"},
        {"fallback", "Trying again…"},             {"done", "Restarted"},
    };
    // Phases match exactly, underscore included, which is why "graceful-exit" below finds no
    // label. inspect and preflight share one text, so moving between them shows no change.
    for (const auto& [phase, label] : steps) EXPECT_EQ(P::stepLabel(QString(phase)), QString::fromUtf8(label)) << phase;
    EXPECT_EQ(P::stepLabel(QString("graceful-exit")), std::nullopt);
    EXPECT_EQ(P::stepLabel(std::nullopt), std::nullopt);
    // The QString wrapper matters: a bare literal converts to bool more readily than to a string
    // and would pick the overload tested above with true and false.
    EXPECT_EQ(P::progress(QString("back_online")), QString("Back online"));
    EXPECT_EQ(P::progress(QString("Back_online")), std::nullopt);
    EXPECT_EQ(P::progress(std::optional<QString>()), std::nullopt);

    EXPECT_EQ(P::clampedPercent(-5), 0);
    EXPECT_EQ(P::clampedPercent(250), 100);
    EXPECT_EQ(P::clampedPercent(42), 42);
    // The clamp has to happen at 64 bits. Narrowed to 32 bits first, this value would become -1
    // and come out as 0 instead of 100.
    EXPECT_EQ(P::clampedPercent(std::numeric_limits<qint64>::max()), 100);
    // An unknown percent stays unknown and is not turned into 0.
    EXPECT_EQ(P::clampedPercent(std::nullopt), std::nullopt);
}

TEST(SessionRestartRecords, OutcomeNoticesAndTheBusyQuestion)
{
    // The inner parentheses are required, since the preprocessor does not treat braces as grouping
    // and would split the macro arguments at the commas inside them.
    EXPECT_EQ((SessionRestartOutcome{SessionRestartOutcome::Resumed{QString("1"), QString("2")}}).notice("Billing"),
              QString("Billing is back"));
    EXPECT_EQ((SessionRestartOutcome{SessionRestartOutcome::Failed{"timed out"}}).notice("Billing"),
              QString("Restart failed: timed out"));
    EXPECT_EQ((SessionRestartOutcome{SessionRestartOutcome::StillStarting{}}).notice("Billing"),
              QString::fromUtf8("Still starting Billing — big conversation"));
    // Busy yields no notice; its text is the question checked below, which asks whether to restart
    // anyway.
    EXPECT_EQ((SessionRestartOutcome{SessionRestartOutcome::Busy{}}).notice("Billing"), std::nullopt);
    // Equality looks inside the alternative, so an absent second value differs from "2" although
    // both are Resumed.
    EXPECT_NE((SessionRestartOutcome{SessionRestartOutcome::Resumed{QString("1"), std::nullopt}}),
              (SessionRestartOutcome{SessionRestartOutcome::Resumed{QString("1"), QString("2")}}));
    EXPECT_EQ(SessionRestartBusy::question(), "Restart anyway? This stops whatever the session is doing right now.");
    EXPECT_EQ((SessionRestartBusy{"server", "codex", "a", true}), (SessionRestartBusy{"server", "codex", "a", true}));
    EXPECT_NE((SessionRestartBusy{"server", "codex", "a", true}), (SessionRestartBusy{"server", "codex", "a", false}));
}
