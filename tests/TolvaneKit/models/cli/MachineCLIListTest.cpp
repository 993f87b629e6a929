/*
 * Checks how a list of CLI entries is decoded, split and encoded. One decoded answer feeds two
 * filters, startable and launchWaiting, whose results are compared by key and order. Bad answers
 * are checked by their error text, since a fault in one entry rejects the whole list. The last
 * test goes the other way, from built values to JSON and back.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLIsResponse.h"

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

// Reduces a list to its raw keys, keeping order and duplicates, so that a filter's result can be
// compared in one line.
QStringList keys(const QList<CLIInfo>& list)
{
    QStringList out;
    for (const CLIInfo& info : list) out.append(info.key.rawValue);
    return out;
}

} // namespace

TEST(MachineCLIList, DecodesAnswerAndSplitsStartableFromWaiting)
{
    const CLIsResponse r = decode<CLIsResponse>(R"({"ok":true,"pending":null,"clis":[
        {"key":"claude","name":"Claude Code","available":true,"resumable":true},
        {"key":"codex","name":"Codex","available":true,"resumable":false,"launchable":false},
        {"key":"kimi","name":"Kimi Code","available":false,"resumable":true,"launchable":true},
        {"key":"gemini","name":"Gemini","available":false,"resumable":false,"launchable":false},
        {"key":"myagentcli","name":"Mine","available":true,"resumable":false,"launchable":null},
        {"key":"claude","name":"Claude again","available":true,"resumable":true}]})");
    EXPECT_TRUE(r.ok);
    // The null pending reads as false, not as an error.
    EXPECT_FALSE(r.pending);
    ASSERT_EQ(r.clis.size(), 6);
    // The last true is launchable, which this entry leaves out of the JSON. The null in the
    // myagentcli entry reads as true as well.
    EXPECT_EQ(r.clis[0], (CLIInfo{CLIKind::claude(), "Claude Code", true, true, true}));
    EXPECT_EQ(r.clis[1], (CLIInfo{CLIKind::codex(), "Codex", true, false, false}));
    EXPECT_EQ(r.clis[4].id(), "myagentcli");
    EXPECT_EQ(r.clis[4].key, CLIKind("myagentcli"));
    // A key outside the known kinds still decodes and keeps its raw text.
    EXPECT_FALSE(r.clis[4].key.isKnown());
    EXPECT_TRUE(r.clis[4].launchable);
    // An available entry is startable when it is launchable and waiting when it is not; kimi and
    // gemini are not available and land in neither list. Being resumable plays no part, as
    // myagentcli shows. The repeated claude is kept, so keys in the result need not be unique.
    EXPECT_EQ(keys(CLIInfo::startable(r.clis)), (QStringList{"claude", "myagentcli", "claude"}));
    EXPECT_EQ(keys(CLIInfo::launchWaiting(r.clis)), (QStringList{"codex"}));
}

TEST(MachineCLIList, StrictAnswersFailAsAWhole)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    // The text "<decoded>" marks the answers that should succeed, which lets good and bad ones
    // share a table. A path carries the zero-based index of the entry, so a fault in the second
    // one starts with clis[1]. A fault at the root has no path and no colon.
    const Case cases[] = {
        {R"({"ok":true,"clis":[]})", "<decoded>"},
        {R"({"ok":true,"clis":[],"pending":true})", "<decoded>"},
        {R"({"ok":true,"clis":[],"pending":"yes"})", "pending: expected true or false, found text"},
        {R"({"clis":[]})", "ok: missing"},
        {R"({"ok":true})", "clis: missing"},
        {R"({"ok":true,"clis":null})", "clis: is null"},
        {R"({"ok":true,"clis":[{"key":"claude","name":"C","available":true,"resumable":true},
                               {"key":"codex","name":"X","available":true}]})",
         "clis[1].resumable: missing"},
        {R"({"ok":true,"clis":[{"key":"claude","available":true,"resumable":true}]})", "clis[0].name: missing"},
        {R"({"ok":true,"clis":[{"key":5,"name":"C","available":true,"resumable":true}]})",
         "clis[0].key: expected text, found a number"},
        {R"({"ok":true,"clis":[{"key":"c","name":"C","available":true,"resumable":true,"launchable":"no"}]})",
         "clis[0].launchable: expected true or false, found text"},
        {R"([])", "expected an object, found a list"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeErrorText<CLIsResponse>(c.json), c.expected) << c.json;
}

TEST(MachineCLIList, EncodesEveryFieldAndDecodesBack)
{
    CLIsResponse r;
    r.ok = true;
    // The first entry gives no launchable, so its default of true has to reach the JSON checked
    // below.
    r.clis = {CLIInfo{CLIKind::claude(), "Claude Code", true, true}, CLIInfo{CLIKind::codex(), "Codex", true, false, false}};
    const QJsonObject o = r.toJson();
    // Nothing set pending, yet it is written as false and not left out.
    EXPECT_EQ(o.value("pending"), QJsonValue(false));
    EXPECT_EQ(o.value("clis").toArray().at(0).toObject().value("launchable"), QJsonValue(true));
    EXPECT_EQ(CLIsResponse::fromJson(o), r);
    EXPECT_TRUE(CLIInfo{}.launchable);
}
