// Hand-off records: the request body, the answer's decoding, the validation
// every answer passes, the failure, eligibility and the row links.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffAnnotation.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"
#include "TolvaneKit/networking/APIError.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// The hex digits are lower case, so kUUID.toUpper() in the validation table gives the same UUID in
// different text, which is how the comparison that ignores case is exercised.
const QString kUUID = QStringLiteral("0f8b6a52-3c1d-4e2f-9a7b-1c2d3e4f5a6b");

// A JsonError from decoding passes straight through to the caller, so the tests can use this
// helper both for values and inside EXPECT_THROW.
SessionHandoffResponse answer(const char* json)
{
    return SessionHandoffResponse::fromJson(json::parse(QByteArray(json)), QString());
}

TEST(SessionHandoffRecords, RequestWritesRequestIdOnlyWhenSetAndAlwaysAsync)
{
    const SessionHandoffRequest without(MachineID("mac"), CLIKind("claude"), "s1", CLIKind("codex"), std::nullopt);
    // The comparison is on bytes, so key order and the lack of spaces count too. An unset request
    // id leaves its key out instead of writing null, and a set one goes between targetCli and
    // async.
    EXPECT_EQ(without.toJsonBytes(), R"({"machine":"mac","sourceCli":"claude","sourceId":"s1","targetCli":"codex","async":true})");
    const SessionHandoffRequest with(MachineID("mac"), CLIKind("claude"), "s1", CLIKind("codex"), kUUID);
    EXPECT_EQ(with.toJsonBytes(), QByteArray(R"({"machine":"mac","sourceCli":"claude","sourceId":"s1","targetCli":"codex","requestId":")") +
                                      kUUID.toUtf8() + R"(","async":true})");
    EXPECT_EQ(SessionHandoffRequest::fromJson(json::parse(with.toJsonBytes()), QString()), with);
    // This text has neither requestId nor async. Decoding throws on it, although the constructor
    // needs no value for either of them.
    EXPECT_THROW(SessionHandoffRequest::fromJson(json::parse(R"({"machine":"mac","sourceCli":"claude","sourceId":"s1","targetCli":"codex"})"), QString()),
                 JsonError);
}

TEST(SessionHandoffRecords, SourceIdLeavesOutTheTitleButEqualityDoesNot)
{
    const SessionHandoffSource a{MachineID("mac"), CLIKind("claude"), "s1", "One"};
    const SessionHandoffSource b{MachineID("mac"), CLIKind("claude"), "s1", "Two"};
    // The id joins machine, CLI and session id with bars. Two rows that differ only in title
    // therefore share an id, while operator== still tells them apart.
    EXPECT_EQ(a.id(), "mac|claude|s1");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

TEST(SessionHandoffRecords, AnswerDecodingIsStrictApartFromTheMachine)
{
    EXPECT_THROW(answer(R"({"pending": true})"), JsonError) << "\"ok\" is required";
    EXPECT_THROW(answer(R"({"ok": true, "pending": "yes"})"), JsonError);
    EXPECT_THROW(answer(R"({"ok": true, "target": {"cli": "codex", "id": "t"}})"), JsonError) << "a target needs its name";
    EXPECT_EQ(answer(R"({"ok": true, "machine": 7})").machine, MachineID()) << "a machine that is not text is the empty id";
    // An explicit null for "pending" reads the same as a missing key, while the text "yes" above
    // is an error.
    EXPECT_EQ(answer(R"({"ok": true, "machine": "mac", "pending": null})").pending, std::nullopt);
    const SessionHandoffResponse full = answer(R"({"ok": true, "machine": "mac", "cwd": "/src", "repo": {"dirty": true},
        "source": {"cli": "claude", "id": "s1"}, "target": {"cli": "codex", "id": "t1", "name": "T"}, "stage": "done"})");
    // The round trip compares decoded records and not text, so it holds whatever order toJson
    // writes the keys in.
    EXPECT_EQ(SessionHandoffResponse::fromJson(full.toJson(), QString()), full);
}

// Each row runs one answer through the validator and names how the call must end: by returning, or
// by one of two exception types.
TEST(SessionHandoffRecords, ValidationTable)
{
    const QString finishedOk = R"({"ok": true, "machine": "mac", "target": {"cli": "codex", "id": "t", "name": "T"}})";
    // Upper-casing the id covers two rules at once: a UUID is valid in either case, and it matches
    // the lower-case id that was polled for.
    const QString pendingOk = QStringLiteral(R"({"ok": true, "pending": true, "requestId": "%1"})").arg(kUUID.toUpper());
    // This answer has two grounds for rejection, "ok" being false and a foreign request id. The
    // identity check has to win, otherwise the caller would report the failure of somebody else's
    // hand-off.
    const QString otherId = QStringLiteral(R"({"ok": false, "requestId": "8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d"})");
    // accepted means that validated() returns, failure that it throws SessionHandoffFailure, and
    // decoding that it throws APIError.
    enum Outcome { accepted, failure, decoding };
    const struct {
        const char* name;
        QString json;
        int status;
        // The request id being polled for; it is unset when the answer belongs to no particular
        // poll. The comparison also needs an id in the answer, so a finished answer without one
        // passes.
        std::optional<QString> expected;
        Outcome outcome;
        // Read only for rows that end in decoding; the other rows leave it empty.
        const char* detail;
    } cases[] = {
        {"finished", finishedOk, 200, std::nullopt, accepted, ""},
        {"finished with pending false and no target", R"({"ok": true, "machine": "mac", "pending": false})", 200, std::nullopt,
         decoding, "success response omitted machine or target"},
        {"finished without machine", R"({"ok": true, "target": {"cli": "codex", "id": "t", "name": "T"}})", 200, std::nullopt,
         decoding, "success response omitted machine or target"},
        {"machine as a number counts as present", R"({"ok": true, "machine": 3, "target": {"cli": "codex", "id": "t", "name": "T"}})",
         200, std::nullopt, accepted, ""},
        {"pending 202 upper-case id", pendingOk, 202, std::nullopt, accepted, ""},
        {"pending with 200", pendingOk, 200, std::nullopt, decoding, "Pending handoff omitted a valid request identity."},
        {"pending id not a UUID", R"({"ok": true, "pending": true, "requestId": "job-7"})", 202, std::nullopt, decoding,
         "Pending handoff omitted a valid request identity."},
        {"pending without id", R"({"ok": true, "pending": true})", 202, std::nullopt, decoding,
         "Pending handoff omitted a valid request identity."},
        {"ok false", R"({"ok": false})", 200, std::nullopt, failure, ""},
        {"status for the polled id in other case", pendingOk, 202, kUUID, accepted, ""},
        {"status for another request, before ok is read", otherId, 200, kUUID, decoding,
         "Handoff status belongs to a different request."},
        {"status without an id is not compared", finishedOk, 200, kUUID, accepted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding stays outside the try block, so a malformed table entry ends the test with its
        // JsonError and is not mistaken for a validation outcome.
        const SessionHandoffResponse a = answer(c.json.toUtf8().constData());
        try {
            // The status matters for pending answers: the same body with a valid id is accepted
            // with 202 and refused with 200. A "pending" of false is handled as finished, so
            // machine and target are then required.
            const SessionHandoffResponse kept = SessionHandoffValidation::validated(c.status, a, c.expected);
            // Fails when the call returns for a row that should have thrown, so a missing
            // exception cannot pass unnoticed.
            EXPECT_EQ(c.outcome, accepted);
            EXPECT_EQ(kept, a);
        } catch (const SessionHandoffFailure& f) {
            EXPECT_EQ(c.outcome, failure);
            EXPECT_EQ(f.statusCode(), c.status);
        } catch (const APIError& e) {
            EXPECT_EQ(c.outcome, decoding);
            EXPECT_EQ(e.errorDescription(), "Unexpected response shape from /api/home/handoff.");
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
}

TEST(SessionHandoffRecords, FailureDescriptionPartialAndIdentity)
{
    // The description takes "error" first, then "message", and falls back to a text built from the
    // HTTP status when the answer has neither.
    EXPECT_EQ(SessionHandoffFailure(200, answer(R"({"ok": false, "error": "E", "message": "M"})")).errorDescription(), "E");
    EXPECT_EQ(SessionHandoffFailure(200, answer(R"({"ok": false, "message": "M"})")).errorDescription(), "M");
    EXPECT_EQ(SessionHandoffFailure(200, answer(R"({"ok": false})")).errorDescription(), "Handoff failed (HTTP 200).");
    // A failure is partial only with both the flag and a target. The flag alone names no session
    // that was created, and a target alone does not claim partial success.
    EXPECT_FALSE(SessionHandoffFailure(200, answer(R"({"ok": false, "partial": true})")).isPartial());
    EXPECT_FALSE(SessionHandoffFailure(200, answer(R"({"ok": false, "target": {"cli": "c", "id": "t", "name": "n"}})")).isPartial());
    EXPECT_TRUE(SessionHandoffFailure(200, answer(R"({"ok": false, "partial": true, "target": {"cli": "c", "id": "t", "name": "n"}})")).isPartial());
    const SessionHandoffResponse same = answer(R"({"ok": false})");
    // The id belongs to the failure object and not to its content, so two failures built from the
    // same status and answer remain distinct.
    EXPECT_NE(SessionHandoffFailure(200, same).id(), SessionHandoffFailure(200, same).id());
}

TEST(SessionHandoffRecords, EligibleTargetsFollowTheCatalogueOrder)
{
    const QList<CLIKind> catalogue = CLIKind::handoffTargets();
    // Index 1 is read below, and at least two kinds must remain once the source is removed, or a
    // wrong order could not show.
    ASSERT_GE(catalogue.size(), 3);
    const CLIKind source = catalogue.at(1);
    QList<CLIKind> installed = catalogue;
    // Reversing the installed list makes its order differ from the catalogue's, so the result
    // reveals which of the two is followed.
    std::reverse(installed.begin(), installed.end());
    QList<CLIKind> expected = catalogue;
    expected.removeAll(source);
    EXPECT_EQ(SessionHandoffEligibility::targets({MachineID("mac"), source, "s1", ""}, installed), expected);
    EXPECT_TRUE(SessionHandoffEligibility::targets({MachineID("mac"), source, "s1", ""}, {}).isEmpty());
    // Every catalogue target is installed here, so the empty result comes from the source kind
    // alone.
    EXPECT_TRUE(SessionHandoffEligibility::targets({MachineID("mac"), CLIKind("openrouter"), "s1", ""}, catalogue).isEmpty());

    // An id made of "pid" and digits gives no targets, even though the source kind is eligible and
    // everything is installed.
    for (const char* id : {"pid4711", "pid0"})
        EXPECT_TRUE(SessionHandoffEligibility::targets({MachineID("mac"), source, id, ""}, catalogue).isEmpty()) << id;
    // The pattern must cover the whole id, in lower case and with at least one digit; these four
    // near misses each break one part of it and stay eligible.
    for (const char* id : {"pid", "pid12a", "PID12", "xpid12"})
        EXPECT_EQ(SessionHandoffEligibility::targets({MachineID("mac"), source, id, ""}, catalogue), expected) << id;
    EXPECT_EQ(SessionHandoffProgress::menuLabel(), "Handing off\u2026");
}

TEST(SessionHandoffRecords, RowLinksAndTheirComputedNames)
{
    const SessionHandoffRowRef home = SessionHandoffRowRef::fromJson(json::parse(R"({"cli": "claude", "id": "s", "title": "T"})"), QString());
    // A row without "machine" belongs to the server. An empty text is different: it is kept as the
    // empty machine id, as checked below.
    EXPECT_EQ(home.machineLocation(), MachineID::server());
    EXPECT_EQ(home.machineLabel(), MachineID::server().displayName());
    EXPECT_EQ(home.cliKind(), CLIKind("claude"));
    const SessionHandoffRowRef empty =
        SessionHandoffRowRef::fromJson(json::parse(R"({"machine": "", "cli": "x-cli", "id": "s", "title": "T"})"), QString());
    EXPECT_EQ(empty.machineLocation(), MachineID(""));
    EXPECT_EQ(SessionHandoffRowRef::fromJson(json::parse(R"({"machine": "attic-pi", "cli": "c", "id": "s", "title": "T"})"), QString()).machineLabel(),
              "attic-pi");
    EXPECT_THROW(SessionHandoffRowRef::fromJson(json::parse(R"({"cli": "c", "id": "s"})"), QString()), JsonError);
    // "to" is required even when "from" is present, whereas the annotation below decodes with an
    // empty "to" and no "from".
    EXPECT_THROW(SessionHandoffAnnotation::fromJson(json::parse(R"({"from": {"cli": "c", "id": "s", "title": "T"}})"), QString()), JsonError);
    const SessionHandoffAnnotation none = SessionHandoffAnnotation::fromJson(json::parse(R"({"to": []})"), QString());
    EXPECT_FALSE(none.from);
    EXPECT_TRUE(none.to.isEmpty());
}

} // namespace
