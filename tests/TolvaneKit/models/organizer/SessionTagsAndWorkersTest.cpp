// Worker counts and their labels, workers and type changes, session tags and
// the clean-up answers with their confirmation lines.
#include "TolvaneKit/models/organizer/SessionTagCleanup.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

TEST(SessionWorkerCounts, ReadingAndLabels)
{
    // live is taken from "live" when that is a number, otherwise from "working". The label works
    // out idle as total minus finished minus live: 4 - 0 - 1 gives 3 idle. At zero it shows only
    // the total, so 3 - 1 - 2 reads "3 workers". A stated idle is stored but does not drive the
    // label, as the row with idle 5 shows.
    struct Case {
        const char* json;
        qint64 live;
        std::optional<qint64> idle;
        const char* label;
    };
    const Case cases[] = {
        {R"({"total":3,"working":2,"finished":1})", 2, std::nullopt, "3 workers"},
        {R"({"total":4,"live":1,"finished":0})", 1, std::nullopt, "1 working \u00B7 3 idle"},
        {R"({"total":3,"live":2,"working":1,"finished":0,"idle":1})", 2, 1, "2 working \u00B7 1 idle"},
        {R"({"total":3,"live":"x","working":2,"finished":0})", 2, std::nullopt, "2 working \u00B7 1 idle"},
        {R"({"total":1,"live":1,"finished":0,"idle":0})", 1, 0, "1 worker"},
        {R"({"total":2,"live":2,"idle":5})", 2, 5, "2 workers"},
        {R"({"total":0})", 0, std::nullopt, "0 workers"},
        {R"({"total":5,"finished":5})", 0, std::nullopt, "5 workers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto counts = decode<SessionWorkerCounts>(c.json);
        EXPECT_EQ(counts.live, c.live);
        EXPECT_EQ(counts.idle, c.idle);
        EXPECT_EQ(counts.shortLabel(), QString::fromUtf8(c.label));
    }
    // A total that is missing, text or null must fail the decode, because a count of 0 would be a
    // false statement about the session.
    for (const char* bad : {R"({"live":1})", R"({"total":"3"})", R"({"total":null})"}) {
        SCOPED_TRACE(bad);
        const auto error = decodeError<SessionWorkerCounts>(bad);
        // Stops the test here if decoding succeeded, since the next line dereferences the
        // optional.
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains("Worker counts need a total; the annotation is dropped, not read as 0."));
    }
    // Encoding settles on one spelling: "working" comes back as "live", a missing finished is
    // written as 0 and an absent idle is left out.
    EXPECT_EQ(decode<SessionWorkerCounts>(R"({"total":3,"working":2})").toJson(),
              json::parseObject(R"({"total":3,"live":2,"finished":0})"));
    // Huge server counts neither wrap nor crash.
    EXPECT_EQ(SessionWorkerCounts({std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::min(), {}})
                  .shortLabel()
                  .contains("idle"),
              true);
}

TEST(SessionWorkers, WorkersAndTypeChanges)
{
    // The parent carries no machine here. The isFor checks below show it then belongs to "server",
    // so the same cli and id on "mac" do not match.
    const auto answer = decode<SessionWorkersResponse>(R"({"ok":true,"parent":{"cli":"claude","id":"p"},
        "workers":[{"machine":"m","cli":"codex","id":"w","type":"Worker","parent":{"cli":"claude","id":"p"}}]})");
    EXPECT_FALSE(answer.error);
    // Must be an ASSERT, because indexing an empty list below would be undefined.
    ASSERT_EQ(answer.workers.size(), 1);
    EXPECT_EQ(answer.workers[0].identity(), "m|codex|w");
    EXPECT_TRUE(answer.isFor("server", "claude", "p"));
    EXPECT_FALSE(answer.isFor("mac", "claude", "p"));
    struct Bad {
        const char* name;
        const char* json;
    };
    // Each row breaks one rule of an otherwise acceptable answer, and one bad worker rejects the
    // whole response. Types match by exact case. A bar in a machine name is refused because
    // identities are joined with bars: "a|b", "c" and "w" would give "a|b|c|w", which no longer
    // splits into three parts.
    const Bad bad[] = {
        {"no parent", R"({"ok":true,"workers":[]})"},
        {"no ok", R"({"parent":{"cli":"c","id":"p"},"workers":[]})"},
        {"a lower-case type", R"({"ok":true,"parent":{"cli":"c","id":"p"},"workers":[{"machine":"m","cli":"c","id":"w","type":"worker"}]})"},
        {"a worker without machine", R"({"ok":true,"parent":{"cli":"c","id":"p"},"workers":[{"cli":"c","id":"w","type":"Main"}]})"},
        {"a worker machine with a bar", R"({"ok":true,"parent":{"cli":"c","id":"p"},"workers":[{"machine":"a|b","cli":"c","id":"w","type":"Main"}]})"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(decodeError<SessionWorkersResponse>(b.json));
    }
    // Compares bytes, so the key order machine, cli, id, type is pinned as well as the values.
    EXPECT_EQ((ChangeSessionTypeRequest{"server", "claude", "a", SessionType::automation}.toBytes()),
              QByteArray(R"({"machine":"server","cli":"claude","id":"a","type":"Automation"})"));
    // The server's own error text wins; the fixed sentence appears only when none was sent. The ok
    // field itself is required, so an error alone does not decode.
    EXPECT_EQ(decode<ChangeSessionTypeResponse>(R"({"ok":false})").failureMessage(), "The session type was not changed.");
    EXPECT_EQ(decode<ChangeSessionTypeResponse>(R"({"ok":false,"error":"busy"})").failureMessage(), "busy");
    EXPECT_TRUE(decodeError<ChangeSessionTypeResponse>(R"({"error":"x"})"));
}

TEST(SessionTags, IdentitiesTagsAndRoles)
{
    EXPECT_EQ((SessionTagIdentity{"server", "claude", "4f2a"}.rowKey()), "server|claude|4f2a");
    // A tag identity without a machine defaults to "server", while workers and tag entries without
    // one are rejected.
    const auto defaulted = decode<SessionTagIdentity>(R"({"cli":"codex","id":"7"})");
    EXPECT_EQ(defaulted.machine, "server");
    EXPECT_EQ(defaulted.rowKey(), "server|codex|7");
    EXPECT_TRUE(decodeError<SessionTagIdentity>(R"({"machine":"a|b","cli":"codex","id":"7"})"));
    EXPECT_EQ(row("mac", "codex", "x").tagIdentity(), (SessionTagIdentity{"mac", "codex", "x"}));

    // Only the name is given: system falls back to false, the colour to "slate", and the name
    // doubles as the id.
    const auto tag = decode<SessionTag>(R"({"name":"review"})");
    EXPECT_FALSE(tag.system);
    EXPECT_EQ(tag.color, "slate");
    EXPECT_EQ(tag.id(), "review");

    struct Workers {
        const char* json;
        qint64 finished;
        qint64 working;
    };
    // The preference is the reverse of SessionWorkerCounts: "working" wins over "live", so 1 beats
    // 2 in the second row. A "working" of the wrong type falls back to "live", and with neither
    // the count is 0.
    const Workers workers[] = {{R"({"total":3,"live":2})", 0, 2},
                               {R"({"total":3,"working":1,"live":2})", 0, 1},
                               {R"({"total":3,"working":"x","live":2})", 0, 2},
                               {R"({"total":3})", 0, 0}};
    for (const Workers& w : workers) {
        SCOPED_TRACE(w.json);
        const auto counts = decode<SessionTagWorkers>(w.json);
        EXPECT_EQ(counts.total, 3);
        EXPECT_EQ(counts.finished, w.finished);
        EXPECT_EQ(counts.working, w.working);
        EXPECT_FALSE(counts.toJson().contains("live"));
    }

    // Workers without a total are dropped on their own; the entry around them still decodes and
    // keeps its row key.
    const auto entryWithoutTotal =
        decode<SessionTagEntry>(R"({"machine":"m","cli":"c","id":"e","tags":[],"workers":{"working":1}})");
    EXPECT_FALSE(entryWithoutTotal.workers);
    EXPECT_EQ(entryWithoutTotal.rowKey(), "m|c|e");

    struct Role {
        const char* tags;
        bool orchestrator;
        bool master;
        bool agent;
    };
    // The system flag matters as much as the name. "orchestrator" counts only with the flag and
    // then also makes the session a master, whereas "master" counts only without it. "agent" needs
    // no flag. The last row changes both the case and the flag of "worker", and gives no role.
    const Role roles[] = {
        {R"([{"name":"orchestrator","system":true}])", true, true, false},
        {R"([{"name":"master"}])", false, true, false},
        {R"([{"name":"orchestrator"}])", false, false, false},
        {R"([{"name":"master","system":true}])", false, false, false},
        {R"([{"name":"agent"}])", false, false, true},
        {R"([{"name":"worker","system":true}])", false, false, true},
        {R"([{"name":"Worker"}])", false, false, false},
    };
    for (const Role& r : roles) {
        SCOPED_TRACE(r.tags);
        const auto e = decode<SessionTagEntry>(QByteArray(R"({"machine":"m","cli":"c","id":"e","tags":)") + r.tags + "}");
        EXPECT_EQ(e.isOrchestrator(), r.orchestrator);
        EXPECT_EQ(e.isMaster(), r.master);
        EXPECT_EQ(e.isAgent(), r.agent);
    }

    // The fallback palette has 8 colours and ends in "slate", the same colour a tag gets when it
    // names none.
    const auto fallback = SessionTagLimits::fallback();
    EXPECT_EQ(fallback.maxUserTags, 5);
    EXPECT_EQ(fallback.system, (QStringList{"orchestrator", "worker", "automation"}));
    EXPECT_EQ(fallback.palette.last(), "slate");
    EXPECT_EQ(fallback.palette.size(), 8);

    // Absent limits stay empty instead of being filled from the fallback, and an entry's unusable
    // workers do not reject the index. Limits that are present but lack a palette do reject it.
    EXPECT_FALSE(decode<SessionTagIndex>(R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"e","tags":[],"workers":{"working":1}}]})").limits);
    EXPECT_TRUE(decodeError<SessionTagIndex>(R"({"ok":true,"tags":[],"limits":{"maxUserTags":5,"system":[]}})"));
    EXPECT_TRUE(decodeError<SessionTagIndex>(R"({"ok":true,"tags":[{"cli":"c","id":"e","tags":[]}]})"));
    EXPECT_TRUE(decodeError<SessionTagUpdate>(R"({"ok":true,"session":{"machine":"m","cli":"c","id":"e"}})"));
    // The identity is flattened into the request beside action and tag, unlike the nested
    // identities in the clean-up requests.
    EXPECT_EQ((SessionTagChangeRequest{SessionTagChangeRequest::Action::remove, {"server", "claude", "a"}, "review"}.toBytes()),
              QByteArray(R"({"action":"remove","machine":"server","cli":"claude","id":"a","tag":"review"})"));
}

TEST(SessionTagCleanup, ConfirmationLines)
{
    struct Case {
        const char* json;
        const char* text;
    };
    // Skipped items are grouped by exact reason: two "keep" make "2 kept", while "busy", "Keep"
    // and "KEEP" all count as other. Groups with no items are left out and the rest are joined
    // with commas and a final "and". Released items do not count as selected, and a null skipped
    // list reads as empty.
    const Case cases[] = {
        {R"({"selected":[{}]})", "Clean up 1 finished worker?"},
        {R"({"selected":[{},{},{}],"skipped":[{"reason":"still_working"},{"reason":"keep"},{"reason":"keep"},{"reason":"busy"}]})",
         "Clean up 3 finished workers? 1 still working, 2 kept and 1 other will be skipped."},
        {R"({"selected":[{},{}],"skipped":[{"reason":"still_working"},{"reason":"keep"}]})",
         "Clean up 2 finished workers? 1 still working and 1 kept will be skipped."},
        {R"({"selected":[]})", "No finished workers to clean up."},
        {R"({})", "No finished workers to clean up."},
        {R"({"selected":[],"skipped":[{"reason":"still_working"},{"reason":"still_working"}]})",
         "No finished workers to clean up \u2014 2 still working."},
        {R"({"skipped":[{"reason":"Keep"},{"reason":"KEEP"}]})", "No finished workers to clean up \u2014 2 other."},
        {R"({"released":[{},{}],"skipped":null})", "No finished workers to clean up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decode<SessionTagCleanupResult>(c.json).confirmText(), QString::fromUtf8(c.text));
    }
    // An empty answer counts as ok. selected and released stay unset, which differs from an empty
    // list, and so are missing from the encoded form; skipped is written even when empty.
    const auto empty = decode<SessionTagCleanupResult>("{}");
    EXPECT_TRUE(empty.ok);
    EXPECT_FALSE(empty.selected);
    EXPECT_FALSE(empty.released);
    EXPECT_TRUE(empty.skipped.isEmpty());
    EXPECT_EQ(empty.toJson(), json::parseObject(R"({"ok":true,"skipped":[]})"));
    // A skipped item must give a reason, but a selected or released one may be empty, which is why
    // the cases above can use {}.
    EXPECT_TRUE(decodeError<SessionTagCleanupResult>(R"({"skipped":[{"detail":"no reason"}]})"));
    EXPECT_FALSE(decodeError<SessionTagCleanupItem>("{}"));

    const SessionTagIdentity parent{"server", "claude", "p"};
    // dryRun is written only when true. The target picks the key: parent, scope or sessions.
    // Nested identities are written as cli, id, machine.
    EXPECT_EQ((SessionTagCleanupRequest{SessionTagCleanupTarget::parent(parent), true}.toBytes()),
              QByteArray(R"({"action":"cleanup","parent":{"cli":"claude","id":"p","machine":"server"},"dryRun":true})"));
    EXPECT_EQ((SessionTagCleanupRequest{SessionTagCleanupTarget::workers(), false}.toBytes()),
              QByteArray(R"({"action":"cleanup","scope":"workers"})"));
    EXPECT_EQ((SessionTagCleanupRequest{SessionTagCleanupTarget::sessions({parent}), false}.toBytes()),
              QByteArray(R"({"action":"cleanup","sessions":[{"cli":"claude","id":"p","machine":"server"}]})"));
    EXPECT_EQ(SessionTagCleanupTarget::parent(parent), SessionTagCleanupTarget::parent(parent));
    // Both targets hold the same identity, so equality has to compare the kind of target too.
    EXPECT_NE(SessionTagCleanupTarget::parent(parent), SessionTagCleanupTarget::sessions({parent}));
}

} // namespace
