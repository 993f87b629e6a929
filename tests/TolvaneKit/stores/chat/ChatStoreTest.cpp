// The read-only chat store against the stand-in server: bubbles from the
// demo transcript, a 404 that keeps the earlier bubbles, and the revision.
#include "TolvaneKit/models/chat/ChatMessage.h"
#include "TolvaneKit/stores/chat/ChatStore.h"

#include "../../networking/tags/TagsTestSupport.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// The scripted paths below are built from this same id, so they replace the answer to exactly the
// request the store sends.
const QString kDemoChat = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

class ChatStoreTest : public test::TagsUsageTest {};

TEST_F(ChatStoreTest, LoadsBubblesAndKeepsThemWhenTheTranscriptIsGone)
{
    // The title given here holds until a load succeeds. The transcript's own title then takes its
    // place, while after a failed load the given one stays, as the next test shows.
    ChatStore store(client(), kDemoChat, "Backup");
    QSignalSpy bubbles(&store, &ChatStore::bubblesChanged);
    test::runTask(store.load());
    EXPECT_FALSE(store.isLoading());
    EXPECT_FALSE(store.loadError());
    EXPECT_EQ(store.title(), "Fix the nightly backup job");
    EXPECT_EQ(store.model(), "claude-sonnet-4");
    ASSERT_EQ(store.bubbles().size(), 2);
    EXPECT_EQ(store.bubbles()[0].role, ChatStore::Bubble::Role::user);
    EXPECT_EQ(store.bubbles()[0].time->toSecsSinceEpoch(), 1765956000);
    EXPECT_EQ(store.bubbles()[1].role, ChatStore::Bubble::Role::assistant);
    EXPECT_EQ(store.bubbles()[1].time->toSecsSinceEpoch(), 1765956042);
    EXPECT_EQ(store.contentRevision(), 1);
    // Kept to show further down that a reload builds new bubbles with new ids, even when the
    // transcript is the same.
    const QUuid firstId = store.bubbles()[0].id;

    // A scripted answer serves one request. The last load of this test has nothing scripted and
    // gets the demo transcript again.
    server().script("GET", "/chat/api/sessions/" + kDemoChat, SimResponse::json(QJsonObject{{"error", "gone"}}, 404));
    test::runTask(store.load());
    EXPECT_EQ(store.loadError(),
              QString::fromUtf8("This session has no chat transcript on the server \u2014 it was started outside the chat view."));
    EXPECT_EQ(store.bubbles().size(), 2);
    // The revision counts applied transcripts, not attempts, so a failed load must not move it.
    EXPECT_EQ(store.contentRevision(), 1);

    // This answer is a 200 that lacks the transcript. It must end in an error that names the path,
    // not in an empty chat.
    server().script("GET", "/chat/api/sessions/" + kDemoChat, SimResponse::json(QJsonObject{{"id", "x"}}));
    test::runTask(store.load());
    EXPECT_EQ(store.loadError(), "Unexpected response shape from /chat/api/sessions/" + kDemoChat + ".");

    test::runTask(store.load());
    EXPECT_FALSE(store.loadError());
    EXPECT_EQ(store.contentRevision(), 2);
    EXPECT_NE(store.bubbles()[0].id, firstId);
    // Four loads ran, but only the first and the last applied a transcript, so there are two
    // signals.
    EXPECT_EQ(bubbles.count(), 2);
}

TEST_F(ChatStoreTest, SessionWithoutTranscriptAndEscapedId)
{
    // The id holds a space and a slash. Sent unescaped, the slash would split it into two path
    // segments and address something else.
    ChatStore store(client(), "a b/c", "Title");
    test::runTask(store.load());
    EXPECT_TRUE(store.loadError()->startsWith("This session has no chat transcript"));
    EXPECT_EQ(store.title(), "Title");
    EXPECT_EQ(store.contentRevision(), 0);
    EXPECT_EQ(server().requests().last().path, "/chat/api/sessions/a b/c"); // one escaped segment, decoded here
    EXPECT_TRUE(server().requests().last().rawPathAndQuery.contains("a%20b%2Fc"));
}

TEST(ChatStoreBubbles, FromMessages)
{
    // Five messages give four bubbles, as the one with empty text is dropped. Only the exact role
    // "user" reads as the user, so "system" and the capitalised "User" become assistant bubbles.
    // Large times are taken as milliseconds: 1'700'000'000'000 becomes 1'700'000'000 seconds,
    // while 100'000'000'000 itself still counts as seconds.
    const QList<ChatMessage> messages{
        {"user", "", 5},         {"system", "sys", std::nullopt},   {"User", "cap", 1'700'000'000},
        {"user", "ms", 1'700'000'000'000LL}, {"assistant", "edge", 100'000'000'000LL}};
    const QList<ChatStore::Bubble> b = ChatStore::bubblesFrom(messages);
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[0].role, ChatStore::Bubble::Role::assistant);
    EXPECT_FALSE(b[0].time);
    EXPECT_EQ(b[1].role, ChatStore::Bubble::Role::assistant);
    EXPECT_EQ(b[1].time->toSecsSinceEpoch(), 1'700'000'000);
    EXPECT_EQ(b[2].role, ChatStore::Bubble::Role::user);
    EXPECT_EQ(b[2].time->toSecsSinceEpoch(), 1'700'000'000);
    EXPECT_EQ(b[3].time->toSecsSinceEpoch(), 100'000'000'000LL);
    // Ids must differ within one conversion too, not just between two loads.
    EXPECT_NE(b[0].id, b[1].id);
    EXPECT_TRUE(ChatStore::bubblesFrom({{"user", "", 1}}).isEmpty());
}

} // namespace
