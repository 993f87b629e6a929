// The annotation records that session rows carry whole.
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffAnnotation.h"
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

// Runs each row's decode and compares the whole error text, so both the field path and the wording
// are pinned. A null error means the JSON must decode.
TEST(SessionAnnotations, DecodingTable)
{
    struct Case {
        const char* type;
        std::function<std::optional<QString>()> decode;
        const char* error;
    };
    // Each helper returns a closure and decodes nothing until the loop calls it. Hiding the
    // decoded type behind the closure lets one table hold seven record types. The closure keeps a
    // bare pointer, which is sound because the rows pass string literals, and these live as long
    // as the program.
    const auto activity = [](const char* j) { return [j] { return decodeError<SessionActivity>(j); }; };
    const auto restart = [](const char* j) { return [j] { return decodeError<SessionRestartStatus>(j); }; };
    const auto resume = [](const char* j) { return [j] { return decodeError<SessionResumeOnRestart>(j); }; };
    const auto handoff = [](const char* j) { return [j] { return decodeError<SessionHandoffAnnotation>(j); }; };
    const auto rudez = [](const char* j) { return [j] { return decodeError<SessionRudezSummary>(j); }; };
    const auto workers = [](const char* j) { return [j] { return decodeError<SessionWorkerCounts>(j); }; };
    const auto entry = [](const char* j) { return [j] { return decodeError<SessionOrganizationEntry>(j); }; };
    // The rows separate lenient fields from strict ones. An activity state with unknown text
    // passes, but an absent or numeric one fails. A resume record accepts a numeric state yet
    // refuses text for enabled. Worker counts give one message whether total is absent or of the
    // wrong type. Kinds are matched by case, so "Agent" fails, and nested failures carry a path
    // such as to[0].title.
    const Case cases[] = {
        {"activity", activity(R"({"state":"future_state"})"), nullptr},
        {"activity", activity(R"({"phrase":"x"})"), "state: missing"},
        {"activity", activity(R"({"state":3})"), "state: expected text, found a number"},
        {"activity", activity(R"({"state":"idle","helperCount":"2"})"), "helperCount: expected a whole number, found text"},
        {"restart", restart(R"({"state":"restarting"})"), "since: missing"},
        {"resume", resume(R"({})"), nullptr},
        {"resume", resume(R"({"state":4,"enabled":null})"), nullptr},
        {"resume", resume(R"({"enabled":"yes"})"), "enabled: expected true or false, found text"},
        {"handoff", handoff(R"({"to":[]})"), nullptr},
        {"handoff", handoff(R"({"from":{"cli":"c","id":"i","title":"t"}})"), "to: missing"},
        {"handoff", handoff(R"({"to":[{"cli":"c","id":"i"}]})"), "to[0].title: missing"},
        {"rudez", rudez(R"({"id":5})"), "id: expected text, found a number"},
        {"workers", workers(R"({"live":2})"),
         "total: Worker counts need a total; the annotation is dropped, not read as 0."},
        {"workers", workers(R"({"total":"3"})"),
         "total: Worker counts need a total; the annotation is dropped, not read as 0."},
        {"entry", entry(R"({"cli":"c","id":"i","kind":"Agent"})"), "kind: expected \"agent\" or \"conversation\""},
        {"entry", entry(R"({"cli":"c","id":"i"})"), "kind: missing"},
        {"entry", entry(R"({"cli":"c","id":"i","kind":"agent","parent":"p"})"), "parent: expected an object, found text"},
        {"entry", entry(R"({"cli":"c","id":"i","kind":"agent","archivedSnapshot":{"cli":"c","id":"i","type":"main"}})"),
         "archivedSnapshot.type: expected \"Main\", \"Worker\" or \"Automation\""},
        {"entry", entry(R"({"cli":"c","id":"i","kind":"agent","pinOrder":"1"})"),
         "pinOrder: expected a whole number, found text"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = c.decode();
        // The "<decoded>" fallback makes a row that decodes by surprise fail with readable text
        // instead of reading an empty optional.
        if (c.error) EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error)) << c.type;
        else EXPECT_FALSE(error) << c.type << ": " << error.value_or("").toStdString();
    }
}

TEST(SessionAnnotations, ValuesReadAndWrittenBack)
{
    // Unrecognised text becomes the unknown state instead of an error, and a default-built
    // activity writes that same state out.
    EXPECT_EQ(decodeText<SessionActivity>(R"({"state":"future_state"})").state, SessionActivity::State::unknown);
    EXPECT_EQ(SessionActivity{}.toJson(), object(R"({"state":"unknown"})"));

    // State has three outcomes here: unrecognised text gives unknown (matching is by case, so
    // "Paused" lands there), null leaves the optional empty, and a known name such as
    // resume_failed gives its own value.
    const auto paused = decodeText<SessionResumeOnRestart>(R"({"state":"Paused","enabled":true})");
    EXPECT_EQ(paused.state, ResumeOnRestartState::unknown);
    EXPECT_FALSE(decodeText<SessionResumeOnRestart>(R"({"state":null})").state);
    EXPECT_EQ(decodeText<SessionResumeOnRestart>(R"({"state":"resume_failed"})").state,
              ResumeOnRestartState::resumeFailed);
    // With nothing set, no keys are written, unlike SessionActivity, which still writes its state.
    EXPECT_EQ(SessionResumeOnRestart{}.toJson(), QJsonObject{});

    struct CountsCase {
        const char* json;
        SessionWorkerCounts expected;
    };
    // The expected values run total, live, finished, idle. A readable live wins over working, so
    // live 1 with working 2 gives 1; when live is absent or is text, working supplies the 2. An
    // absent finished becomes 0, while an absent or unreadable idle stays unset, so an unknown
    // idle count differs from a real 0.
    const CountsCase counts[] = {
        {R"({"total":3,"working":2,"finished":1})", {3, 2, 1, std::nullopt}},
        {R"({"total":3,"live":1,"working":2})", {3, 1, 0, std::nullopt}},
        {R"({"total":3,"live":"x","working":2})", {3, 2, 0, std::nullopt}},
        {R"({"total":4,"live":1,"finished":0,"idle":"x"})", {4, 1, 0, std::nullopt}},
        {R"({"total":1,"live":1,"finished":0,"idle":0})", {1, 1, 0, 0}},
    };
    for (const CountsCase& c : counts) EXPECT_EQ(decodeText<SessionWorkerCounts>(c.json), c.expected) << c.json;
    // The working key is accepted on input but not written back.
    EXPECT_FALSE((SessionWorkerCounts{3, 2, 1, std::nullopt}.toJson().contains("working")));

    const auto e = decodeText<SessionOrganizationEntry>(R"({"cli":"claude","id":"abc","kind":"agent"})");
    // The key joins machine, CLI and id with "|", and "server" stands in when no machine was
    // given. That default stays out of the JSON, as the next check shows.
    EXPECT_EQ(e.orgKey(), "server|claude|abc");
    EXPECT_EQ(e.toJson(), object(R"({"cli":"claude","id":"abc","kind":"agent"})"));
    const auto full = decodeText<SessionOrganizationEntry>(
        R"({"machine":"mac-mini","cli":"claude","id":"abc","kind":"conversation","pinned":true,"pinOrder":3,
            "archivedAt":"","archivedSnapshot":{"cli":"claude","id":"abc","title":"abc","type":"Worker"},
            "parent":{"cli":"codex","id":"p"},"missionId":"m","role":"r","status":"s","updatedAt":"u"})");
    EXPECT_EQ(full.orgKey(), "mac-mini|claude|abc");
    EXPECT_TRUE(full.isPinned());
    // An empty archivedAt does not count as archived, even with an archived snapshot present.
    EXPECT_FALSE(full.isArchived());
    // The snapshot's title equals its id, so it is treated as having no title and a placeholder
    // naming the CLI is shown.
    EXPECT_EQ(full.archivedSnapshot->displayTitle(), "Untitled Claude session");
    EXPECT_EQ(SessionOrganizationEntry::fromJson(full.toJson(), QString()), full);
    SessionOrganizationEntry later = full;
    later.updatedAt = QStringLiteral("v");
    // Equality covers updatedAt but orgKey does not, so a changed entry compares unequal while
    // still keeping its place under the same key.
    EXPECT_NE(later, full);
    EXPECT_EQ(later.orgKey(), full.orgKey());
}
