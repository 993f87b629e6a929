// Lenient "pathAttachments" and the cards of an event.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionEventCardsLog.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

SessionConversationEvent ev(const QByteArray& text)
{
    return SessionConversationEvent::fromJson(json::parseObject(text));
}

} // namespace

TEST(EventCards, LenientPathAttachments)
{
    struct Case {
        const char* name;
        const char* member; // the "pathAttachments" member, or "" for none
        int kept;           // -1: absent
        // A null pointer means nothing may be logged. Otherwise exactly one line is expected, and
        // it must end with this text.
        const char* logLine;
    };
    // An unreadable value leaves the list absent, while `[]` gives a present list of size 0. Bad
    // entries are dropped one by one: in "two bad" the first has no id and the second an empty
    // one, so 1 of 3 is kept and a single log line carries the count 2.
    const Case cases[] = {
        {"no key", "", -1, nullptr},
        {"null", R"(,"pathAttachments":null)", -1, nullptr},
        {"object", R"(,"pathAttachments":{})", -1, "pathAttachments unreadable on event e7; skipped"},
        {"text", R"(,"pathAttachments":"x")", -1, "pathAttachments unreadable on event e7; skipped"},
        {"empty list", R"(,"pathAttachments":[])", 0, nullptr},
        {"one empty id", R"(,"pathAttachments":[{"attachmentId":"a","name":"n","mime":"m","size":1},
                                                {"attachmentId":"","name":"n","mime":"m","size":1},
                                                {"attachmentId":"c","name":"n","mime":"m","size":2}])",
         2, "pathAttachments: skipped 1 bad entries on event e7"},
        {"two bad", R"(,"pathAttachments":[{"name":"n","mime":"m","size":1},
                                           {"attachmentId":"","name":"n","mime":"m","size":1},
                                           {"attachmentId":"c","name":"n","mime":"m","size":2}])",
         1, "pathAttachments: skipped 2 bad entries on event e7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture capture;
        // The member is spliced in after `source`, so each non-empty one brings its own leading
        // comma; with "" the object closes right away and is still valid JSON.
        const auto e = ev(QByteArray(R"({"eventId":"e7","type":"user.message","source":"protocol")") + c.member + "}");
        if (c.kept < 0) EXPECT_FALSE(e.pathAttachments);
        else {
            ASSERT_TRUE(e.pathAttachments);
            EXPECT_EQ(e.pathAttachments->size(), c.kept);
        }
        if (c.logLine) {
            // The size must be asserted first, because `first()` may not be called on an empty
            // list.
            ASSERT_EQ(capture.lines().size(), 1);
            EXPECT_TRUE(capture.lines().first().endsWith(QString::fromLatin1(c.logLine))) << capture.lines().first().toStdString();
            EXPECT_TRUE(capture.lines().first().contains("session-event-cards"));
        } else {
            EXPECT_TRUE(capture.lines().isEmpty());
        }
    }
}

TEST(EventCards, CardsMergeAndDeduplicate)
{
    // Id "a" is in both lists. The entry from `attachments` comes first and wins, so the merge
    // gives "a" then "b", not three cards.
    const auto message = ev(R"({"eventId":"m","type":"user.message","source":"protocol",
        "attachments":[{"attachmentId":"a","name":"from attachments","mime":"m","size":1}],
        "pathAttachments":[{"attachmentId":"b","name":"b","mime":"m","size":1},
                           {"attachmentId":"a","name":"from paths","mime":"m","size":1}]})");
    const auto cards = message.cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].name, "from attachments");
    EXPECT_EQ(cards[1].attachmentId, "b");

    // The same path attachment gives no card on a tool activity but one on an assistant output, so
    // the event type decides whether it shows.
    const auto tool = ev(R"({"eventId":"t","type":"tool.activity","source":"native",
        "pathAttachments":[{"attachmentId":"b","name":"b","mime":"m","size":1}]})");
    EXPECT_TRUE(tool.cards().isEmpty());
    const auto output = ev(R"({"eventId":"o","type":"assistant.output","source":"native",
        "pathAttachments":[{"attachmentId":"b","name":"b","mime":"m","size":1}]})");
    EXPECT_EQ(output.cards().size(), 1);
}
