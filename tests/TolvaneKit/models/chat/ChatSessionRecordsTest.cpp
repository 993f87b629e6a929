// Records of the simple chat API.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/ChatSessionDetail.h"
#include "TolvaneKit/models/chat/ChatSessionsResponse.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Goes through the project's own parser, so fixtures can be written as the JSON a server would
// send.
QJsonObject obj(const char* text)
{
    return json::parseObject(QByteArray(text));
}

} // namespace

TEST(ChatSessionRecords, List)
{
    const auto list = ChatSessionsResponse::fromJson(
        obj(R"({"sessions":[{"id":"s1","cli":"codex","title":"T","created":1735689600123},
                            {"id":"s2","cli":"claude","title":"U","created":5,"count":3,"preview":"p"}]})"));
    ASSERT_EQ(list.sessions.size(), 2);
    // count and preview are absent from the first record and must stay unset, not become 0 or
    // empty text.
    EXPECT_FALSE(list.sessions[0].count || list.sessions[0].preview);
    EXPECT_EQ(list.sessions[0].createdDate().toMSecsSinceEpoch(), 1735689600123);
    EXPECT_EQ(list.sessions[1].createdDate().toMSecsSinceEpoch(), 5); // never taken as seconds
    // Unset fields are left out when writing, so the output equals the input.
    EXPECT_EQ(list.toJson(),
              obj(R"({"sessions":[{"id":"s1","cli":"codex","title":"T","created":1735689600123},
                                  {"id":"s2","cli":"claude","title":"U","created":5,"count":3,"preview":"p"}]})"));
    // created is required: one record without it fails the whole list.
    EXPECT_THROW(ChatSessionsResponse::fromJson(obj(R"({"sessions":[{"id":"s1","cli":"codex","title":"T"}]})")), JsonError);
}

TEST(ChatSessionRecords, DetailMessages)
{
    // Content may be a string or a list of parts. Odd content is tolerated and gives empty text.
    const auto d = ChatSessionDetail::fromJson(obj(R"({"id":"s","cli":"codex","title":"T","model":null,"messages":[
        {"content":"plain"},
        {"role":"user","content":[{"type":"text","text":"a"},{"type":"image","url":"u"},{"type":"text","text":"b"}],"ts":17},
        {"role":"assistant","content":[{"type":"image"}],"ts":"17"},
        {"content":[{"type":3,"text":"x"}]},
        {"content":{"text":"x"},"ts":1.5}]})"));
    ASSERT_EQ(d.messages.size(), 5);
    EXPECT_FALSE(d.model);
    // This message has no role, and assistant is the default.
    EXPECT_EQ(d.messages[0].role, "assistant");
    EXPECT_EQ(d.messages[0].text, "plain");
    // Text parts are joined with a line break and the image between them leaves no gap.
    EXPECT_EQ(d.messages[1].text, "a\nb");
    EXPECT_EQ(d.messages[1].ts, 17);
    EXPECT_EQ(d.messages[2].text, "");
    // A time given as a string is ignored, as is the fraction 1.5 below; only the whole number 17
    // is kept.
    EXPECT_FALSE(d.messages[2].ts);
    EXPECT_EQ(d.messages[3].text, "");
    EXPECT_EQ(d.messages[4].text, "");
    EXPECT_FALSE(d.messages[4].ts);
    // A role of the wrong type is not tolerated, unlike odd content or times.
    EXPECT_THROW(ChatSessionDetail::fromJson(obj(R"({"id":"s","cli":"codex","title":"T","messages":[{"role":1}]})")),
                 JsonError);
}
