// Helper traffic, status replies and update lines.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

SessionConversationEvent trafficEvent(const char* text)
{
    return SessionConversationEvent::fromJson(json::parseObject(QByteArray(text)));
}

} // namespace

TEST(HelperTraffic, StatusReplies)
{
    EXPECT_TRUE(SessionHelperTraffic::isStatusReply(
        trafficEvent(R"({"eventId":"e","type":"assistant.output","source":"native","replyTo":{"eventId":"x","origin":"agent"}})")));
    EXPECT_TRUE(SessionHelperTraffic::isStatusReply(
        trafficEvent(R"({"eventId":"e","type":"assistant.output","source":"native","replyTo":{"eventId":"x","origin":"system"}})")));
    EXPECT_FALSE(SessionHelperTraffic::isStatusReply(trafficEvent(
        R"({"eventId":"e","type":"assistant.output","source":"native","turnNarration":true,"replyTo":{"eventId":"x","origin":"agent"}})")));
    EXPECT_FALSE(SessionHelperTraffic::isStatusReply(
        trafficEvent(R"({"eventId":"e","type":"assistant.output","source":"native","replyTo":{"eventId":"x","origin":"owner"}})")));
    EXPECT_FALSE(SessionHelperTraffic::isStatusReply(
        trafficEvent(R"({"eventId":"e","type":"user.message","source":"native","replyTo":{"eventId":"x","origin":"agent"}})")));
}

TEST(HelperTraffic, Recognition)
{
    struct Case {
        const char* event;
        bool traffic;
    };
    const Case cases[] = {
        {R"({"eventId":"e","type":"assistant.output","source":"helper"})", true},
        {R"({"eventId":"e","type":"assistant.output","source":"helper-notice"})", true},
        {R"({"eventId":"e","type":"x","source":"native","helperReport":{"status":"s","summary":"m"}})", true},
        {R"({"eventId":"e","type":"x","source":"native","helperNotice":{}})", true},
        {R"({"eventId":"e","type":"audit","source":"native","content":"Supervisor · token usage"})", true},
        {R"({"eventId":"e","type":"audit","source":"native","content":"Model usage: 5k"})", true},
        {R"({"eventId":"e","type":"audit","source":"native","content":"tokenizer"})", false},
        {R"({"eventId":"e","type":"audit","source":"protocol","content":"STATUS: green"})", true},
        {R"({"eventId":"e","type":"audit","source":"protocol","content":"status: green"})", false},
        {R"({"eventId":"e","type":"audit","source":"native","content":"DONE"})", false},
        {R"({"eventId":"e","type":"assistant.output","source":"protocol","content":"STATUS"})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionHelperTraffic::isHelperTraffic(trafficEvent(c.event)), c.traffic) << c.event;
}

TEST(HelperTraffic, PreviewAndLines)
{
    EXPECT_EQ(SessionHelperTraffic::statusReplyPreview("[Tuesday, 10:42] **Done**"), "Done");
    EXPECT_EQ(SessionHelperTraffic::statusReplyPreview("\nsecond line"), "");
    EXPECT_EQ(SessionHelperTraffic::statusReplyPreview("  # Ready   for `review` \nmore"), "Ready for review");
    EXPECT_EQ(SessionHelperTraffic::statusReplyPreview("[note] keep"), "[note] keep");

    const auto sys = trafficEvent(R"({"eventId":"a","type":"assistant.output","source":"native","content":"[Monday] all *good*",
                            "replyTo":{"eventId":"x","origin":"system"}})");
    const auto agent = trafficEvent(R"({"eventId":"b","type":"assistant.output","source":"native","content":"ok",
                              "replyTo":{"eventId":"y","origin":"agent"}})");
    EXPECT_EQ(SessionHelperTraffic::updateIcon({}), "🤖");
    EXPECT_EQ(SessionHelperTraffic::updateIcon({sys, sys}), "⚙️");
    EXPECT_EQ(SessionHelperTraffic::updateLine({}), "");
    EXPECT_EQ(SessionHelperTraffic::updateLine({sys}), "⚙️ Update: all good");
    EXPECT_EQ(SessionHelperTraffic::updateLine({sys, agent, sys}), "🤖 3 updates");

    auto longReply = sys;
    longReply.content = QString(100, QLatin1Char('x'));
    EXPECT_EQ(SessionHelperTraffic::updateLine({longReply}), "⚙️ Update: " + QString(79, QLatin1Char('x')) + "…");
}
