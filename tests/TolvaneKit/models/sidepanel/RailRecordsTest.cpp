// The side panel's records read from JSON: strict, optional and tolerant
// fields, the helper's group rule, the owner marker, the test answer and
// the summary's badge.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sidepanel/RailRecords.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

QJsonValue railJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

template <class T> std::optional<T> railRead(const char* text)
{
    try {
        return json::decode<T>(railJson(text), QString());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

TEST(RailRecords, SummaryIsTolerantAndItsBadgeCountsWhatWaits)
{
    EXPECT_EQ(railRead<RailSummary>("{}"), RailSummary{});
    const auto s = railRead<RailSummary>(R"({"todosOpen":"7","pagesWaiting":2.5,"files":3,"questionsWaiting":null,"testsOpen":true})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->todosOpen, 0);
    EXPECT_EQ(s->pagesWaiting, 0);
    EXPECT_EQ(s->files, 3);
    EXPECT_EQ(s->testsOpen, 0);
    EXPECT_FALSE(s->questionsWaiting);

    RailSummary counts;
    counts.todosForVesk = 2;
    counts.todosOpen = 7;
    counts.testsOpen = 1;
    counts.pagesWaiting = 3;
    EXPECT_EQ(counts.badge(), 6);
    counts.todosForVesk.reset();
    EXPECT_EQ(counts.badge(), 11);
    counts.questionsWaiting = 4;
    counts.files = 100;
    counts.helpersActive = 100;
    EXPECT_EQ(counts.badge(), 15) << "files and helpers never count";
}

TEST(RailRecords, TodoDefaultsAndItsTolerantFields)
{
    EXPECT_FALSE(railRead<RailTodo>(R"({"text":"no id"})"));
    const auto bare = railRead<RailTodo>(R"({"id":"t1"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->text, "");
    EXPECT_EQ(bare->state, RailTodoState::open);
    EXPECT_EQ(bare->source, "agent");
    EXPECT_TRUE(bare->veskToTest.isEmpty());
    EXPECT_EQ(bare->forOwner, "");
    EXPECT_FALSE(bare->helper || bare->parentId || bare->createdAt || bare->updatedAt || bare->doneAt);

    const auto odd = railRead<RailTodo>(
        R"({"id":"t2","state":"later","for":"vesk","forOwner":"x","helper":{"machine":"m","id":"h"},
            "veskToTest":[{"what":"a"},{"where":"no what"}]})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->state, RailTodoState::open);
    EXPECT_EQ(odd->forOwner, "vesk");
    EXPECT_FALSE(odd->helper) << "a helper without cli is no helper";
    EXPECT_TRUE(odd->veskToTest.isEmpty()) << "one bad element empties the list";
    EXPECT_EQ(railRead<RailTodo>(R"({"id":"t3","state":4})")->state, RailTodoState::open);
}

TEST(RailRecords, OwnerMarkerIsExactlyVesk)
{
    const struct {
        const char* forOwner;
        RailTodoState state;
        bool forVesk;
    } cases[] = {
        {"vesk", RailTodoState::open, true},        {"vesk", RailTodoState::done, true},
        {"Vesk", RailTodoState::needsYou, false},   {"", RailTodoState::needsYou, true},
        {"", RailTodoState::working, false},        {"agent", RailTodoState::needsYou, false},
        {" vesk", RailTodoState::needsYou, false},
    };
    for (const auto& c : cases) {
        RailTodo t;
        t.id = QStringLiteral("t");
        t.forOwner = QString::fromUtf8(c.forOwner);
        t.state = c.state;
        EXPECT_EQ(t.isForVesk(), c.forVesk) << c.forOwner << " " << int(c.state);
    }
}

TEST(RailRecords, HelperGroupFollowsGroupThenStatus)
{
    const struct {
        const char* json;
        const char* group;
        const char* status;
    } cases[] = {
        {R"({"id":"h","group":"idle","status":"done"})", "idle", "done"},
        {R"({"id":"h","status":"done"})", "done", "done"},
        {R"({"id":"h","group":"sleeping","status":"needs_you"})", "needs_you", "needs_you"},
        {R"({"id":"h"})", "working", "working"},
        {R"({"id":"h","status":"finished"})", "working", "finished"},
        {R"({"id":"h","group":"Idle","status":5})", "working", "working"},
    };
    for (const auto& c : cases) {
        const auto h = railRead<RailHelper>(c.json);
        ASSERT_TRUE(h) << c.json;
        EXPECT_EQ(h->group, c.group) << c.json;
        EXPECT_EQ(h->status, c.status) << c.json;
    }
    EXPECT_EQ(railRead<RailHelper>(R"({"id":"h"})")->machine, "server");
    EXPECT_FALSE(railRead<RailHelper>(R"({"title":"no id"})"));
    const auto activity = railRead<RailHelper>(R"({"id":"h","at":"a","lastActivityAt":"b"})");
    EXPECT_EQ(activity->activityAt(), std::optional<QString>("b"));
}

TEST(RailRecords, TestsAreStrictAndTheirAnswerReadsBack)
{
    EXPECT_FALSE(railRead<RailTest>(R"({"id":"x","what":"w","helper":{"machine":"m","id":"h"}})"));
    const auto noHelper = railRead<RailTest>(R"({"id":"x","what":"w","helper":null,"result":""})");
    ASSERT_TRUE(noHelper);
    EXPECT_FALSE(noHelper->helper);
    EXPECT_FALSE(noHelper->testResult());
    EXPECT_EQ(railRead<RailTest>(R"({"id":"x","what":"w","result":"cant_test"})")->testResult(), RailTestResult::cantTest);
    EXPECT_EQ(railRead<RailTest>(R"({"id":"x","what":"w","result":"maybe"})")->testResult(), RailTestResult::unknown);
    EXPECT_EQ(RailTestResults::label(RailTestResult::cantTest), "Can't test");
    EXPECT_EQ(RailTestResults::fromJson(QJsonValue(3)), RailTestResult::unknown);
    EXPECT_EQ(RailTestResults::fromRawValueOrUnknown(QString()), RailTestResult::unknown);
}

TEST(RailRecords, PagesFilesAndTheSnapshot)
{
    EXPECT_FALSE(railRead<RailPage>(R"({"pageId":"p","title":"t","url":"/u"})"));
    EXPECT_FALSE(railRead<RailPage>(R"({"pageId":"p","title":"t","url":"/u","waiting":null})"));
    EXPECT_FALSE(railRead<RailFile>(R"({"name":"n","url":"/u","size":"big"})"));
    EXPECT_FALSE(railRead<RailFile>(R"({"name":"n","url":"/u"})")->size);
    EXPECT_FALSE(railRead<RailFiles>(R"({"files":[],"links":[]})")->sessionFiles);
    EXPECT_EQ(railRead<RailFiles>(R"({"files":[],"links":[],"sessionFiles":[]})")->sessionFiles, QList<RailSessionFile>());
    EXPECT_FALSE(railRead<RailFiles>(R"({"files":[],"links":[{"label":"no url"}]})"));

    EXPECT_EQ(RailSnapshot{}, RailSnapshot{});
    RailSnapshot absent;
    absent.files.sessionFiles.reset();
    EXPECT_NE(absent, RailSnapshot{});
    const RailSessionRef ref{QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("i"), std::nullopt};
    EXPECT_EQ(ref.toJson().keys(), (QStringList{"cli", "id", "machine"}));
}
