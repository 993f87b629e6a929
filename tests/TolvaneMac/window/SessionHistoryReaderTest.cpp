// The recorded history as one text (entries, separator, which text of an
// event counts) and the "Read history" sheet reading a stand-in server page
// by page: the text grows by appending, the loading line goes when the last
// page is in or loading failed, "Copy all" / "Copied", and wrongly shaped or
// failed pages.
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionHistoryText.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

const QString kEvents = QStringLiteral("/api/home/chat/events");

// Either text can be absent (nullopt) or present but empty, a difference the tests below depend
// on. The source follows from the type: "user.message" gives "user", and everything else,
// "tool.call" included, gives "assistant".
SessionConversationEvent historyEvent(const QString& id, const QString& type, std::optional<QString> content,
                                      std::optional<QString> display = std::nullopt)
{
    SessionConversationEvent e;
    e.eventID = id;
    e.type = type;
    e.source = type.startsWith("user") ? QStringLiteral("user") : QStringLiteral("assistant");
    e.content = std::move(content);
    e.displayContent = std::move(display);
    return e;
}

// Expected titles come from the presentation code itself, so the tests hold whatever its wording
// is.
QString titleOf(const SessionConversationEvent& e)
{
    return SessionConversationDisplay::presentation(e).title;
}

TEST(SessionHistoryText, EntriesAreTitleAndTextJoinedByTheRule)
{
    const SessionConversationEvent hi = historyEvent("1", "user.message", QStringLiteral("hi"));
    const SessionConversationEvent ok = historyEvent("2", "assistant.output", QStringLiteral("ok"));
    // The separator is a blank line, twenty U+2500 line characters and another blank line.
    const QString rule = QStringLiteral("\n\n") + QString(20, QChar(0x2500)) + QStringLiteral("\n\n");
    EXPECT_EQ(SessionHistoryText::separator(), rule);
    // The separator stands between entries only: two events give one separator, with none before
    // the first or after the last.
    EXPECT_EQ(SessionHistoryText::text({hi, ok}), titleOf(hi) + "\nhi" + rule + titleOf(ok) + "\nok");
    // Empty titles would satisfy the comparison above just as well, so this rules them out.
    EXPECT_FALSE(titleOf(hi).isEmpty());
    EXPECT_TRUE(SessionHistoryText::text({}).isEmpty());

    // Display content wins even when empty; an event without text is left out.
    const SessionConversationEvent hiddenByDisplay = historyEvent("3", "assistant.output", QStringLiteral("raw"), QString());
    // Together with the event above, these have no text in three ways: an empty display content
    // that hides "raw", an empty content, and no content at all.
    const SessionConversationEvent empty = historyEvent("4", "assistant.output", QString());
    const SessionConversationEvent none = historyEvent("5", "tool.call", std::nullopt);
    const SessionConversationEvent shown = historyEvent("6", "user.message", QStringLiteral("raw"), QStringLiteral("shown"));
    // Only event 6 remains, and the three skipped before it leave no stray separators.
    EXPECT_EQ(SessionHistoryText::text({hiddenByDisplay, empty, none, shown}), titleOf(shown) + "\nshown");
}

// The builder is handed the whole list each time and reports what changed: just the added text
// while the events it knows still begin the list, or a rebuild when they do not.
TEST(SessionHistoryText, TheBuilderAppendsWhileTheListContinuesAndRebuildsOtherwise)
{
    QList<SessionConversationEvent> events{historyEvent("1", "user.message", QStringLiteral("one"))};
    SessionHistoryTextBuilder builder;
    SessionHistoryTextBuilder::Change change = builder.update(events);
    // The first update counts as appending to nothing, so the appended part is the whole text.
    EXPECT_FALSE(change.rebuilt);
    EXPECT_EQ(change.appended, builder.text());

    events.append(historyEvent("2", "tool.call", std::nullopt));
    events.append(historyEvent("3", "assistant.output", QStringLiteral("three")));
    change = builder.update(events);
    EXPECT_FALSE(change.rebuilt);
    // The tool call has no text and adds neither entry nor separator, so the one separator here
    // joins "three" to "one".
    EXPECT_EQ(change.appended, SessionHistoryText::separator() + titleOf(events[2]) + "\nthree");
    EXPECT_EQ(builder.text(), SessionHistoryText::text(events));

    // Older events put in front: the text is rebuilt, never left half right.
    events.prepend(historyEvent("0", "user.message", QStringLiteral("zero")));
    change = builder.update(events);
    EXPECT_TRUE(change.rebuilt);
    EXPECT_EQ(builder.text(), SessionHistoryText::text(events));
    // An empty list does not continue the four events already held, so it is a rebuild too.
    EXPECT_TRUE(builder.update({}).rebuilt);
    EXPECT_TRUE(builder.text().isEmpty());
}

QJsonObject pageEvent(const QString& id, const QString& type, const QString& content)
{
    return QJsonObject{{"eventId", id}, {"type", type}, {"source", type.startsWith("user") ? "user" : "assistant"},
                       {"content", content}, {"at", "2026-12-17T10:00:00Z"}};
}

// The machine, cli and id match the target that open() asks for; a page with another id is
// refused, as the failure test shows. The cursor is present even on a last page, where hasMore is
// false.
QJsonObject page(const QJsonArray& events, bool hasMore, const QString& next)
{
    return QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "claude"}, {"id", "s-h"}, {"events", events},
                       {"hasMore", hasMore}, {"nextCursor", next}};
}

class SessionHistoryReaderTest : public test::HomesimTest {
protected:
    void TearDown() override
    {
        // The reader was given a pointer to the clipboard and a client for the fixture's server,
        // so it is destroyed before either.
        reader.reset();
        test::HomesimTest::TearDown();
    }
    SessionHistoryReader& open()
    {
        const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        reader = std::make_unique<SessionHistoryReader>(client, SessionConversationTarget{"server", "claude", "s-h"}, &clipboard);
        reader->resize(640, 640);
        reader->show();
        return *reader;
    }
    void snapshot(const QString& name)
    {
        // Pictures are saved beside the test program for viewing only: nothing compares them, and
        // a failed save does not fail the test.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        reader->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    test::FakeClipboard clipboard;
    std::unique_ptr<SessionHistoryReader> reader;
};

// The three answers are used in the order queued. Requests two and three must carry c1 and c2, the
// cursors of the pages before them; c3 is not followed because its page says there is no more.
TEST_F(SessionHistoryReaderTest, PagesUntilNoMoreHistoryAppendingTheTextAndCopiesAll)
{
    server().script("GET", kEvents,
                    homesim::SimResponse::json(page({pageEvent("e1", "user.message", "Back up the photos"),
                                                     pageEvent("e2", "assistant.output", "Starting the copy.")},
                                                    true, "c1")));
    server().script("GET", kEvents,
                    homesim::SimResponse::json(page({pageEvent("e3", "assistant.output", "Copied 1,204 files.")}, true, "c2")));
    server().script("GET", kEvents,
                    homesim::SimResponse::json(page({pageEvent("e4", "user.message", "Thanks")}, false, "c3")));
    SessionHistoryReader& r = open();
    // These checks describe the sheet before any page has arrived, so they must come before the
    // wait lets the event loop run.
    EXPECT_TRUE(r.progressLabel()->isVisible());
    EXPECT_FALSE(r.copyButton()->isEnabled());
    EXPECT_EQ(r.textView()->placeholderText(), SessionHistoryReader::emptyText);
    ASSERT_TRUE(test::waitUntil([&] { return !r.isLoading(); }));
    EXPECT_EQ(r.pagesRead(), 3);
    EXPECT_FALSE(r.store()->hasMoreHistory());
    EXPECT_EQ(server().requestsTo(kEvents).size(), 3);
    EXPECT_EQ(server().requestsTo(kEvents).at(1).queryValue("cursor"), "c1");
    EXPECT_EQ(server().requestsTo(kEvents).at(2).queryValue("cursor"), "c2");
    EXPECT_EQ(r.rebuilds(), 0) << "the text grew by appending";
    // Text built up over three pages must equal the same events rendered in one go, separators
    // included.
    EXPECT_EQ(r.textView()->toPlainText(), SessionHistoryText::text(r.store()->events()));
    EXPECT_TRUE(r.textView()->toPlainText().contains("Copied 1,204 files."));
    EXPECT_FALSE(r.progressLabel()->isVisible());
    EXPECT_FALSE(r.errorLabel()->isVisible());
    snapshot(QStringLiteral("history-reader"));

    ASSERT_TRUE(r.copyButton()->isEnabled());
    QTest::mouseClick(r.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.contents, r.text());
    EXPECT_EQ(r.copyButton()->text(), QStringLiteral("Copied"));
    // The clipboard is emptied because the button already reads "Copied"; only fresh contents
    // prove that the second click copied.
    clipboard.contents.clear();
    QTest::mouseClick(r.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.contents, r.text()) << "copies again";
    EXPECT_EQ(r.copyButton()->text(), QStringLiteral("Copied"));
}

TEST_F(SessionHistoryReaderTest, FailedOrWronglyShapedPagesShowTheStoresErrorAndEndLoading)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
    };
    // A well-formed page whose id alone is changed, so the refusal can only come from the session
    // not matching.
    QJsonObject otherSession = page({pageEvent("x", "user.message", "not mine")}, false, "c");
    otherSession.insert("id", "someone-else");
    const Case cases[] = {
        {"HTTP 500", homesim::SimResponse::error(500, QStringLiteral("database is locked"))},
        {"not a page", homesim::SimResponse::json(QJsonObject{{"events", "nope"}})},
        {"another session's page", homesim::SimResponse::json(otherSession)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().script("GET", kEvents, c.answer);
        SessionHistoryReader& r = open();
        ASSERT_TRUE(test::waitUntil([&] { return !r.isLoading(); }));
        EXPECT_TRUE(r.textView()->toPlainText().isEmpty());
        EXPECT_FALSE(r.copyButton()->isEnabled());
        EXPECT_FALSE(r.progressLabel()->isVisible()) << "loading has ended";
        // Asserted rather than expected, because the optional is dereferenced below.
        ASSERT_TRUE(r.store()->error()) << "the store reports the failure";
        EXPECT_TRUE(r.errorLabel()->isVisible());
        EXPECT_EQ(r.errorLabel()->text(), *r.store()->error());
        // Wrapping the name in QByteArray compares the characters, where two plain char pointers
        // would compare addresses.
        if (QByteArray(c.name) == "HTTP 500") snapshot(QStringLiteral("history-reader-failed"));
        // Ends this reader before the next answer is queued, so it cannot take an answer meant for
        // the next case.
        reader.reset();
    }
}

// The first page is held back for 300 ms and the reader is destroyed while that request is open.
// Waiting 500 ms outlasts the delay, so a follow-up request would have about 200 ms to show up in
// the count.
TEST_F(SessionHistoryReaderTest, ClosingWhilePagesLoadStopsAfterThePageInFlight)
{
    server().script("GET", kEvents, homesim::SimResponse::json(page({pageEvent("e1", "user.message", "one")}, true, "c1")).withDelay(300));
    // This page also says there is more, so a reader that carried on would find an answer and keep
    // asking.
    server().routeJson("GET", kEvents, page({pageEvent("e2", "user.message", "two")}, true, "c-more"));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kEvents).size() == 1; }));
    reader.reset();
    QTest::qWait(500);
    EXPECT_EQ(server().requestsTo(kEvents).size(), 1);
}

} // namespace
